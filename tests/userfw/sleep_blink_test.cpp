// The sleep_blink user firmware: LD2 toggled every 50 ms by TIM11's update while the core sleeps,
// with sleep-on-exit (main never runs again) or with WFI under PRIMASK (a masked pending interrupt
// still ends the sleep, and the handler runs when PRIMASK clears).
#include <gtest/gtest.h>

#include "user_board.h"

namespace corvale::sim::test {
namespace {

constexpr Cycle kMs = 16'000;  // HSI

struct SleepCase {
    const char *image;
    std::uint32_t thread_passes;  // main's loop passes after 0.53 s
};

void PrintTo(const SleepCase &c, std::ostream *os) {
    *os << c.image;
}

class SleepBlink : public ::testing::TestWithParam<SleepCase> {};

TEST_P(SleepBlink, Ld2TogglesEveryFiftyMillisecondsWhileTheCoreSleeps) {
    UserBoard user(GetParam().image);
    user.run_seconds(0.53);
    EXPECT_EQ(user.word("blink_updates"), 10u);
    EXPECT_EQ(user.word("blink_thread_passes"), GetParam().thread_passes);
    ASSERT_EQ(user.led.size(), 10u);
    for (std::size_t i = 1; i < user.led.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(user.led[i].high, !user.led[i - 1].high);
        EXPECT_EQ(user.led[i].cycle - user.led[i - 1].cycle, 50 * kMs);
    }
    EXPECT_LT(user.board.instructions(), 2'000u) << "asleep between the updates";
}

INSTANTIATE_TEST_SUITE_P(Ways, SleepBlink,
                         ::testing::Values(SleepCase{"sleep_blink0", 0},
                                           SleepCase{"sleep_blink1", 10}),
                         [](const auto &info) { return std::string(info.param.image); });

// Stop mode is not modelled: the board says so where the firmware asks for it, and stops there
// on a test board; on the command line it warns and the core sleeps with its clocks running.
TEST(SleepBlink, StopModeIsReportedWhereTheFirmwareAsksForIt) {
    UserBoard user("sleep_blink2");
    const StopReason stop = user.board.run_for(16'000);
    ASSERT_EQ(stop.kind, StopReason::Kind::NotModelled) << stop.message;
    EXPECT_EQ(stop.function, "main");
    EXPECT_NE(stop.message.find("SCB SCR SLEEPDEEP (Stop and Standby modes)"), std::string::npos)
        << stop.message;

    BoardOptions lenient;
    lenient.strict = false;
    UserBoard cli("sleep_blink2", lenient);
    cli.run_seconds(0.11);
    EXPECT_EQ(cli.word("blink_updates"), 2u);
}

}  // namespace
}  // namespace corvale::sim::test
