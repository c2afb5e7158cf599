// Busy-wait delays on the core's SysTick timer, for a 16 MHz processor clock.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Waits ms whole milliseconds (none if ms <= 0). Programs SysTick afresh and stops it on return;
// its exception stays disabled.
void delay(int ms);

#ifdef __cplusplus
}
#endif
