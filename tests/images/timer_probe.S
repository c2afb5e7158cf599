@ Test image for the timers (tests/timers, tests/hotcode): every timer interrupt goes to one
@ handler, which clears the status register of the timer `probe_base` names (its first access),
@ counts the interrupt and keeps its IPSR. Small functions the tests call set the clocks, the
@ pins and a timer going; `sleep_loop` sleeps in WFI, `spin_loop` counts in r4 for ever.

    .syntax unified
    .cpu cortex-m4
    .thumb

    .equ RCC_CFGR, 0x40023808
    .equ RCC_AHB1ENR, 0x40023830
    .equ RCC_APB1ENR, 0x40023840
    .equ RCC_APB2ENR, 0x40023844
    .equ GPIOA_MODER, 0x40020000
    .equ GPIOA_AFRL, 0x40020020
    .equ NVIC_ISER0, 0xE000E100
    .equ TIM_CR1, 0x00
    .equ TIM_DIER, 0x0C
    .equ TIM_SR, 0x10
    .equ TIM_EGR, 0x14
    .equ TIM_PSC, 0x28
    .equ TIM_ARR, 0x2C

    .section .isr_vector, "a"
    .global vectors
vectors:
    .word _estack
    .word Reset_Handler
    .rept 14
    .word Default_Handler
    .endr
    .rept 24                       @ IRQ0-IRQ23
    .word Default_Handler
    .endr
    .rept 7                        @ IRQ24-IRQ30: TIM1/TIM9-TIM11, TIM1_CC, TIM2-TIM4
    .word Timer_Handler
    .endr
    .rept 19                       @ IRQ31-IRQ49
    .word Default_Handler
    .endr
    .word Timer_Handler            @ IRQ50: TIM5
    .rept 35                       @ IRQ51-IRQ85
    .word Default_Handler
    .endr

    .text

    .global Reset_Handler
    .thumb_func
Reset_Handler:
    bl clocks_on
    .global idle
idle:
    b idle

    .global Default_Handler
    .thumb_func
Default_Handler:
    b Default_Handler

@ Clears the timer's flags, counts, and keeps the IPSR of the first 32 interrupts.
    .global Timer_Handler
    .thumb_func
Timer_Handler:
    ldr r0, =probe_base
    ldr r0, [r0]
    movs r1, #0
    str r1, [r0, #TIM_SR]
    ldr r0, =irq_count
    ldr r1, [r0]
    adds r2, r1, #1
    str r2, [r0]
    and r1, r1, #31
    ldr r0, =irq_numbers
    mrs r2, ipsr
    str r2, [r0, r1, lsl #2]
    bx lr

@ clocks_on(): every timer's and GPIOA's bus clock.
    .global clocks_on
    .thumb_func
clocks_on:
    ldr r0, =RCC_APB1ENR
    ldr r1, [r0]
    orr r1, r1, #0xF               @ TIM2EN-TIM5EN
    str r1, [r0]
    ldr r0, =RCC_APB2ENR
    ldr r1, [r0]
    orr r1, r1, #0x1               @ TIM1EN
    orr r1, r1, #0x70000           @ TIM9EN-TIM11EN
    str r1, [r0]
    ldr r0, =RCC_AHB1ENR
    ldr r1, [r0]
    orr r1, r1, #1                 @ GPIOAEN
    str r1, [r0]
    bx lr

@ set_cfgr(value): RCC_CFGR (the APB prescalers).
    .global set_cfgr
    .thumb_func
set_cfgr:
    ldr r1, =RCC_CFGR
    str r0, [r1]
    bx lr

@ irq_enable(n): NVIC ISER for line n.
    .global irq_enable
    .thumb_func
irq_enable:
    lsrs r1, r0, #5
    ldr r2, =NVIC_ISER0
    and r0, r0, #31
    movs r3, #1
    lsls r3, r3, r0
    str r3, [r2, r1, lsl #2]
    bx lr

@ timer_start(base, psc, arr, cr1): CR1 without CEN (the direction before the counter is
@ cleared), PSC and ARR loaded by UG, its flag cleared, the update interrupt enabled, then CR1
@ with CEN. probe_base names the timer for the handler.
    .global timer_start
    .thumb_func
timer_start:
    ldr r12, =probe_base
    str r0, [r12]
    str r3, [r0, #TIM_CR1]
    str r1, [r0, #TIM_PSC]
    str r2, [r0, #TIM_ARR]
    movs r12, #1
    str r12, [r0, #TIM_EGR]
    movs r12, #0
    str r12, [r0, #TIM_SR]
    movs r12, #1
    str r12, [r0, #TIM_DIER]
    orr r3, r3, #1
    str r3, [r0, #TIM_CR1]
    bx lr

@ pin_af(pin, af): PA<pin> in alternate-function mode with function af (pins 0-7).
    .global pin_af
    .thumb_func
pin_af:
    ldr r2, =GPIOA_AFRL
    ldr r3, [r2]
    lsls r12, r0, #2
    movs r2, #15
    lsls r2, r2, r12
    bics r3, r3, r2
    lsls r1, r1, r12
    orrs r3, r3, r1
    ldr r2, =GPIOA_AFRL
    str r3, [r2]
    ldr r2, =GPIOA_MODER
    ldr r3, [r2]
    lsls r12, r0, #1
    movs r1, #3
    lsls r1, r1, r12
    bics r3, r3, r1
    movs r1, #2
    lsls r1, r1, r12
    orrs r3, r3, r1
    str r3, [r2]
    bx lr

@ poke(address, value) and peek(address): a firmware access to any register.
    .global poke
    .thumb_func
poke:
    str r1, [r0]
    bx lr
    .global peek
    .thumb_func
peek:
    ldr r0, [r0]
    bx lr

    .global sleep_loop
    .thumb_func
sleep_loop:
    wfi
    b sleep_loop

    .global spin_loop
    .thumb_func
spin_loop:
    adds r4, r4, #1
    b spin_loop

    .ltorg

    .bss
    .align 2
    .global probe_base, irq_count, irq_numbers
probe_base: .space 4
irq_count: .space 4
irq_numbers: .space 128
