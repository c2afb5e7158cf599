@ Test image for the board's core: exact instruction sequences the board tests run or call.
@ Reset opens the FPU and parks in idle; SysTick's handler counts and returns; every other
@ entry point is reached by the tests
@ directly (Board::call or by setting the PC), each ending in "bx lr" unless it is meant to trap.

    .syntax unified
    .cpu cortex-m4
    .fpu fpv4-sp-d16
    .thumb

    .section .isr_vector, "a"
    .global vectors
vectors:
    .word _estack
    .word Reset_Handler
    .rept 13
    .word Default_Handler
    .endr
    .word SysTick_Handler

    .text

    .global Reset_Handler
    .thumb_func
Reset_Handler:
    ldr r0, =0xE000ED88        @ SCB CPACR: full access to CP10 and CP11
    ldr r1, [r0]
    orr r1, r1, #0x00F00000
    str r1, [r0]
    bl idle
    .global LoopForever
LoopForever:
    b LoopForever

    .global idle
    .thumb_func
idle:
    b idle

    .global Default_Handler
    .thumb_func
Default_Handler:
    b Default_Handler

@ Counts SysTick's interrupts in systick_ticks and returns (r0-r3 are stacked).
    .global SysTick_Handler
    .thumb_func
SysTick_Handler:
    ldr r0, =systick_ticks
    ldr r1, [r0]
    adds r1, r1, #1
    str r1, [r0]
    bx lr

@ One block with five register accesses, two cycles apart (ldr/str cost 2 each).
    .global mmio_burst, burst_1, burst_2, burst_3, burst_4, burst_5
    .thumb_func
mmio_burst:
    ldr r1, =0xE000E010        @ SysTick
    movs r0, #0
burst_1:
    str r0, [r1, #4]           @ LOAD
burst_2:
    ldr r2, [r1, #8]           @ VAL
burst_3:
    str r0, [r1, #8]           @ VAL
burst_4:
    ldr r3, [r1, #12]          @ CALIB
burst_5:
    ldr r2, [r1]               @ CTRL
    bx lr

@ r0 + r1 + r2 + r3
    .global int_sum
    .thumb_func
int_sum:
    adds r0, r0, r1
    adds r0, r0, r2
    adds r0, r0, r3
    bx lr

@ s0 * s1 + s2 (hard-float ABI)
    .global float_fma
    .thumb_func
float_fma:
    vmul.f32 s0, s0, s1
    vadd.f32 s0, s0, s2
    bx lr

@ An ARMv8-M instruction (TT r0, r1): a Cortex-M4 has no such instruction.
    .global tt_probe
    .thumb_func
tt_probe:
    .inst.w 0xe841f000
    bx lr

    .global udf_probe
    .thumb_func
udf_probe:
    movs r0, #1
    .global udf_at
udf_at:
    udf #0
    bx lr

    .global svc_probe
    .thumb_func
svc_probe:
    .global svc_at
svc_at:
    svc #1
    bx lr

@ A read from 0x60000000, a gap in the F411's memory map.
    .global bus_fault_probe
    .thumb_func
bus_fault_probe:
    mov r0, #0x60000000
    .global bus_fault_at
bus_fault_at:
    ldr r0, [r0]
    bx lr

@ Floating point, used before anything opens CPACR.
    .global fp_probe
    .thumb_func
fp_probe:
    movs r0, #2
    .global fp_at
fp_at:
    vadd.f32 s0, s0, s1
    bx lr

@ SCB SHCSR = r0 (MEMFAULTENA 16, BUSFAULTENA 17, USGFAULTENA 18).
    .global set_shcsr
    .thumb_func
set_shcsr:
    ldr r1, =0xE000ED24
    str r0, [r1]
    bx lr

@ The word at address r0.
    .global read_word
    .thumb_func
read_word:
    ldr r0, [r0]
    bx lr

@ Counts in r0 for ever.
    .global count_forever
    .thumb_func
count_forever:
    adds r0, r0, #1
    b count_forever

@ Polls SysTick CTRL's COUNTFLAG; with SysTick off it never comes.
    .global stuck_probe
    .thumb_func
stuck_probe:
    ldr r1, =0xE000E010
stuck_loop:
    ldr r0, [r1]
    lsls r0, r0, #15
    bpl stuck_loop
    bx lr

@ Waits r0 wraps of a 1000-cycle SysTick period, then stops SysTick: a poll loop to skip.
    .global tick_wait
    .thumb_func
tick_wait:
    ldr r1, =0xE000E010
    ldr r2, =999
    str r2, [r1, #4]           @ LOAD
    movs r2, #0
    str r2, [r1, #8]           @ VAL
    movs r2, #5
    str r2, [r1]               @ CTRL: enable, processor clock
tick_next:
    cbz r0, tick_done
tick_poll:
    ldr r2, [r1]
    lsls r2, r2, #15
    bpl tick_poll
    subs r0, r0, #1
    b tick_next
tick_done:
    movs r2, #0
    str r2, [r1]
    bx lr

@ Pushes for ever: the stack runs into the heap.
    .global stack_eater
    .thumb_func
stack_eater:
    push {r0-r7}
    b stack_eater

@ Reads the MPU's TYPE register, which no model implements.
    .global mpu_probe
    .thumb_func
mpu_probe:
    ldr r1, =0xE000ED90
    ldr r0, [r1]
    bx lr

    .ltorg

    .bss
    .align 2
    .global systick_ticks
systick_ticks:
    .space 4
    .global __sbrk_heap_end
__sbrk_heap_end:
    .space 4
    .global _end
_end:
