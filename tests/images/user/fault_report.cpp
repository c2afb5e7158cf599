// A user's fault handlers on the 16 MHz HSI: UsageFault, BusFault and HardFault share one
// handler that records CFSR, HFSR, MMFAR, BFAR and the stacked PC, LR and xPSR, clears the
// status bits, steps the stacked PC over the faulting instruction and returns; main commits one
// fault after another (each at a global label, fault_*) and prints what was recorded:
//  div0    UDIV by zero with CCR.DIV_0_TRP          unaligned  LDR from an odd address, UNALIGN_TRP
//  undef   a permanently undefined instruction      bus_read   LDR from 0x60000000 (no FMC)
//  bus_write  STR there: imprecise, after the store   bus_write_forced  the same, BusFault off
//  forced  div0 again with UsageFault disabled: escalated to HardFault (HFSR.FORCED)
// then reads MPU_TYPE (the F411's MPU has 8 regions).
#include <stdint.h>
#include <stdio.h>

#include "core_extras.h"
#include "irq_console.h"
#include "stm32f4xx.h"

namespace {

constexpr uint32_t kHclk = 16'000'000;

struct FaultRecord {
    uint32_t exception, cfsr, hfsr, mmfar, bfar, pc, lr, xpsr;
};
volatile FaultRecord seen;
volatile uint32_t faults;

void report(const char *name) {
    printf("%s: %s CFSR %08lx HFSR %08lx BFAR %08lx PC %08lx LR %08lx xPSR %08lx\r\n", name,
           seen.exception == 3   ? "HardFault"
           : seen.exception == 5 ? "BusFault"
                                 : "UsageFault",
           static_cast<unsigned long>(seen.cfsr), static_cast<unsigned long>(seen.hfsr),
           static_cast<unsigned long>(seen.bfar), static_cast<unsigned long>(seen.pc),
           static_cast<unsigned long>(seen.lr), static_cast<unsigned long>(seen.xpsr));
}

}  // namespace

extern "C" {

void fault_record(uint32_t *frame) {
    seen.exception = core::ipsr();
    seen.cfsr = SCB->CFSR;
    seen.hfsr = SCB->HFSR;
    seen.mmfar = SCB->MMFAR;
    seen.bfar = SCB->BFAR;
    seen.pc = frame[6];
    seen.lr = frame[5];
    seen.xpsr = frame[7];
    SCB->CFSR = seen.cfsr;  // write 1 to clear
    SCB->HFSR = seen.hfsr;
    // Step over the faulting instruction (32 bits when its first halfword says so); after an
    // imprecise bus error the stacked PC is past the store already.
    constexpr uint32_t kImpreciseErr = 1u << 10;
    if ((seen.cfsr & kImpreciseErr) == 0) {
        const uint16_t first = *reinterpret_cast<const uint16_t *>(frame[6]);
        frame[6] += (first & 0xF800u) >= 0xE800u ? 4u : 2u;
    }
    faults = faults + 1;
}

[[gnu::naked]] void fault_entry(void) {
    asm volatile(R"(
        tst lr, #4
        ite eq
        mrseq r0, msp
        mrsne r0, psp
        b fault_record
    )");
}
void UsageFault_Handler(void) noexcept __attribute__((alias("fault_entry")));
void BusFault_Handler(void) noexcept __attribute__((alias("fault_entry")));
void HardFault_Handler(void) noexcept __attribute__((alias("fault_entry")));

// The faulting instructions, each at its label; R0 comes back as LDR or UDIV left it.
uint32_t commit_div0(uint32_t n, uint32_t d);
uint32_t commit_unaligned(uint32_t address);
uint32_t commit_undef(void);
void commit_store(uint32_t address, uint32_t value);
asm(R"(
    .text
    .thumb_func
    .global commit_store, fault_store_next
commit_store:
    str r1, [r0]
fault_store_next:
    bx lr
    .text
    .thumb_func
    .global commit_div0, fault_div0
commit_div0:
fault_div0:
    udiv r0, r0, r1
    bx lr
    .thumb_func
    .global commit_unaligned, fault_unaligned
commit_unaligned:
fault_unaligned:
    ldr r0, [r0]
    bx lr
    .thumb_func
    .global commit_undef, fault_undef
commit_undef:
    mov r0, #7
fault_undef:
    udf #1
    bx lr
)");

volatile uint32_t odd_word[2] = {0x11223344, 0x55667788};

int main(void) {
    console_start(kHclk, 0x40, false);
    SCB->SHP[UsageFault_IRQn + 12] = 0x80;
    SCB->SHP[BusFault_IRQn + 12] = 0x80;
    SCB->SHCSR = SCB->SHCSR | SCB_SHCSR_USGFAULTENA_Msk | SCB_SHCSR_BUSFAULTENA_Msk;
    SCB->CCR = SCB->CCR | SCB_CCR_DIV_0_TRP_Msk;

    printf("div0 gives %lu\r\n", static_cast<unsigned long>(commit_div0(10, 0)));
    report("div0");
    const uint32_t odd = reinterpret_cast<uint32_t>(&odd_word[0]) + 1;
    // Only around the access: newlib's string routines load words from unaligned addresses.
    SCB->CCR = SCB->CCR | SCB_CCR_UNALIGN_TRP_Msk;
    const uint32_t loaded = commit_unaligned(odd);
    SCB->CCR = SCB->CCR & ~SCB_CCR_UNALIGN_TRP_Msk;
    report("unaligned");
    printf("unaligned untrapped %08lx\r\n", static_cast<unsigned long>(commit_unaligned(odd)));
    (void)loaded;
    printf("undef left r0 %lu\r\n", static_cast<unsigned long>(commit_undef()));
    report("undef");
    (void)*reinterpret_cast<volatile uint32_t *>(0x60000000u);
    report("bus_read");
    commit_store(0x60000000u, 1);
    report("bus_write");
    SCB->SHCSR = SCB->SHCSR & ~SCB_SHCSR_BUSFAULTENA_Msk;
    commit_store(0x60000004u, 2);
    report("bus_write_forced");
    SCB->SHCSR = SCB->SHCSR & ~SCB_SHCSR_USGFAULTENA_Msk;
    (void)commit_div0(1, 0);
    report("forced");
    SCB->CCR = SCB->CCR & ~SCB_CCR_DIV_0_TRP_Msk;
    printf("untrapped div0 gives %lu, %lu faults\r\n",
           static_cast<unsigned long>(commit_div0(10, 0)), static_cast<unsigned long>(faults));
    while (console_pending() != 0 || (USART2->SR & USART_SR_TC) == 0) {
    }
    printf("MPU_TYPE %08lx\r\n", static_cast<unsigned long>(MPU_TYPE));
    for (;;) __WFI();
}

}  // extern "C"
