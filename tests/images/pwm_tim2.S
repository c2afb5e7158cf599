@ A firmware that puts PWM 1 on PA3 (TIM2_CH4, AF1) from reset: 16 MHz HSI, PSC 0, ARR 999,
@ CCR4 250 (high for 250 cycles of every 1000), then counts in a loop (tests/timers: the VCD).

    .syntax unified
    .cpu cortex-m4
    .thumb

    .equ RCC_AHB1ENR, 0x40023830
    .equ RCC_APB1ENR, 0x40023840
    .equ GPIOA_MODER, 0x40020000
    .equ GPIOA_AFRL, 0x40020020
    .equ TIM2, 0x40000000

    .section .isr_vector, "a"
    .global vectors
vectors:
    .word _estack
    .word Reset_Handler

    .text

    .global Reset_Handler
    .thumb_func
Reset_Handler:
    ldr r0, =RCC_AHB1ENR
    movs r1, #1                    @ GPIOAEN
    str r1, [r0]
    ldr r0, =RCC_APB1ENR
    str r1, [r0]                   @ TIM2EN
    ldr r0, =GPIOA_AFRL
    mov r1, #(1 << 12)             @ PA3: AF1
    str r1, [r0]
    ldr r0, =GPIOA_MODER
    ldr r1, [r0]
    orr r1, r1, #(2 << 6)          @ PA3 alternate function
    str r1, [r0]
    ldr r0, =TIM2
    mov r1, #(6 << 12)             @ CCMR2 OC4M: PWM mode 1
    str r1, [r0, #0x1C]
    movs r1, #250
    str r1, [r0, #0x40]            @ CCR4
    movw r1, #999
    str r1, [r0, #0x2C]            @ ARR
    mov r1, #(1 << 12)             @ CCER CC4E
    str r1, [r0, #0x20]
    movs r1, #1
    str r1, [r0]                   @ CR1 CEN
    movs r0, #0
count:
    adds r0, r0, #1
    b count

    .ltorg
