@ The harness of the differential tests against QEMU (tests/qemu): runs a batch of random
@ programs that the host test writes into flash at `batch`, one after the other, each from the
@ state its entry gives, and prints over USART2 what each one leaves: the core registers, the
@ flags, the FP registers and a checksum of each RAM window the programs use, or the fault that
@ ended it. The same image runs on QEMU's netduinoplus2 (an STM32F405) and on the board: it
@ touches nothing but what both chips have at the same addresses.
@
@ The batch: a header of two RAM windows (scratch, stack; [low, high) each), then one entry per
@ program (offsets E_* below) and an entry whose PC is 0. A program starts with every register
@ from its entry, both windows filled from its fill seed (xorshift32), and ends by branching to
@ program_exit.

    .syntax unified
    .cpu cortex-m4
    .fpu fpv4-sp-d16
    .thumb

    .equ RCC_APB1ENR, 0x40023840
    .equ USART2EN, 1 << 17
    .equ USART2, 0x40004400        @ SR 0x00, DR 0x04, BRR 0x08, CR1 0x0C
    .equ SR_TC, 1 << 6
    .equ SR_TXE, 1 << 7
    .equ CR1_UE_TE, (1 << 13) | (1 << 3)
    .equ BRR_115200, 0x8B          @ 16 MHz HSI: USARTDIV 8.6875, 115 108 baud
    .equ CPACR, 0xE000ED88
    .equ SHCSR, 0xE000ED24
    .equ FAULT_ENABLES, 7 << 16    @ MemManage, BusFault and UsageFault to their own handlers
    .equ CFSR, 0xE000ED28          @ HFSR follows at +4

    .equ H_WINDOWS, 0              @ scratch low, high; stack low, high
    .equ H_ENTRIES, 16
    .equ E_REGS, 0                 @ r0-r12, then the PC (Thumb bit set): one LDM loads them all
    .equ E_PC, 52
    .equ E_SP, 56
    .equ E_LR, 60
    .equ E_APSR, 64                @ NZCVQ and GE
    .equ E_FPSCR, 68
    .equ E_S, 72                   @ s0-s31
    .equ E_FILL, 200
    .equ E_ID, 204
    .equ E_SIZE, 208

    .section .isr_vector, "a"
    .global vectors
vectors:
    .word _estack
    .word Reset_Handler
    .rept 14
    .word Fault_Handler            @ any other exception is reported as a fault
    .endr

    .bss
    .align 2
current: .space 4                  @ the entry running now
saved:   .space 49 * 4             @ r0-r12, sp, lr, apsr, fpscr, s0-s31 at program_exit
sums:    .space 2 * 4              @ scratch, stack
fault:   .space 5 * 4              @ exception, cfsr, hfsr, pc; the frame's address

    .text

    .global Reset_Handler
    .thumb_func
Reset_Handler:
    ldr r0, =CPACR                 @ full access to CP10 and CP11
    ldr r1, [r0]
    orr r1, r1, #0x00F00000
    str r1, [r0]
    dsb
    isb
    ldr r0, =SHCSR
    ldr r1, [r0]
    orr r1, r1, #FAULT_ENABLES
    str r1, [r0]
    ldr r0, =RCC_APB1ENR
    ldr r1, [r0]
    orr r1, r1, #USART2EN
    str r1, [r0]
    ldr r0, =USART2
    movs r1, #BRR_115200
    str r1, [r0, #8]
    movw r1, #CR1_UE_TE
    str r1, [r0, #0xC]
    ldr r0, =start_text
    bl puts
    ldr r0, =batch + H_ENTRIES
    ldr r1, =current
    str r0, [r1]
    @ fall through

@ Runs the entry `current` points at, or ends the batch at the entry whose PC is 0.
    .global next_program
    .thumb_func
next_program:
    ldr r0, =_estack
    mov sp, r0
    ldr r4, =current
    ldr r4, [r4]
    ldr r0, [r4, #E_PC]
    cbz r0, batch_done
    ldr r0, =seed_names
    add r1, r4, #E_ID
    bl print_fields
    bl fill_windows
    ldr r0, [r4, #E_FPSCR]
    vmsr fpscr, r0
    add r0, r4, #E_S
    vldmia r0, {s0-s31}
    ldr lr, [r4, #E_LR]
    ldr r0, [r4, #E_SP]
    mov sp, r0
    ldr r0, [r4, #E_APSR]
    msr APSR_nzcvqg, r0
    ldmia r4, {r0-r12, pc}

batch_done:
    ldr r0, =done_text
    bl puts
    ldr r0, =USART2
1:  ldr r1, [r0]                   @ the last frame is out before the core parks
    tst r1, #SR_TC
    beq 1b
    .global harness_park
harness_park:
    b harness_park

@ Where every program ends: saves the state untouched and without a store below the program's
@ stack, prints it, and goes on with the next entry. r0 waits in special registers that thread
@ mode on the main stack leaves free: bits 31:2 in PSP (whose bits 1:0 are always 0), bit 0 in
@ PRIMASK, bit 1 in FAULTMASK; none of these writes changes the flags.
    .global program_exit
    .thumb_func
program_exit:
    msr psp, r0
    msr primask, r0
    lsr.w r0, r0, #1
    msr faultmask, r0
    ldr r0, =saved + 4
    stmia r0, {r1-r12}
    mrs r1, psp
    bic r1, r1, #3
    mrs r2, primask
    orr r1, r1, r2
    mrs r2, faultmask
    orr r1, r1, r2, lsl #1
    str r1, [r0, #-4]
    mov r1, sp
    str r1, [r0, #48]
    str lr, [r0, #52]
    mrs r1, apsr
    str r1, [r0, #56]
    vmrs r1, fpscr
    str r1, [r0, #60]
    add r0, r0, #64
    vstmia r0, {s0-s31}
    cpsie i
    cpsie f
    ldr r0, =_estack
    mov sp, r0
    ldr r0, =state_names
    ldr r1, =saved
    bl print_fields
    bl sum_windows
    ldr r0, =sum_names
    ldr r1, =sums
    bl print_fields
    bl advance
    b next_program

@ A fault in a program: prints the exception, CFSR, HFSR and the stacked PC, clears the fault
@ status, and returns to next_program (the stacked PC and xPSR rewritten) with the next entry.
    .global Fault_Handler
    .thumb_func
Fault_Handler:
    ldr r1, =fault
    mrs r2, ipsr
    str r2, [r1]
    ldr r3, =CFSR
    ldr r2, [r3]
    str r2, [r1, #4]
    str r2, [r3]                   @ write-one-to-clear
    ldr r2, [r3, #4]
    str r2, [r1, #8]
    str r2, [r3, #4]
    mov r0, sp
    str r0, [r1, #16]
    ldr r2, [r0, #24]
    str r2, [r1, #12]
    ldr r0, =_estack
    mov sp, r0
    push {lr}
    ldr r0, =fault_names
    bl print_fields
    bl advance
    pop {lr}
    ldr r0, =fault
    ldr r0, [r0, #16]
    mov sp, r0
    ldr r1, =next_program
    bic r1, r1, #1
    str r1, [r0, #24]
    mov r1, #0x01000000            @ Thumb, no IT state
    str r1, [r0, #28]
    bx lr

    .thumb_func
advance:
    ldr r0, =current
    ldr r1, [r0]
    add r1, r1, #E_SIZE
    str r1, [r0]
    bx lr

@ Fills both windows with xorshift32 from the entry (r4)'s fill seed.
    .thumb_func
fill_windows:
    ldr r0, [r4, #E_FILL]
    orr r0, r0, #1                 @ xorshift32 stays at 0 from 0
    ldr r3, =batch + H_WINDOWS
    ldmia r3!, {r1, r2}
    push {r3, lr}
    bl fill_range
    pop {r3, lr}
    ldmia r3, {r1, r2}
    @ fall through
fill_range:                        @ r0 state, [r1, r2)
    cmp r1, r2
    bhs 2f
    eor r0, r0, r0, lsl #13
    eor r0, r0, r0, lsr #17
    eor r0, r0, r0, lsl #5
    str r0, [r1], #4
    b fill_range
2:  bx lr

@ sums[0], sums[1]: FNV-1a over the words of each window.
    .thumb_func
sum_windows:
    push {r4, r5, lr}
    ldr r4, =batch + H_WINDOWS
    ldr r5, =sums
    bl sum_one
    bl sum_one
    pop {r4, r5, pc}
sum_one:                           @ the window at r4 (advanced), its sum to r5 (advanced)
    ldmia r4!, {r1, r2}
    ldr r0, =0x811C9DC5
    ldr r3, =0x01000193
3:  cmp r1, r2
    bhs 4f
    ldr r12, [r1], #4
    eor r0, r0, r12
    mul r0, r0, r3
    b 3b
4:  str r0, [r5], #4
    bx lr

@ Prints the fields the text at r0 names, each "name=" and the next word from r1 in hex; the
@ space or newline after a name follows its value.
    .thumb_func
print_fields:
    push {r4, r5, lr}
    mov r4, r0
    mov r5, r1
5:  ldrb r0, [r4], #1
    cbz r0, 7f
    cmp r0, #' '
    beq 6f
    cmp r0, #'\n'
    beq 6f
    bl putc
    b 5b
6:  movs r0, #'='
    bl putc
    ldr r0, [r5], #4
    bl print_hex
    ldrb r0, [r4, #-1]
    bl putc
    b 5b
7:  pop {r4, r5, pc}

    .thumb_func
print_hex:                         @ r0 as eight lower-case hex digits
    push {r4, r5, lr}
    mov r4, r0
    movs r5, #8
8:  lsr r0, r4, #28
    lsl r4, r4, #4
    cmp r0, #10
    ite lo
    addlo r0, r0, #'0'
    addhs r0, r0, #'a' - 10
    bl putc
    subs r5, r5, #1
    bne 8b
    pop {r4, r5, pc}

    .thumb_func
puts:                              @ the NUL-terminated text at r0
    push {r4, lr}
    mov r4, r0
9:  ldrb r0, [r4], #1
    cbz r0, 10f
    bl putc
    b 9b
10: pop {r4, pc}

    .thumb_func
putc:                              @ r0's low byte, once the transmit register is empty
    ldr r1, =USART2
11: ldr r2, [r1]
    tst r2, #SR_TXE
    beq 11b
    str r0, [r1, #4]
    bx lr

    .section .rodata
start_text: .asciz "batch start\n"
done_text:  .asciz "batch done\n"
seed_names: .asciz "seed\n"
state_names:
    .ascii "r0 r1 r2 r3 r4 r5 r6 r7\n"
    .ascii "r8 r9 r10 r11 r12 sp lr\n"
    .ascii "apsr fpscr\n"
    .ascii "s0 s1 s2 s3 s4 s5 s6 s7\n"
    .ascii "s8 s9 s10 s11 s12 s13 s14 s15\n"
    .ascii "s16 s17 s18 s19 s20 s21 s22 s23\n"
    .asciz "s24 s25 s26 s27 s28 s29 s30 s31\n"
sum_names:   .asciz "scratch stack\n"
fault_names: .asciz "fault cfsr hfsr pc\n"
