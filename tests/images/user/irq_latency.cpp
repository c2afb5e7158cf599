// A user's measurements of the NVIC on the 16 MHz HSI with DWT's cycle counter. Each handler
// appends its letter to a trace (an upper-case letter on entry, lower-case at its end where it
// has more to do) and stamps CYCCNT; main prints each experiment's order and cycle counts:
//  latency   STIR pends EXTI0 from thread mode: cycles from the store to the handler's first read,
//            also with an FP context, lazily stacked and (FPCCR.LSPEN clear) stacked at once
//  chain     EXTI1 and EXTI2 pended together at one priority: A ends, B starts after a tail-chain
//  preempt   EXTI3 (priority 0x80) pends EXTI4 (0x40) from inside: EXTI4 nests at once
//  basepri   BASEPRI 0x60 holds back EXTI3 (0x80), not EXTI4 (0x40); EXTI3 runs once it is cleared
//  primask   PRIMASK holds back even EXTI4; CPSIE lets it in at once
//  group     PRIGROUP 5 (two group bits): EXTI1 0x90 and EXTI2 0x80 share group 2, the lower
//            subpriority (EXTI2) first, and neither preempts the other
//  vtor      the vector table copied to RAM with EXTI0's entry replaced, SCB->VTOR moved there
//  reset     SYSRESETREQ; after the reset RCC_CSR's SFTRSTF shows it and the program stops
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "core_extras.h"
#include "irq_console.h"
#include "stm32f4xx.h"

namespace {

constexpr uint32_t kHclk = 16'000'000;
constexpr uint32_t kVectors = 16 + 86;

char trace[16];
volatile uint32_t trace_length;
volatile uint32_t stamp[4];  // CYCCNT: 0 the pend, 1 A's end, 2 B's start

void mark(char c) {
    trace[trace_length] = c;
    trace_length = trace_length + 1;
}

void pend(IRQn_Type irq) {
    NVIC->ISPR[irq / 32] = 1u << (irq % 32);
}
void enable(IRQn_Type irq, uint8_t priority) {
    NVIC->IP[irq] = priority;
    NVIC->ISER[irq / 32] = 1u << (irq % 32);
}

void show(const char *name) {
    trace[trace_length] = 0;
    printf("%s: %s\r\n", name, trace);
    trace_length = 0;
}

constexpr uint32_t kLspen = 1u << 30;
volatile float fp_value = 1.5f;

void touch_fpu() {
    fp_value = fp_value * 2.0f;
}

// From a CYCCNT read to the one at the start of EXTI0's handler, pended by STIR.
[[gnu::noinline]] uint32_t stir_latency() {
    stamp[0] = DWT_CYCCNT;
    NVIC->STIR = EXTI0_IRQn;
    __DSB();
    __ISB();
    return stamp[1] - stamp[0];
}

// Waits for the console to fall quiet: its interrupt would come between the handlers measured.
void drain() {
    while (console_pending() != 0 || (USART2->SR & USART_SR_TC) == 0) {
    }
}

alignas(512) uint32_t ram_vectors[kVectors];  // VTOR: aligned to the table's size, rounded up

}  // namespace

extern "C" {

void EXTI0_IRQHandler(void) {
    stamp[1] = DWT_CYCCNT;
    mark('L');
}
void relocated_exti0(void) {
    mark('R');
}
void EXTI1_IRQHandler(void) {
    mark('A');
    stamp[1] = DWT_CYCCNT;
}
void EXTI2_IRQHandler(void) {
    stamp[2] = DWT_CYCCNT;
    mark('B');
}
void EXTI3_IRQHandler(void) {
    mark('C');
    if (stamp[3]) pend(EXTI4_IRQn);
    mark('c');
}
void EXTI4_IRQHandler(void) {
    mark('D');
}

int main(void) {
    console_start(kHclk, 0x00, false);
    if (RCC->CSR & RCC_CSR_SFTRSTF) {
        RCC->CSR = RCC->CSR | RCC_CSR_RMVF;
        printf("after reset: SFTRSTF, VTOR %08lx\r\n", static_cast<unsigned long>(SCB->VTOR));
        for (;;) __WFI();
    }
    core::cycle_counter_start();
    enable(EXTI0_IRQn, 0x80);

    const uint32_t plain = stir_latency();
    show("latency");
    // With an FP context (CONTROL.FPCA): lazy stacking only reserves its space; without LSPEN
    // entry writes S0-S15 and FPSCR too.
    touch_fpu();
    const uint32_t lazy = stir_latency();
    FPCCR = FPCCR & ~kLspen;
    touch_fpu();
    const uint32_t eager = stir_latency();
    FPCCR = FPCCR | kLspen;
    trace_length = 0;
    printf("latency cycles %lu, FP lazy %lu, FP eager %lu\r\n", static_cast<unsigned long>(plain),
           static_cast<unsigned long>(lazy), static_cast<unsigned long>(eager));

    enable(EXTI1_IRQn, 0x80);
    enable(EXTI2_IRQn, 0x80);
    drain();
    __disable_irq();
    pend(EXTI2_IRQn);
    pend(EXTI1_IRQn);
    __enable_irq();
    __ISB();
    show("chain");
    printf("chain cycles %lu\r\n", static_cast<unsigned long>(stamp[2] - stamp[1]));

    enable(EXTI3_IRQn, 0x80);
    enable(EXTI4_IRQn, 0x40);
    stamp[3] = 1;
    pend(EXTI3_IRQn);
    __ISB();
    show("preempt");
    stamp[3] = 0;

    core::set_basepri(0x60);
    pend(EXTI3_IRQn);
    pend(EXTI4_IRQn);
    __ISB();
    mark('-');
    core::set_basepri(0);
    __ISB();
    show("basepri");

    __disable_irq();
    pend(EXTI4_IRQn);
    __ISB();
    mark('-');
    __enable_irq();
    __ISB();
    show("primask");

    SCB->AIRCR = (0x05FAu << 16) | (5u << 8);  // VECTKEY, PRIGROUP 5
    NVIC->IP[EXTI1_IRQn] = 0x90;
    __disable_irq();
    pend(EXTI1_IRQn);
    pend(EXTI2_IRQn);
    __enable_irq();
    __ISB();
    show("group");

    memcpy(ram_vectors, reinterpret_cast<const void *>(SCB->VTOR), sizeof ram_vectors);
    ram_vectors[16 + EXTI0_IRQn] = reinterpret_cast<uint32_t>(&relocated_exti0);
    SCB->VTOR = reinterpret_cast<uint32_t>(ram_vectors);
    __DSB();
    pend(EXTI0_IRQn);
    __ISB();
    show("vtor");

    drain();
    SCB->AIRCR = (0x05FAu << 16) | SCB_AIRCR_SYSRESETREQ_Msk;
    for (;;) {
    }
}

}  // extern "C"
