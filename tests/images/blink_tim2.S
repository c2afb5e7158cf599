@ A firmware that blinks the Nucleo's LED LD2 (PA5) from TIM2's update interrupt every 500 ms
@ while the core sleeps in WFI (the bench's sleeping-timer figure, tests/timers). The clock is
@ the reset HSI, 16 MHz: PSC 15999 gives TIM2 a 1 kHz count, ARR 499 an update every 500 ms.

    .syntax unified
    .cpu cortex-m4
    .thumb

    .equ RCC_AHB1ENR, 0x40023830
    .equ RCC_APB1ENR, 0x40023840
    .equ GPIOA_MODER, 0x40020000
    .equ GPIOA_ODR, 0x40020014
    .equ TIM2, 0x40000000
    .equ NVIC_ISER0, 0xE000E100

    .section .isr_vector, "a"
    .global vectors
vectors:
    .word _estack
    .word Reset_Handler
    .rept 14 + 28                  @ system exceptions, IRQ0-IRQ27
    .word Default_Handler
    .endr
    .word TIM2_IRQHandler          @ IRQ28

    .text

    .global Reset_Handler
    .thumb_func
Reset_Handler:
    ldr r0, =RCC_AHB1ENR
    movs r1, #1                    @ GPIOAEN
    str r1, [r0]
    ldr r0, =RCC_APB1ENR
    movs r1, #1                    @ TIM2EN
    str r1, [r0]
    ldr r0, =GPIOA_MODER
    ldr r1, [r0]
    bic r1, r1, #(3 << 10)
    orr r1, r1, #(1 << 10)         @ PA5 general-purpose output
    str r1, [r0]
    ldr r0, =TIM2
    movw r1, #15999
    str r1, [r0, #0x28]            @ PSC
    movw r1, #499
    str r1, [r0, #0x2C]            @ ARR
    movs r1, #1
    str r1, [r0, #0x14]            @ EGR UG: PSC and ARR in force
    movs r1, #0
    str r1, [r0, #0x10]            @ SR: UG's UIF cleared
    movs r1, #1
    str r1, [r0, #0x0C]            @ DIER UIE
    ldr r2, =NVIC_ISER0
    mov r3, #(1 << 28)
    str r3, [r2]
    str r1, [r0]                   @ CR1 CEN
    .global sleep_main
sleep_main:
    wfi
    b sleep_main

    .thumb_func
Default_Handler:
    b Default_Handler

    .global TIM2_IRQHandler
    .thumb_func
TIM2_IRQHandler:
    ldr r0, =TIM2
    movs r1, #0
    str r1, [r0, #0x10]            @ SR: UIF cleared
    ldr r0, =GPIOA_ODR
    ldr r1, [r0]
    eor r1, r1, #(1 << 5)          @ LD2 toggles
    str r1, [r0]
    bx lr

    .ltorg
