// Interrupts and hot code: exceptions arriving inside hot loops (SysTick, a pend through STIR),
// taken from code the board runs itself and returning into it, give the same trace, cycles,
// registers and RAM as Unicorn alone (tests/images/exception_probe.S).
#include <gtest/gtest.h>
#include <unicorn/unicorn.h>

#include <functional>

#include "outcome.h"
#include "paths.h"

namespace corvale::sim::test {
namespace {

// One row of the table: `run` gets a board already booted to `idle` and returns the stop that ends
// the trial. It is called twice, on two separate boards, so any EXPECT inside it checks both
// engines.
struct InterruptCase {
    const char *name;
    std::function<StopReason(Board &)> run;
    bool expect_hot;  // the hot engine must have run blocks
};

void PrintTo(const InterruptCase &c, std::ostream *os) {
    *os << c.name;
}

// Boots a new Board for each trial, so the two outcomes of a case share no state. A failed boot is
// only recorded by EXPECT, and the case still runs.
Outcome run_case(const InterruptCase &c, bool hot) {
    BoardOptions options;
    options.run_hot_code = hot;
    Board board(options);
    board.load_elf(corvale::test::test_image("exception_probe"));
    const StopReason boot = board.run_until_symbol("idle", 10'000);
    EXPECT_EQ(boot.kind, StopReason::Kind::Reached) << boot.message;
    const StopReason stop = c.run(board);
    return outcome_of(board, stop);
}

StopReason from(Board &board, const char *entry, Cycle cycles) {
    board.set_reg(UC_ARM_REG_PC, board.symbol(entry));
    return board.run_for(cycles);
}

const InterruptCase kCases[] = {
    {"SysTickInsideAHotLoop", [](Board &b) { return from(b, "tick_main", 20 * 16'000 + 123); },
     true},
    {"SysTickWithAConditionAsked",
     [](Board &b) {
         // The condition reads `ticks` from RAM, so the run ends once the count reaches 7, or
         // after 1,000,000 cycles if it never does.
         b.set_reg(UC_ARM_REG_PC, b.symbol("tick_main"));
         const std::uint32_t ticks = b.symbol("ticks");
         return b.run_until([&] { return b.read_u32(ticks) >= 7; }, 1'000'000);
     },
     true},
    {"StirPendedInsideAHotLoop",
     [](Board &b) {
         const StopReason stop = b.call("stir_loop", {3000}).stop;
         EXPECT_EQ(b.read_u32(b.symbol("mark_count")), 3000u) << "IRQ5 once a pass";
         return stop;
     },
     false},
    {"NestedFromCalls", [](Board &b) { return b.call("nest_probe").stop; }, false},
    {"AsleepBetweenTicks", [](Board &b) { return from(b, "sleep_main", 12 * 16'000 + 7); }, false},
};

class HotInterrupts : public testing::TestWithParam<InterruptCase> {};

TEST_P(HotInterrupts, RunAsOnUnicornAlone) {
    const Outcome off = run_case(GetParam(), false), on = run_case(GetParam(), true);
    EXPECT_EQ(off.hot_blocks, 0u);
    // Where `expect_hot` is false nothing is asked of hot_blocks: the case may run hot or not, and
    // only the outcomes must agree.
    if (GetParam().expect_hot) {
        EXPECT_GT(on.hot_blocks, 1000u) << "the hot loop stood aside";
    }
    EXPECT_EQ(differences(off, on), "");
    // Two runs that fault alike would show no differences, so the kind of stop is checked too. One
    // side is enough, as differences() compares the kinds.
    EXPECT_NE(off.stop.kind, StopReason::Kind::Fault) << off.stop.message;
}

INSTANTIATE_TEST_SUITE_P(HotCode, HotInterrupts, testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvale::sim::test
