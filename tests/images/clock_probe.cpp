// Test image for the clock module: the run-time support and SysClockConfig, which the product
// image does not contain. main only returns; the board tests run to it and then call the probe_*
// entry points, which tests/images/CMakeLists.txt keeps through the linker's garbage collection.

#include <stdint.h>

#include "delay.h"
#include "stm32f4xx.h"

extern "C" {

void SysClockConfig(void);

// The system calls need a console sink; this image prints nothing.
int __io_putchar(int ch) {
    return ch;
}

// ORs `cfgr_preset` into RCC CFGR (only when non-zero, so a zero preset adds no access), then
// runs the clock set-up: the prescaler bits a caller set before must survive it.
__attribute__((noinline)) void probe_clock_config(uint32_t cfgr_preset) {
    if (cfgr_preset != 0) RCC->CFGR |= cfgr_preset;
    SysClockConfig();
}

__attribute__((noinline)) void probe_delay(int ms) {
    delay(ms);
}

int main(void) {
    return 0;
}

}  // extern "C"
