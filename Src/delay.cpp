// Millisecond busy-wait on SysTick: counts wraps of a 1 ms period with the exception disabled.

#include "delay.h"

#include "stm32f4xx.h"

namespace {

constexpr uint32_t SYS_FREQ = 16000000;               // HSI; the image never changes the clock
constexpr uint32_t RELOAD_1MS = SYS_FREQ / 1000 - 1;  // 16000 clocks per wrap
constexpr uint32_t CTRL_START = SysTick_CTRL_ENABLE_Msk | SysTick_CTRL_CLKSOURCE_Msk;
constexpr uint32_t CTRL_STOP = 0;

static_assert(RELOAD_1MS == 15999 && RELOAD_1MS <= SysTick_LOAD_RELOAD_Msk);
static_assert(CTRL_START == 5, "counter on, processor clock, no exception request");

}  // namespace

// Whole-register writes only: the timer's earlier state is of no interest.
extern "C" void delay(int ms) {
    SysTick->LOAD = RELOAD_1MS;
    SysTick->VAL = 0;  // clears the count and COUNTFLAG, so the first wrap is a full period away
    SysTick->CTRL = CTRL_START;
    for (int i = 0; i < ms; i++) {
        // Each read clears COUNTFLAG, so every wrap is counted exactly once.
        while ((SysTick->CTRL & SysTick_CTRL_COUNTFLAG_Msk) == 0) {
        }
    }
    SysTick->CTRL = CTRL_STOP;
}
