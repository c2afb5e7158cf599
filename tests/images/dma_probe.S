@ Test image for DMA1/DMA2 (tests/dma): after reset it waits in `idle` (WFI) for ever. The
@ DMA2_Stream0 and DMA2_Stream3 handlers keep LISR as they found it, clear their stream's flags
@ (LIFCR, write 1 to clear) and count. spi_setup makes SPI1 an 8 MHz master on PA5-PA7 with
@ the panel's select (PA1) and D/C (PA10) high; upload_polled and upload_dma send r1 bytes from
@ r0 to the panel, the first by polling TXE, the second by DMA2 stream 3 channel 3 (SPI1_TX)
@ with the core in WFI until the stream's transfer-complete interrupt. load_word and
@ store_word let the tests make single accesses from the core.

    .syntax unified
    .cpu cortex-m4
    .thumb

    .equ RCC_AHB1ENR, 0x40023830
    .equ RCC_APB2ENR, 0x40023844
    .equ GPIOA_MODER, 0x40020000
    .equ GPIOA_AFRL, 0x40020020
    .equ GPIOA_BSRR, 0x40020018
    .equ SPI1_CR1, 0x40013000
    .equ SPI1_CR2, 0x40013004
    .equ SPI1_SR, 0x40013008
    .equ SPI1_DR, 0x4001300C
    .equ DMA2_LISR, 0x40026400
    .equ DMA2_LIFCR, 0x40026408
    .equ DMA2_S3CR, 0x40026458
    .equ NVIC_ISER1, 0xE000E104

    .section .isr_vector, "a"
    .global vectors
vectors:
    .word _estack
    .word Reset_Handler
    .rept 14
    .word Default_Handler
    .endr
    .rept 56                       @ IRQ 0-55
    .word Default_Handler
    .endr
    .word DMA2_Stream0_IRQHandler  @ IRQ 56
    .word Default_Handler
    .word Default_Handler
    .word DMA2_Stream3_IRQHandler  @ IRQ 59
    .rept 26                       @ IRQ 60-85
    .word Default_Handler
    .endr

    .text

    .global Reset_Handler
    .thumb_func
Reset_Handler:
    ldr r0, =NVIC_ISER1
    mov r1, #((1 << 24) | (1 << 27))  @ IRQ 56 and 59
    str r1, [r0]
    .global idle
idle:
    wfi
    b idle

@ Counts in r0 for ever, touching no register: interrupts must come by the clock alone.
    .global spin
    .thumb_func
spin:
    adds r0, #1
    b spin

    .global DMA2_Stream0_IRQHandler
    .thumb_func
DMA2_Stream0_IRQHandler:
    ldr r0, =DMA2_LISR
    ldr r1, [r0]
    ldr r2, =stream0_lisr
    str r1, [r2]
    mov r1, #0x3D                  @ stream 0: FEIF, DMEIF, TEIF, HTIF, TCIF
    str r1, [r0, #8]
    ldr r0, =stream0_irqs
    ldr r1, [r0]
    adds r1, #1
    str r1, [r0]
    bx lr

    .global DMA2_Stream3_IRQHandler
    .thumb_func
DMA2_Stream3_IRQHandler:
    ldr r0, =DMA2_LISR
    ldr r1, [r0]
    ldr r2, =stream3_lisr
    str r1, [r2]
    mov r1, #(0x3D << 22)          @ stream 3's flags
    str r1, [r0, #8]
    ldr r0, =stream3_irqs
    ldr r1, [r0]
    adds r1, #1
    str r1, [r0]
    bx lr

    .global Default_Handler
    .thumb_func
Default_Handler:
    b Default_Handler

    .global spi_setup
    .thumb_func
spi_setup:
    ldr r0, =RCC_AHB1ENR
    ldr r1, [r0]
    ldr r2, =((1 << 0) | (1 << 22))  @ GPIOAEN, DMA2EN
    orr r1, r1, r2
    str r1, [r0]
    ldr r0, =RCC_APB2ENR
    ldr r1, [r0]
    orr r1, r1, #(1 << 12)         @ SPI1EN
    str r1, [r0]
    ldr r0, =GPIOA_BSRR
    ldr r1, =((1 << 0) | (1 << 1) | (1 << 10))
    str r1, [r0]                   @ both selects and D/C high
    ldr r0, =GPIOA_AFRL
    ldr r1, =0x55500000            @ PA5-PA7: AF5
    str r1, [r0]
    ldr r0, =GPIOA_MODER
    ldr r1, =0xA810A805            @ PA0, PA1, PA10 output; PA5-PA7 alternate; PA13-15 kept
    str r1, [r0]
    ldr r0, =SPI1_CR1
    ldr r1, =0x0344                @ SSM, SSI, SPE, MSTR, BR = 000 (PCLK2 / 2)
    str r1, [r0]
    bx lr

@ Panel select low, r1 bytes from r0 one by one, the bus idle, select high.
    .global upload_polled
    .thumb_func
upload_polled:
    ldr r2, =GPIOA_BSRR
    mov r3, #(1 << 17)             @ PA1 low
    str r3, [r2]
    ldr r2, =SPI1_SR
1:  ldr r3, [r2]
    tst r3, #2                     @ TXE
    beq 1b
    ldrb r3, [r0], #1
    strb r3, [r2, #4]              @ DR, a byte store as for any 8-bit frame
    subs r1, #1
    bne 1b
    b finish_upload

@ The same by DMA2 stream 3, channel 3: memory to SPI1 DR, memory increment, TCIE.
    .global upload_dma
    .thumb_func
upload_dma:
    ldr r2, =GPIOA_BSRR
    mov r3, #(1 << 17)
    str r3, [r2]
    ldr r2, =DMA2_S3CR
    str r1, [r2, #4]               @ NDTR
    ldr r3, =SPI1_DR
    str r3, [r2, #8]               @ PAR
    str r0, [r2, #12]              @ M0AR
    ldr r3, =((3 << 25) | (1 << 10) | (1 << 6) | (1 << 4) | 1)  @ CHSEL 3, MINC, DIR 01, TCIE, EN
    str r3, [r2]
    ldr r0, =stream3_irqs
    ldr r1, [r0]
    ldr r2, =SPI1_CR2
    movs r3, #2                    @ TXDMAEN
    str r3, [r2]
2:  wfi
    ldr r3, [r0]
    cmp r3, r1
    beq 2b
    movs r3, #0
    str r3, [r2]
    ldr r2, =SPI1_SR
finish_upload:
1:  ldr r3, [r2]
    tst r3, #2                     @ TXE
    beq 1b
1:  ldr r3, [r2]
    tst r3, #0x80                  @ BSY
    bne 1b
    ldr r2, =GPIOA_BSRR
    mov r3, #(1 << 1)              @ PA1 high
    str r3, [r2]
    bx lr

#include "word_access.inc"

    .ltorg

    .bss
    .align 2
    .global stream0_lisr, stream0_irqs, stream3_lisr, stream3_irqs, buffer, copy
stream0_lisr: .space 4
stream0_irqs: .space 4
stream3_lisr: .space 4
stream3_irqs: .space 4
buffer: .space 1024
copy: .space 1024
