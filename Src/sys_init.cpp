// Core set-up that must precede everything else at reset: access to the floating-point unit.

#include "stm32f4xx.h"

namespace {
// CPACR CP10 (bits 21:20) and CP11 (bits 23:22) = 11: full access, privileged and unprivileged.
constexpr uint32_t CPACR_CP10_CP11_FULL = 0xFUL << 20;
static_assert(CPACR_CP10_CP11_FULL == 0x00F00000UL);
}  // namespace

// Runs before .data and .bss are set up: it may use neither, nor any library routine.
extern "C" void SystemInit(void) {
    SCB->CPACR |= CPACR_CP10_CP11_FULL;
}
