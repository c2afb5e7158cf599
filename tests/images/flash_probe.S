@ Test image for flash programming (tests/system): every start counts itself in the flash word
@ `boot_word` (sector 7), one more bit programmed from 1 to 0, so a flash image kept across runs
@ shows how many starts it has seen. After that the tests call the helpers below.

    .syntax unified
    .cpu cortex-m4
    .thumb

    .equ FLASH_KEYR, 0x40023C04
    .equ FLASH_SR, 0x40023C0C
    .equ FLASH_CR, 0x40023C10
    .equ BOOT_WORD, 0x08060000

    .section .isr_vector, "a"
    .word _estack
    .word Reset_Handler
    .rept 14
    .word Default_Handler
    .endr

    .text
    .global Reset_Handler
    .thumb_func
Reset_Handler:
    ldr r0, =FLASH_KEYR
    ldr r1, =0x45670123
    str r1, [r0]
    ldr r1, =0xCDEF89AB
    str r1, [r0]
    ldr r0, =FLASH_CR
    movw r1, #0x201            @ PSIZE x32, PG
    str r1, [r0]
    ldr r2, =BOOT_WORD
    ldr r3, [r2]
    lsls r3, r3, #1
    str r3, [r2]
    bl flash_wait
    ldr r0, =FLASH_CR
    mov r1, #0x80000000        @ LOCK
    str r1, [r0]
    b idle

@ flash_wait(): polls SR until BSY clears; returns SR.
    .global flash_wait
    .thumb_func
flash_wait:
    ldr r0, =FLASH_SR
1:  ldr r1, [r0]
    tst r1, #(1 << 16)
    bne 1b
    mov r0, r1
    bx lr

@ store8/16/32(address, value): one store of that width.
    .global store8, store16, store32, store32_post, write_word, read_word, call_at
    .thumb_func
store8:
    strb r1, [r0]
    bx lr
    .thumb_func
store16:
    strh r1, [r0]
    bx lr
    .thumb_func
store32:
    str r1, [r0]
    bx lr
@ store32_post(address, value): str with post-increment; returns the base written back.
    .thumb_func
store32_post:
    str r1, [r0], #4
    bx lr
    .thumb_func
write_word:
    str r1, [r0]
    bx lr
@ write_then_wait(address, value): a store, then a short loop (a fault it causes comes there).
    .global write_then_wait
    .thumb_func
write_then_wait:
    str r1, [r0]
    movs r2, #10
2:  subs r2, #1
    bne 2b
    bx lr
    .thumb_func
read_word:
    ldr r0, [r0]
    bx lr
@ call_at(address): calls the Thumb code at address.
    .thumb_func
call_at:
    push {r4, lr}
    orr r0, r0, #1
    blx r0
    pop {r4, pc}

    .global idle
    .thumb_func
idle:
    b idle

    .thumb_func
Default_Handler:
    b Default_Handler

    .bss
    .align 2
    .word 0
