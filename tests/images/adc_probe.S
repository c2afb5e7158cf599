@ Test image for ADC1 (tests/adc): the vector table up to the ADC interrupt (IRQ 18), whose
@ handler counts, keeps DR, the cycle (DWT CYCCNT) and SR, and clears OVR; and probes the tests
@ call: single loads and stores, a conversion waited for in WFI, a conversion polled, results
@ of a running group read in turn, and a delay. Reset parks in idle.

    .syntax unified
    .cpu cortex-m4
    .thumb

    .equ ADC_SR, 0x40012000
    .equ ADC_CR2, 0x40012008
    .equ ADC_DR, 0x4001204C
    .equ DWT_CYCCNT, 0xE0001004
    .equ SR_EOC, 1 << 1
    .equ SR_OVR, 1 << 5

    .section .isr_vector, "a"
    .global vectors
vectors:
    .word _estack
    .word Reset_Handler
    .rept 14 + 18
    .word Default_Handler
    .endr
    .word ADC_IRQHandler            @ IRQ 18

    .bss
    .align 2
    .global irq_count, ovr_count, irq_dr, irq_cycle, irq_sr
irq_count: .word 0
ovr_count: .word 0
irq_dr: .word 0
irq_cycle: .word 0
irq_sr: .word 0

    .text

    .global Reset_Handler
    .thumb_func
Reset_Handler:
    bl idle

    .global idle
    .thumb_func
idle:
    b idle

    .global Default_Handler
    .thumb_func
Default_Handler:
    b Default_Handler

@ The cycle first, then SR; OVR is cleared (written 0, the other flags 1), and DR read, which
@ clears EOC: the line falls.
    .global ADC_IRQHandler
    .thumb_func
ADC_IRQHandler:
    ldr r0, =DWT_CYCCNT
    ldr r1, [r0]
    ldr r0, =irq_cycle
    str r1, [r0]
    ldr r0, =ADC_SR
    ldr r1, [r0]
    ldr r2, =irq_sr
    str r1, [r2]
    tst r1, #SR_OVR
    beq 1f
    mvn r2, #SR_OVR
    str r2, [r0]
    ldr r2, =ovr_count
    ldr r3, [r2]
    adds r3, #1
    str r3, [r2]
1:  ldr r0, =ADC_DR
    ldr r1, [r0]
    ldr r0, =irq_dr
    str r1, [r0]
    ldr r0, =irq_count
    ldr r1, [r0]
    adds r1, #1
    str r1, [r0]
    bx lr

#include "word_access.inc"

@ Writes r0 (with SWSTART) to CR2 and sleeps in WFI until an interrupt; r0 = the cycles from
@ the CR2 store to the handler's CYCCNT read.
    .global convert_asleep, swstart_store
    .thumb_func
convert_asleep:
    ldr r1, =ADC_CR2
    ldr r2, =DWT_CYCCNT
    ldr r3, [r2]
swstart_store:
    str r0, [r1]
    wfi
    ldr r0, =irq_cycle
    ldr r0, [r0]
    subs r0, r0, r3
    bx lr

@ Writes r0 (with SWSTART) to CR2, polls EOC, r0 = DR.
    .global convert_polled
    .thumb_func
convert_polled:
    ldr r1, =ADC_CR2
    str r0, [r1]
    ldr r1, =ADC_SR
1:  ldr r2, [r1]
    tst r2, #SR_EOC
    beq 1b
    ldr r1, =ADC_DR
    ldr r0, [r1]
    bx lr

@ r1 results of the running group into the words at r0, each after EOC.
    .global read_results
    .thumb_func
read_results:
    ldr r2, =ADC_SR
    ldr r3, =ADC_DR
1:  ldr r12, [r2]
    tst r12, #SR_EOC
    beq 1b
    ldr r12, [r3]
    str r12, [r0], #4
    subs r1, #1
    bne 1b
    bx lr

@ About 4 x r0 cycles of nothing but the clock.
    .global delay
    .thumb_func
delay:
    subs r0, #1
    bne delay
    bx lr
