@ Writes RCC's offset 0x88, where no register is, about every 1000 cycles for ever: a firmware
@ that keeps reaching what the board does not model, for the memory tests (tests/soak).

    .syntax unified
    .cpu cortex-m4
    .thumb

    .section .isr_vector, "a"
    .word _estack
    .word Reset_Handler

    .text
    .global Reset_Handler
    .thumb_func
Reset_Handler:
    ldr r0, =0x40023888
    movs r3, #0
1:  str r3, [r0]
    adds r3, #1
    ldr r1, =300
2:  subs r1, #1
    bne 2b
    b 1b
    .align 2
    .pool
