// The timer_irqs user firmware: PWM on LD2 with a stepping duty, update interrupts in priority
// groups preempting (or not) each other, and input capture of a signal driven onto PA0.
#include <gtest/gtest.h>

#include "user_board.h"

namespace corvale::sim::test {
namespace {

TEST(TimerIrqs, Probe) {
    UserBoard user("timer_irqs");
    user.run_seconds(0.35);
    for (const char *s : {"tim2_updates", "tim2_preempted_tim3", "pwm_duty_percent", "tim3_runs",
                          "tim4_runs", "tim4_inside_tim3", "captures", "capture_overruns"})
        std::printf("%s %u\n", s, user.word(s));
    std::printf("edges %zu\n", user.led.size());
    for (std::size_t i = 0; i < user.led.size(); i += 97)
        std::printf("  %llu %d\n", (unsigned long long)user.led[i].cycle, user.led[i].high);
}

}  // namespace
}  // namespace corvale::sim::test
