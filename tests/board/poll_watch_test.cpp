// The poll watch: a streak of identical reads is stuck only once it outlasts the limit, and only
// while the last access is a read; a write, output (activity) or a wait for the outside starts
// it again. A repeated read is a fixed point only at the second visit with the same registers.
#include "board/poll_watch.h"

#include <gtest/gtest.h>

namespace corvale::sim {
namespace {

constexpr std::uint64_t kHz = 16'000'000;
constexpr Cycle kLimit = kHz / 10;  // 100 ms at 16 MHz
constexpr std::uint32_t kPc = 0x0800'0100, kSr = 0x4001'3008;

Access read_at(Cycle cycle, std::uint32_t value = 0) {
    return {cycle, kPc, kSr, 4, false, value};
}

TEST(PollWatch, AStreakOfReadsIsStuckPastTheLimitUnlessSomethingRestartsIt) {
    struct Case {
        const char *what;
        void (*between)(PollWatch &, Cycle at);  // at half the limit
        bool stuck;
    };
    const Case cases[] = {
        {"reads alone", [](PollWatch &, Cycle) {}, true},
        {"a write",
         [](PollWatch &w, Cycle at) {
             w.wrote({at, kPc, kSr, 4, true, 1}, 0);
         },
         false},
        {"output", [](PollWatch &w, Cycle at) { w.activity(at); }, false},
        {"a wait for input", [](PollWatch &w, Cycle at) { w.restart_streak(at); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PollWatch watch(100);
        watch.reset(0);
        watch.read_anew(read_at(0), 0);
        c.between(watch, kLimit / 2);
        if (!watch.read_again(kPc, kSr)) watch.read_anew(read_at(kLimit / 2 + 1), 1);
        EXPECT_FALSE(watch.stuck(kLimit, kHz));
        EXPECT_EQ(watch.stuck(kLimit + 1, kHz), c.stuck);
        // The limit follows the clock: at half the rate the same streak is half as many cycles.
        EXPECT_EQ(watch.stuck(kLimit / 2 + 1, kHz / 2), c.stuck);
    }
}

TEST(PollWatch, ARepeatedReadIsAFixedPointAtItsSecondVisitWithTheSameRegisters) {
    PollWatch watch(100);
    watch.reset(0);
    PollWatch::Registers regs{};
    regs[0] = 7;
    watch.read_anew(read_at(10, 1), 3);
    ASSERT_TRUE(watch.same_read(read_at(30, 1)));
    EXPECT_FALSE(watch.same_read(read_at(30, 2))) << "another value";
    const PollWatch::Gap gap = watch.repeated(read_at(30, 1), 8);
    EXPECT_EQ(gap.period, 20u);
    EXPECT_EQ(gap.steps, 5u);
    EXPECT_FALSE(watch.side_effects());
    EXPECT_FALSE(watch.fixed_point(regs)) << "the first visit";
    watch.repeated(read_at(50, 1), 13);
    EXPECT_TRUE(watch.fixed_point(regs));
    regs[0] = 8;
    watch.repeated(read_at(70, 1), 18);
    EXPECT_FALSE(watch.fixed_point(regs)) << "a register moved";

    watch.skip(4, {20, 5});
    EXPECT_EQ(watch.skipped_reads(), 4u);
    EXPECT_EQ(watch.repeated(read_at(170, 1), 43).period, 20u) << "the skipped reads count";
    watch.side_effect();
    EXPECT_TRUE(watch.side_effects());
    watch.forget();
    EXPECT_FALSE(watch.same_read(read_at(190, 1)));
    EXPECT_FALSE(watch.stuck(kLimit * 10, kHz)) << "nothing to be stuck on";
}

}  // namespace
}  // namespace corvale::sim
