// The board's own execution of hot code against Unicorn's: random programs (random_program.h) of
// every instruction form the board runs itself, each looping long enough to become hot, run once
// with hot code on and once with it off; registers, flags, RAM, counts and the access log must
// agree.
#include <gtest/gtest.h>
#include <unicorn/unicorn.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <cstring>
#include <fmt/format.h>

#include "cpu/thumb_ops.h"
#include "outcome.h"
#include "random_program.h"
#include "sanitizer_share.h"

namespace corvale::sim::test {
namespace {

const unsigned kSeeds = static_cast<unsigned>(corvale::test::sanitizer_share(200));
const unsigned kInterruptSeeds = static_cast<unsigned>(corvale::test::sanitizer_share(150));

// Instructions of the program the board would leave to Unicorn, other than the 16-bit LDM/STM
// put there on purpose: a form of the table the board does not run.
std::string not_run_by_board(const Program &p) {
    std::string out;
    for (std::uint32_t at = 0; at < p.code_size;) {
        Op op;
        const unsigned n = decode_op(p.bytes.data() + at, p.code_size - at, p.origin + at, op);
        const unsigned h1 = p.bytes[at] | p.bytes[at + 1] << 8;
        if (op.kind == Op::Kind::Invalid && (h1 >> 12) != 0xC)
            out += fmt::format(" 0x{:08x}", p.origin + at);
        at += n;
    }
    return out;
}

// Seeds that once found a difference, with the generator as it was then (single-instruction
// forms only inside IT blocks).
constexpr std::uint64_t kFound[] = {208, 2082};

// The rest draw single-instruction forms in the loop body too, so that flag-setting 16-bit forms
// run outside IT blocks as well (seeds 1 to 3000, and 1 to 1500 with interrupts, agree).
ProgramOptions options(std::uint64_t seed) {
    ProgramOptions o;
    o.singles_in_loop = std::find(std::begin(kFound), std::end(kFound), seed) == std::end(kFound);
    return o;
}

// `tick`: SysTick's reload with its interrupt on (the board-core image's handler counts in
// systick_ticks and returns), 0 for a free-running counter without it.
Outcome run(const Program &p, bool hot, std::uint32_t tick = 0) {
    const auto owner = idle_core_board(hot);
    Board &board = *owner;
    board.write_memory(p.origin, p.bytes);
    board.write_memory(kScratchLo, p.scratch);
    board.write_u32(kSysTick + 4, tick ? tick : 0x00FF'FFFF);  // LOAD
    board.write_u32(kSysTick + 8, 0);                          // VAL
    board.write_u32(kSysTick, tick ? 7 : 5);  // CTRL: on, processor clock, TICKINT as asked
    for (unsigned r = 0; r < 13; ++r) board.set_reg(UC_ARM_REG_R0 + static_cast<int>(r), p.regs[r]);
    board.set_reg(UC_ARM_REG_SP, kStack);
    board.set_reg(UC_ARM_REG_LR, p.lr);
    board.set_reg(UC_ARM_REG_XPSR, p.xpsr);
    for (unsigned r = 0; r < 32; ++r) board.set_reg(UC_ARM_REG_S0 + static_cast<int>(r), p.fp[r]);
    board.set_reg(UC_ARM_REG_PC, p.origin);
    board.clear_access_log();
    const StopReason stop = board.run_for(p.budget);
    return outcome_of(board, stop);
}

TEST(HotCode, RandomProgramsRunAsUnicornRunsThem) {
    // Seeds that once found a difference seeds 1 to kSeeds do not show, then those.
    // HOT_CODE_SEED=n runs that seed alone (to reproduce a failure).
    std::vector<std::uint64_t> seeds(std::begin(kFound), std::end(kFound));
    for (std::uint64_t seed = 1; seed <= kSeeds; ++seed) seeds.push_back(seed);
    if (const char *one = std::getenv("HOT_CODE_SEED")) seeds = {std::strtoull(one, nullptr, 0)};
    unsigned failures = 0;
    std::uint64_t hot = 0;
    for (const std::uint64_t seed : seeds) {
        Program p = make_program(seed, options(seed));
        if (p.stop_midway) {  // somewhere in the second half of the whole run
            const Cycle whole = run(p, false).cycles;
            p.budget = whole / 2 + Rng{seed}.next() % (whole / 2);
        }
        const std::string foreign = not_run_by_board(p);
        EXPECT_EQ(foreign, "") << "seed " << seed << ": the board leaves these to Unicorn\n"
                               << listing(p);
        const Outcome off = run(p, false), on = run(p, true);
        hot += on.hot_blocks;
        EXPECT_EQ(off.hot_blocks, 0u);
        // Every program ends parked on its branch-to-self in thread mode, not in a fault, unless
        // its budget runs out first.
        if (off.stop.kind != StopReason::Kind::Budget) {
            EXPECT_EQ(off.stop.pc, p.park) << "seed " << seed << ": " << off.stop.message;
        }
        const std::string diff = differences(off, on);
        if (!diff.empty() || on.hot_blocks == 0) {  // the first three with their code
            if (++failures > 20) continue;
            ADD_FAILURE() << "seed " << seed << ": " << (diff.empty() ? "no block ran hot" : diff)
                          << "\n(off: " << off.stop.message << "; on: " << on.stop.message << ", "
                          << on.hot_blocks << " hot blocks)\n"
                          << (failures <= 3 ? listing(p) : "");
        }
    }
    EXPECT_GT(hot, seeds.size() * kPasses) << "few blocks ran hot";
}

// The same programs with SysTick interrupting every few hundred cycles: exceptions arrive inside
// hot loops, are taken from the board's own runs (with the FP frame the programs' FPU use calls
// for) and return into them. Each runs for the cycles it takes uninterrupted, so it stops midway.
TEST(HotCode, RandomProgramsTakeInterruptsAsUnicornDoes) {
    const std::uint32_t ticks_at = idle_core_board(false)->symbol("systick_ticks");
    unsigned failures = 0;
    std::uint64_t hot = 0;
    std::vector<std::uint64_t> seeds;
    for (std::uint64_t seed = 1; seed <= kInterruptSeeds; ++seed) seeds.push_back(seed);
    if (const char *one = std::getenv("HOT_CODE_SEED")) seeds = {std::strtoull(one, nullptr, 0)};
    std::uint64_t all_ticks = 0;
    for (const std::uint64_t seed : seeds) {
        Program p = make_program(seed, options(seed));
        p.budget = run(p, false).cycles;
        const std::uint32_t tick = 97 + Rng{seed}.below(400);
        const Outcome off = run(p, false, tick), on = run(p, true, tick);
        hot += on.hot_blocks;
        std::uint32_t ticks = 0;
        std::memcpy(&ticks, off.ram.data() + (ticks_at - 0x2000'0000), 4);
        all_ticks += ticks;
        EXPECT_EQ(off.stop.kind, StopReason::Kind::Budget)
            << "seed " << seed << ": " << off.stop.message;
        const std::string diff = differences(off, on);
        if (!diff.empty() && ++failures <= 5) {
            ADD_FAILURE() << "seed " << seed << " (SysTick reload " << tick << "): " << diff
                          << "\n(off: " << off.stop.message << "; on: " << on.stop.message << ")\n"
                          << (failures <= 2 ? listing(p) : "");
        }
    }
    EXPECT_GT(hot, seeds.size() * kPasses) << "few blocks ran hot between the interrupts";
    // Some programs store to SysTick through r9 and stop it; most are interrupted often.
    EXPECT_GT(all_ticks, seeds.size() * 10) << "few interrupts came";
}

}  // namespace
}  // namespace corvale::sim::test
