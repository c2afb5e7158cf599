// Random Thumb-2 programs for the differential tests: each a loop of random instruction forms
// (the board's own hot-code forms, FP transfers included) run kPasses times, from a random
// register state over a random RAM scratch area.
//
// Register roles: r0-r5, r8, r10-r12 hold data (random forms write only these); r7 points into a
// random RAM scratch area (reset each pass, moved only by writebacks of multiples of 4), r6 counts
// the passes down and is the index of the register-offset forms, r9 is SysTick's base (the
// program reads its counter, so any slip in the cycle of an access shows), SP points below the top
// of RAM with the stack balanced within each form, LR belongs to the calls. The loop's own
// control sets no flags, so the flags at the end are those of the last random instruction.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "corvale/sim/model.h"
#include "thumb_asm.h"

namespace corvale::sim::test {

inline constexpr std::uint32_t kOrigin = 0x0801'0000;  // far past the board-core image's code
inline constexpr std::uint32_t kScratch = 0x2000'8000;
inline constexpr std::uint32_t kScratchLo = 0x2000'4000, kScratchSize = 0x8000;
inline constexpr std::uint32_t kStack = 0x2001'F000;
inline constexpr std::uint32_t kSysTick = 0xE000'E010;
inline constexpr unsigned kPasses = 100;  // well past the visits that make a block hot
inline constexpr Cycle kBudget = 5'000'000;

struct Rng {
    std::uint64_t state;
    std::uint64_t next() {  // splitmix64: the same sequence everywhere
        std::uint64_t z = (state += 0x9E37'79B9'7F4A'7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58'476D'1CE4'E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D0'49BB'1331'11EBull;
        return z ^ (z >> 31);
    }
    unsigned below(unsigned n) { return static_cast<unsigned>(next() % n); }
    bool chance(unsigned percent) { return below(100) < percent; }
    template <typename T>
    T pick(std::initializer_list<T> items) {
        return items.begin()[below(static_cast<unsigned>(items.size()))];
    }
    std::uint32_t value() {  // edge values a third of the time
        if (chance(33))
            return pick<std::uint32_t>({0, 1, 2, 31, 32, 33, 0xFF, 0x100, 0x7FFF'FFFF, 0x8000'0000,
                                        0x8000'0001, 0xFFFF'FFFE, 0xFFFF'FFFF});
        return static_cast<std::uint32_t>(next());
    }
};

struct Form;

struct Gen {
    Rng &rng;
    ThumbAsm &a;
    ThumbAsm::Label sub;
    std::vector<ThumbAsm::Label> pool;  // one label per literal word
    bool one = false;                   // exactly one instruction: inside an IT block
    bool in_sub = false;                // the return address is on the stack: no stores above SP
    std::vector<std::pair<ThumbAsm::Label, unsigned>> pending;  // bound after n more forms
    std::vector<const Form *> forms;                            // the table to draw from

    unsigned d() { return rng.pick<unsigned>({0, 1, 2, 3, 4, 5, 8, 10, 11, 12}); }
    unsigned dl() { return rng.below(6); }
    unsigned s() { return rng.pick<unsigned>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}); }
    unsigned sl() { return rng.below(8); }
    // The base of a store at a positive offset: SP now and then, but not where it would overwrite
    // the subroutine's return address.
    unsigned store_base(bool load, unsigned sp_percent) {
        return (load || !in_sub) && rng.chance(sp_percent) ? kSp : 7;
    }
    unsigned s_not7() { return rng.pick<unsigned>({0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12}); }
    // A shift amount field, the edges (0: #32 or RRX, 1, 31) half the time.
    unsigned shift_amount() {
        return rng.chance(50) ? rng.pick<unsigned>({0, 1, 31}) : rng.below(32);
    }
    // A modified immediate (i:imm3:imm8): a replicated byte pattern or a rotated 8-bit value;
    // the patterns with imm8 = 0 are unpredictable.
    unsigned modified_imm() {
        unsigned imm12 = rng.below(4096);
        if ((imm12 >> 8) >= 1 && (imm12 >> 8) <= 3 && (imm12 & 0xFF) == 0) imm12 |= 1;
        return imm12;
    }
    unsigned reg_list(std::initializer_list<unsigned> from, unsigned min, unsigned max) {
        unsigned list = 0;
        const unsigned n = min + rng.below(max - min + 1);
        while (static_cast<unsigned>(__builtin_popcount(list)) < n)
            list |= 1u << from.begin()[rng.below(static_cast<unsigned>(from.size()))];
        return list;
    }
    ThumbAsm::Label forward() {  // a target 1-4 forms further on
        const ThumbAsm::Label l = a.label();
        pending.push_back({l, 2 + rng.below(4)});  // counted down after this form too
        return l;
    }
};

using Emit = void (*)(Gen &);
// kSingle: one instruction, fit for IT; kTimer: reads SysTick, whose count only the board keeps
// to the cycle.
enum Kind : unsigned { kSingle = 1, kBranch = 2, kTimer = 4 };
struct Form {
    const char *name;
    unsigned weight;
    unsigned kind;
    Emit emit;
};

// One form of the table (the options' extra forms included): any, or one instruction.
void single(Gen &g);
void plain(Gen &g);

struct ProgramOptions {
    std::uint32_t origin = kOrigin;
    // Where the program branches after its last pass; none: it parks on a branch-to-self.
    std::optional<std::uint32_t> exit;
    // The SysTick form (kTimer); without it r9 holds a random odd value.
    bool timer = true;
    std::span<const Form> extra;  // forms drawn as well, with their weights
    // The loop body draws the single-instruction forms too, not only inside IT blocks, PUSH/POP
    // and VPUSH/VPOP pairs: flag-setting 16-bit forms set the flags only outside IT blocks.
    bool singles_in_loop = false;
};

struct Program {
    std::vector<std::uint8_t> bytes;
    std::uint32_t code_size = 0;  // the literal pool follows
    std::uint32_t park = 0;       // the branch-to-self after the last pass
    Cycle budget = kBudget;
    bool stop_midway = false;  // a quarter of the programs run out of budget, mostly hot by then
    std::array<std::uint32_t, 13> regs{};
    std::uint32_t lr = 0, xpsr = 0;
    std::array<std::uint32_t, 32> fp{};  // s0-s31
    std::vector<std::uint8_t> scratch;
    std::uint32_t fpscr = 0;  // random over the bits FPv4-SP defines
    std::uint32_t origin = kOrigin;
};

Program make_program(std::uint64_t seed, const ProgramOptions &options = {});

// The program's code as Capstone reads it, one instruction a line.
std::string listing(const Program &p);

}  // namespace corvale::sim::test
