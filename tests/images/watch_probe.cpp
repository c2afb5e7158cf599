// Test image for the board's watches on faulty firmware: the product's own drivers and run-time
// support with a main that commits one fault, chosen by the test through `watch_fault` (written
// once the image has reached main):
//   1  recursion without end: the stack grows down until it meets the end of .bss
//   2  the same after newlib's malloc grew the heap: the stack meets the heap's break
//   3  a sensor write with SPI1 never configured (its clock off): SPI_Write polls SR for ever
//   4  a sensor write after SPI1 was configured and then disabled (SPE clear): the same poll
//   5  no fault: a 1.5 s delay (polling SysTick, whose COUNTFLAG changes every millisecond)
//      with nothing sent, then one console line
//   6  no fault: three SVCs, each taken by SVC_Handler, which counts it and returns
//   7  a call into SPI1's registers: an instruction fetch from an execute-never region
// main returns after the fault (if it ever ends), so the image parks in the reset handler's loop.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "MPU9250.h"
#include "delay.h"
#include "spi.h"
#include "stm32f4xx.h"

extern "C" {

void uart2_rxtx_init(void);

volatile uint32_t watch_fault;        // which fault main commits
volatile uint32_t watch_depth;        // deepest recursion level reached
volatile uint32_t watch_depth_limit;  // 0: none (the recursion must end only in the board's stop)
uint8_t *watch_block;                 // the heap block of fault 2
volatile uint32_t watch_done;         // main got past its fault
volatile uint32_t watch_svcs;         // SVCs taken

// Takes over the weak alias of Default_Handler; returns through EXC_RETURN in LR.
void SVC_Handler(void) {
    watch_svcs = watch_svcs + 1;
}

// One stack frame of at least 64 bytes per level; the frame's bytes are used so the compiler
// keeps them, and the sum after the call keeps the recursion from becoming a loop.
__attribute__((noinline)) uint32_t watch_recurse(uint32_t depth) {
    volatile uint8_t frame[64];
    for (unsigned i = 0; i < sizeof frame; ++i) frame[i] = static_cast<uint8_t>(depth + i);
    watch_depth = depth;
    if (watch_depth_limit != 0 && depth >= watch_depth_limit) return frame[0];
    return watch_recurse(depth + 1) + frame[63];
}

int main(void) {
    uart2_rxtx_init();
    switch (watch_fault) {
        case 1:
            watch_recurse(1);
            break;
        case 2:
            watch_block = static_cast<uint8_t *>(malloc(8192));
            if (watch_block != nullptr) memset(watch_block, 0xA5, 8192);
            watch_recurse(1);
            break;
        case 3:
            SPI_Pins_Init();
            Slave_Pins_init();
            MPU9250_beginAccel(ACC_FULL_SCALE_2_G);
            break;
        case 4:
            SPI_Pins_Init();
            Slave_Pins_init();
            SPI_Configure();
            SPI1->CR1 &= ~SPI_CR1_SPE;
            MPU9250_beginAccel(ACC_FULL_SCALE_2_G);
            break;
        case 5:
            delay(1500);
            fputs("awake\n", stderr);
            break;
        case 6:
            for (int i = 0; i < 3; ++i) __asm volatile("svc #0" ::: "memory");
            break;
        case 7:
            reinterpret_cast<void (*)(void)>(0x4001'3001u)();
            break;
        default:
            break;
    }
    watch_done = 1;
    return 0;
}

}  // extern "C"
