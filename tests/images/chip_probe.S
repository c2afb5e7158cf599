@ Test image for the chip's memory map: single loads and stores the tests aim at any address
@ (Board::call with the address in r0), the DWT cycle counter read twice, and a loop that writes
@ one register for ever. Reset parks in idle, as board_core does.

    .syntax unified
    .cpu cortex-m4
    .thumb

    .section .isr_vector, "a"
    .global vectors
vectors:
    .word _estack
    .word Reset_Handler
    .rept 14
    .word Default_Handler
    .endr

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

@ r0 = the word at r0.
    .global load_word, load_word_at
    .thumb_func
load_word:
load_word_at:
    ldr r0, [r0]
    bx lr

@ r0 = the half-word at r0.
    .global load_half
    .thumb_func
load_half:
    ldrh r0, [r0]
    bx lr

@ The word r1 to r0.
    .global store_word
    .thumb_func
store_word:
    str r1, [r0]
    bx lr

@ r0 = the difference of two reads of DWT CYCCNT (r0: the DWT's base), seven cycles of NOPs
@ apart.
    .global cycles_between, first_read, second_read
    .thumb_func
cycles_between:
first_read:
    ldr r1, [r0, #4]
    .rept 7
    nop
    .endr
second_read:
    ldr r2, [r0, #4]
    subs r0, r2, r1
    bx lr

@ Writes a counter to the register at r0 about every hundred cycles, for ever.
    .global write_for_ever
    .thumb_func
write_for_ever:
    movs r1, #0
1:  str r1, [r0]
    adds r1, #1
    movs r2, #32
2:  subs r2, #1
    bne 2b
    b 1b

@ Writes each word from r0 up to r1 (exclusive) with its own address, over and over.
    .global sweep_for_ever
    .thumb_func
sweep_for_ever:
    mov r2, r0
1:  str r2, [r2]
    adds r2, #4
    cmp r2, r1
    bne 1b
    mov r2, r0
    b 1b
