// Fast-forward must be invisible: the same program gives the same access log, cycle and
// instruction counts with it on and off; and two runs of one image give one trace.
#include <gtest/gtest.h>
#include <unicorn/unicorn.h>

#include <functional>
#include <string>
#include <vector>

#include "core_image.h"

namespace corvale::sim {
namespace {

// Each scenario builds its own board with fast-forward on or off, runs a program and returns its
// stop kind, counters and access log as a Trace. The parameterized test runs a scenario both ways
// and hands the two traces to expect_same. The remaining tests compare two fast-forwarded firmware
// runs and check one poll loop against hand-counted cycles.
struct Trace {
    std::vector<Access> log;
    Cycle cycles = 0;
    // The skipped count differs between the two modes by design, so expect_same leaves it out.
    std::uint64_t instructions = 0, skipped = 0;
    std::uint32_t pc = 0;
    StopReason::Kind stop{};
};

void expect_same(const Trace &a, const Trace &b) {
    EXPECT_EQ(a.stop, b.stop);
    EXPECT_EQ(a.cycles, b.cycles);
    EXPECT_EQ(a.instructions, b.instructions);
    EXPECT_EQ(a.pc, b.pc);
    // A fatal assertion returns from this function, so the loop never indexes past the end of a
    // shorter b.log.
    ASSERT_EQ(a.log.size(), b.log.size());
    for (std::size_t i = 0; i < a.log.size(); ++i) {
        const Access &x = a.log[i], &y = b.log[i];
        // Repeat and period count too: a run of polls must be folded into the same entry whether
        // it was stepped or skipped.
        if (x.cycle != y.cycle || x.pc != y.pc || x.address != y.address || x.write != y.write ||
            x.value != y.value || x.size != y.size || x.repeat != y.repeat ||
            x.period != y.period) {
            ADD_FAILURE() << "log entry " << i << " differs: cycle " << x.cycle << "/" << y.cycle
                          << " pc " << x.pc << "/" << y.pc << " address " << x.address << "/"
                          << y.address << " repeat " << x.repeat << "/" << y.repeat;
            // One shifted cycle could make all later entries differ, so only the first mismatch is
            // reported.
            return;
        }
    }
}

Trace trace(Board &board, const StopReason &stop) {
    // The values must follow the order of Trace's fields, since this is aggregate initialisation.
    return {board.access_log(),           board.cycles(),           board.instructions(),
            board.fast_forwarded_reads(), board.reg(UC_ARM_REG_PC), stop.kind};
}

using Scenario = std::function<Trace(bool fast_forward)>;

Trace core_tick_wait(bool fast_forward) {
    BoardOptions options;
    options.fast_forward = fast_forward;
    auto board = test::core_board(options);
    board->clear_access_log();
    const CallResult r = board->call("tick_wait", {7});
    return trace(*board, r.stop);
}

Trace probe_delay(bool fast_forward) {
    BoardOptions options;
    options.fast_forward = fast_forward;
    Board board(options);
    board.load_elf(corvale::test::test_image("runtime_probe"));
    // The probe must get through its startup before probe_delay is called; the log is not cleared,
    // so boot accesses are compared as well.
    EXPECT_EQ(board.run_until_symbol("probe_done", 1'000'000).kind, StopReason::Kind::Reached);
    const CallResult r = board.call("probe_delay", {3});
    return trace(board, r.stop);
}

Trace firmware_passes(bool fast_forward) {
    BoardOptions options;
    options.fast_forward = fast_forward;
    Board board(options);
    board.load_elf(corvale::test::firmware_elf());
    // Ends once three panel uploads are counted; the budget bounds a run that never gets there.
    const StopReason stop = board.run_until([&] { return board.panel_uploads() >= 3; }, 40'000'000);
    EXPECT_EQ(stop.kind, StopReason::Kind::Reached) << stop.message;
    return trace(board, stop);
}

struct Case {
    const char *name;
    Scenario run;
};

class FastForward : public ::testing::TestWithParam<Case> {};

TEST_P(FastForward, GivesTheTraceSteppingGives) {
    const Trace stepped = GetParam().run(false);
    const Trace skipped = GetParam().run(true);
    EXPECT_EQ(stepped.skipped, 0u);
    // Together with the zero above, this proves that the two runs really used different modes;
    // otherwise equal traces would show nothing.
    EXPECT_GT(skipped.skipped, 1000u) << "the poll loop was not skipped";
    EXPECT_GT(stepped.log.size(), 2u);
    expect_same(stepped, skipped);
}

INSTANTIATE_TEST_SUITE_P(Board, FastForward,
                         ::testing::Values(Case{"SysTickPollInOneBlock", core_tick_wait},
                                           Case{"RuntimeDelay", probe_delay},
                                           Case{"FirmwareFirstPasses", firmware_passes}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Determinism, TwoRunsOfTheFirmwareGiveOneTrace) {
    const Trace first = firmware_passes(true);
    const Trace second = firmware_passes(true);
    expect_same(first, second);
}

TEST(FastForward, PollLoopCostsItsTimingModelCycles) {
    // tick_wait(7) spins on SysTick with a 1000-cycle period: 7 wraps, the last poll within one
    // 6-cycle pass (ldr 2, lsls 1, taken bpl 3) of the seventh wrap.
    auto board = test::core_board();
    board->clear_access_log();
    ASSERT_EQ(board->call("tick_wait", {7}).stop.kind, StopReason::Kind::Reached);
    const auto &log = board->access_log();
    const Access *enable = nullptr;
    for (const Access &a : log) {
        // Value 5 in SysTick CTRL sets ENABLE and CLKSOURCE without the interrupt; the last such
        // write is kept as time zero.
        if (a.write && a.address == 0xE000'E010 && a.value == 5) enable = &a;
    }
    ASSERT_NE(enable, nullptr);
    const Access *last_flag = nullptr;
    for (const Access &a : log) {
        // Bit 16 is COUNTFLAG, which reading CTRL clears, so a wrap is reported by one read and
        // the last match belongs to the seventh wrap.
        if (!a.write && a.address == 0xE000'E010 && (a.value & 0x10000)) last_flag = &a;
    }
    ASSERT_NE(last_flag, nullptr);
    const Cycle after = last_flag->cycle - enable->cycle;
    EXPECT_GE(after, 7000u);
    // A poll just before the wrap at 7000, say at 6999, misses it and the next sees it at 7005,
    // the latest allowed.
    EXPECT_LT(after, 7000u + 6);
    for (const Access &a : log) {
        if (a.repeat > 1) {
            EXPECT_EQ(a.period, 6u);
        }
    }
}

}  // namespace
}  // namespace corvale::sim
