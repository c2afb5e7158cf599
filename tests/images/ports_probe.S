@ Test image for the GPIO ports, SYSCFG and EXTI (tests/ports): at reset it turns on the clocks
@ of GPIOA-GPIOD and SYSCFG, makes PA5 (the Nucleo's LD2) an output and routes PC13 (the user
@ button B1) to EXTI line 13 on its falling edge, unmasked, with EXTI15_10 enabled in the NVIC.
@ Then `idle` waits in WFE and counts its wake-ups. The EXTI15_10 handler clears the pending
@ lines 10-15 (PR, write 1 to clear), toggles LD2 and counts. load_word and store_word let the
@ tests make single accesses from the core.

    .syntax unified
    .cpu cortex-m4
    .thumb

    .equ RCC_AHB1ENR, 0x40023830
    .equ RCC_APB2ENR, 0x40023844
    .equ GPIOA_MODER, 0x40020000
    .equ GPIOA_ODR, 0x40020014
    .equ SYSCFG_EXTICR4, 0x40013814
    .equ EXTI_IMR, 0x40013C00
    .equ EXTI_FTSR, 0x40013C0C
    .equ EXTI_PR, 0x40013C14
    .equ NVIC_ISER1, 0xE000E104

    .section .isr_vector, "a"
    .global vectors
vectors:
    .word _estack
    .word Reset_Handler
    .rept 14
    .word Default_Handler
    .endr
    .rept 40                       @ IRQ 0-39
    .word Default_Handler
    .endr
    .word EXTI15_10_IRQHandler     @ IRQ 40
    .rept 45                       @ IRQ 41-85
    .word Default_Handler
    .endr

    .text

    .global Reset_Handler
    .thumb_func
Reset_Handler:
    ldr r0, =RCC_AHB1ENR
    movs r1, #0xF                  @ GPIOAEN-GPIODEN
    str r1, [r0]
    ldr r0, =RCC_APB2ENR
    mov r1, #(1 << 14)             @ SYSCFGEN
    str r1, [r0]
    ldr r0, =GPIOA_MODER
    ldr r1, [r0]
    bic r1, r1, #(3 << 10)
    orr r1, r1, #(1 << 10)         @ MODER5 = 01: output
    str r1, [r0]
    ldr r0, =SYSCFG_EXTICR4
    movs r1, #0x20                 @ EXTI13 = 0010: port C
    str r1, [r0]
    ldr r0, =EXTI_FTSR
    mov r1, #(1 << 13)
    str r1, [r0]
    ldr r0, =EXTI_IMR
    str r1, [r0]
    ldr r0, =NVIC_ISER1
    mov r1, #(1 << 8)              @ IRQ 40
    str r1, [r0]

    .global idle
    .thumb_func
idle:
    wfe
    ldr r0, =wakeups
    ldr r1, [r0]
    adds r1, #1
    str r1, [r0]
    b idle

    .global EXTI15_10_IRQHandler
    .thumb_func
EXTI15_10_IRQHandler:
    ldr r0, =EXTI_PR
    ldr r1, [r0]
    and r1, r1, #0xFC00            @ lines 10-15
    str r1, [r0]
    ldr r0, =GPIOA_ODR
    ldr r1, [r0]
    eor r1, r1, #(1 << 5)
    .global led_store
led_store:
    str r1, [r0]
    ldr r0, =button_irqs
    ldr r1, [r0]
    adds r1, #1
    str r1, [r0]
    bx lr

    .global Default_Handler
    .thumb_func
Default_Handler:
    b Default_Handler

@ Waits for PC13 to read low (the button pressed), polling GPIOC IDR.
    .equ GPIOC_IDR, 0x40020810
    .global poll_button
    .thumb_func
poll_button:
    ldr r0, =GPIOC_IDR
1:  ldr r1, [r0]
    tst r1, #(1 << 13)
    bne 1b
    bx lr

#include "word_access.inc"

    .ltorg

    .bss
    .align 2
    .global wakeups, button_irqs
wakeups: .space 4
button_irqs: .space 4
