/*
 * Checks the SysTick model at exact cycles: when the counter reloads and wraps, which accesses
 * clear its flag, and when its exception becomes pending. The tests pass explicit cycle numbers to
 * register reads and writes, and the timer works out its state for that cycle, so accesses must go
 * forward in time unless reset() comes between. Reading CTRL changes state, which makes the order
 * of the checks part of each test.
 */
#include "periph/systick.h"

#include <gtest/gtest.h>

#include "fixtures.h"

namespace corvale::sim::test {
namespace {

constexpr std::uint32_t kCountFlag = 1u << 16;
constexpr std::uint32_t kEnableProcessorClock = 5, kEnableWithInterrupt = 7, kEnableHclkDiv8 = 1;

class SysTickTest : public ::testing::Test {
  protected:
    // LOAD and VAL as delay() writes them, then CTRL at `start`.
    void start(std::uint32_t load, Cycle start, std::uint32_t ctrl = kEnableProcessorClock) {
        // Clearing VAL makes the first tick after the enable a reload, so a wrap takes load + 1
        // ticks: with 2 the counter shows 2, 1, 0 on ticks one to three.
        timer.write(SysTickTimer::LOAD, 4, load, at(start));
        timer.write(SysTickTimer::VAL, 4, 0, at(start));
        timer.write(SysTickTimer::CTRL, 4, ctrl, at(start));
    }
    // The read consumes the flag, so a second call at the same cycle returns false.
    bool flag_at(Cycle cycle) {
        return (timer.read(SysTickTimer::CTRL, 4, at(cycle)) & kCountFlag) != 0;
    }
    std::uint32_t val_at(Cycle cycle) { return timer.read(SysTickTimer::VAL, 4, at(cycle)); }

    FakeClocks clocks;
    DiagnosticLog log;
    // Declared last because its initializer uses log and clocks, and members are constructed in
    // the order of declaration.
    SysTickTimer timer{log.sink(), clocks};
};

TEST_F(SysTickTest, FirstWrapComesLoadPlusOneClocksAfterEnableThenEveryLoadPlusOne) {
    // From the smallest reload that wraps up to the full 24 bits.
    for (std::uint32_t load : {1u, 2u, 15999u, 0xFF'FFFFu}) {
        SCOPED_TRACE(load);
        timer.reset();
        const Cycle c = 1000;
        start(load, c);
        EXPECT_EQ(timer.next_event(), c + load + 1);
        EXPECT_FALSE(flag_at(c + load));
        EXPECT_TRUE(flag_at(c + load + 1));
        EXPECT_FALSE(flag_at(c + load + 1)) << "a CTRL read clears COUNTFLAG";
        EXPECT_FALSE(flag_at(c + 2 * (load + 1) - 1));
        EXPECT_TRUE(flag_at(c + 2 * (load + 1)));
        EXPECT_TRUE(log.entries.empty());
    }
}

TEST_F(SysTickTest, CounterLoadsOnTheFirstTickThenCountsDown) {
    start(15999, 500);
    EXPECT_EQ(val_at(500), 0u);
    EXPECT_EQ(val_at(501), 15999u);
    EXPECT_EQ(val_at(502), 15998u);
    EXPECT_EQ(val_at(500 + 16000), 0u);
    EXPECT_EQ(val_at(500 + 16001), 15999u);
}

// What delay(30) does: poll CTRL until COUNTFLAG, thirty times; polling adds no drift.
TEST_F(SysTickTest, PollingThirtyWrapsEndsThirtyPeriodsAfterStart) {
    const Cycle c = 77;
    start(15999, c);
    Cycle now = c + 3;
    for (int wraps = 0; wraps < 30; ++wraps) {
        while (!flag_at(now)) now += 7;
        // The bounds count from the start, not from the previous wrap, so any drift would add up
        // and fail. The first wrap is at 16077; polls at 80, 87 and so on see it at 16082.
        EXPECT_GE(now, c + (wraps + 1) * 16000ull);
        EXPECT_LT(now, c + (wraps + 1) * 16000ull + 7);
        now += 7;
    }
}

TEST_F(SysTickTest, ValWriteClearsCounterAndCountFlagAndRestartsThePeriod) {
    start(99, 0);
    timer.sync(250);  // wraps at 100 and 200, flag not read yet
    // The value written does not matter. The counter reloads 99 at 251 and reaches 0 at 350, so
    // the old wrap due at 300 never comes.
    timer.write(SysTickTimer::VAL, 4, 0x1234, at(250));
    EXPECT_EQ(val_at(250), 0u);
    EXPECT_FALSE(flag_at(250));
    EXPECT_FALSE(flag_at(349));
    EXPECT_TRUE(flag_at(350));
}

TEST_F(SysTickTest, ReferenceClockIsHclkDividedByEight) {
    // The reference clock ticks at multiples of 8 cycles, whatever cycle the enable falls on.
    for (Cycle enable : {800ull, 803ull}) {
        SCOPED_TRACE(enable);
        timer.reset();
        start(9, enable, kEnableHclkDiv8);
        // An enable at 800 does not count the tick at 800 itself, so both cases load at 808. Nine
        // more ticks of 8 cycles reach 0 at 880, and a period of ten ticks leads to 960.
        EXPECT_EQ(val_at(807), 0u);
        EXPECT_EQ(val_at(808), 9u);
        EXPECT_EQ(val_at(816), 8u);
        EXPECT_FALSE(flag_at(879));
        EXPECT_TRUE(flag_at(880));
        EXPECT_EQ(timer.next_event(), 960u);
    }
}

TEST_F(SysTickTest, ReloadOfZeroNeverWraps) {
    start(0, 10);
    EXPECT_EQ(timer.next_event(), kNever);
    EXPECT_FALSE(flag_at(1'000'000));
    EXPECT_EQ(val_at(1'000'000), 0u);
}

TEST_F(SysTickTest, NewReloadTakesEffectAtTheNextReload) {
    start(99, 0);
    timer.write(SysTickTimer::LOAD, 4, 9, at(50));
    EXPECT_EQ(val_at(51), 49u) << "the running count is not disturbed";
    EXPECT_TRUE(flag_at(100));
    EXPECT_EQ(val_at(101), 9u);
    EXPECT_TRUE(flag_at(110));
}

TEST_F(SysTickTest, DisablingFreezesTheCountAndEnablingResumesIt) {
    start(99, 0);
    timer.write(SysTickTimer::CTRL, 4, 0, at(41));  // 41 ticks: load, then 40 decrements
    EXPECT_EQ(val_at(5000), 59u);
    EXPECT_EQ(timer.next_event(), kNever);
    // The count resumes at 59 without a reload, so the wrap comes 59 cycles after the enable.
    timer.write(SysTickTimer::CTRL, 4, kEnableProcessorClock, at(6000));
    EXPECT_FALSE(flag_at(6058));
    EXPECT_TRUE(flag_at(6059));
}

TEST_F(SysTickTest, TickintMakesEachWrapPendingUntilTaken) {
    start(99, 0, kEnableWithInterrupt);
    EXPECT_FALSE(timer.interrupt_pending(99));
    EXPECT_TRUE(timer.interrupt_pending(100));
    EXPECT_TRUE(flag_at(150));
    EXPECT_TRUE(timer.interrupt_pending(150)) << "reading CTRL does not take the exception";
    // Pending is a latch of its own, apart from COUNTFLAG. Once cleared it stays low until the
    // next wrap at 200.
    timer.clear_pending();
    EXPECT_FALSE(timer.interrupt_pending(199));
    EXPECT_TRUE(timer.interrupt_pending(200));
}

TEST_F(SysTickTest, NoInterruptWithoutTickint) {
    start(99, 0);
    timer.sync(1000);
    EXPECT_FALSE(timer.interrupt_pending(1000));
}

}  // namespace
}  // namespace corvale::sim::test
