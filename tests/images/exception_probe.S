@ Test image for the board's exception model (tests/exceptions, tests/hotcode): a full vector
@ table (16 system exceptions, the STM32F411's 86 interrupts) and probes the tests call. Every
@ handler appends its mark to `marks` (NMI 2, HardFault 3, SVCall 11, PendSV 14, IRQn 100 + n,
@ the thread 1), so a test reads the order things ran in. Pending is followed by "dsb; isb",
@ after which the architecture has the exception taken.

    .syntax unified
    .cpu cortex-m4
    .fpu fpv4-sp-d16
    .thumb

    .equ SYST_CSR, 0xE000E010
    .equ NVIC_ISER0, 0xE000E100
    .equ NVIC_ICER0, 0xE000E180
    .equ NVIC_ISPR0, 0xE000E200
    .equ NVIC_IABR0, 0xE000E300
    .equ NVIC_IPR0, 0xE000E400
    .equ STIR, 0xE000EF00
    .equ ICSR, 0xE000ED04
    .equ AIRCR, 0xE000ED0C
    .equ SCR, 0xE000ED10
    .equ SHPR3, 0xE000ED20
    .equ SHCSR, 0xE000ED24
    .equ FPCCR, 0xE000EF34

    .section .isr_vector, "a"
    .global vectors
vectors:
    .word _estack
    .word Reset_Handler
    .word NMI_Handler
    .word HardFault_Handler
    .word Default_Handler          @ MemManage
    .word Default_Handler          @ BusFault
    .word UsageFault_Handler
    .word 0, 0, 0, 0
    .word SVC_Handler
    .word Default_Handler          @ DebugMonitor
    .word 0
    .word PendSV_Handler
    .word SysTick_Handler
    .word IRQ0_Handler, IRQ1_Handler, IRQ2_Handler, IRQ3_Handler, IRQ4_Handler, IRQ5_Handler
    .word IRQ6_Handler, IRQ7_Handler
    .rept 77
    .word Default_Handler
    .endr
    .word IRQ85_Handler

    .text

@ mark ID: appends ID to marks (r0-r3 clobbered: handlers have them stacked).
    .macro MARK id
    ldr r0, =mark_count
    ldr r1, [r0]
    adds r2, r1, #1
    str r2, [r0]
    and r1, r1, #31            @ the first 32 are kept; later ones wrap
    ldr r2, =marks
    movw r3, #\id
    str r3, [r2, r1, lsl #2]
    .endm

@ pend IRQ n through STIR and let it be taken.
    .macro PEND irq
    ldr r0, =STIR
    movs r1, #\irq
    str r1, [r0]
    dsb
    isb
    .endm

    .global Reset_Handler
    .thumb_func
Reset_Handler:
    ldr r0, =0xE000ED88        @ CPACR: full access to CP10 and CP11
    ldr r1, [r0]
    orr r1, r1, #0x00F00000
    str r1, [r0]
    ldr r0, =resets
    ldr r1, [r0]
    adds r1, r1, #1
    str r1, [r0]
    bl idle
    .global idle
    .thumb_func
idle:
    b idle

    .global Default_Handler
    .thumb_func
Default_Handler:
    b Default_Handler

    .thumb_func
NMI_Handler:
    MARK 2
    bx lr

    .global HardFault_Handler
    .thumb_func
HardFault_Handler:
    MARK 3
1:  b 1b

    .global UsageFault_Handler
    .thumb_func
UsageFault_Handler:
    MARK 6
1:  b 1b

    .thumb_func
SVC_Handler:
    MARK 11
    bx lr

    .thumb_func
PendSV_Handler:
    MARK 14
    bx lr

@ SysTick: counts, and notes how far the thread got before each tick.
    .global SysTick_Handler
    .thumb_func
SysTick_Handler:
    ldr r0, =ticks
    ldr r1, [r0]
    adds r1, r1, #1
    str r1, [r0]
    ldr r2, =spins
    ldr r2, [r2]
    ldr r3, =seen
    cmp r1, #128
    it lo
    strlo r2, [r3, r1, lsl #2]
    bx lr

@ Three priorities, each handler pending the next more urgent one.
    .thumb_func
IRQ0_Handler:
    MARK 100
    PEND 1
    MARK 1000
    bx lr
    .thumb_func
IRQ1_Handler:
    MARK 101
    PEND 2
    MARK 1001
    bx lr
    .thumb_func
IRQ2_Handler:
    MARK 102
    bx lr

@ IRQ3 and IRQ4 note SysTick's counter (running free) at their end and start.
    .thumb_func
IRQ3_Handler:
    MARK 103
    ldr r0, =SYST_CSR
    ldr r1, [r0, #8]
    ldr r2, =irq3_end
    str r1, [r2]
    bx lr
    .thumb_func
IRQ4_Handler:
    ldr r0, =SYST_CSR
    ldr r1, [r0, #8]
    ldr r2, =irq4_start
    str r1, [r2]
    MARK 104
    bx lr

@ Runs an undefined instruction when udf_handler_next is set.
    .thumb_func
IRQ5_Handler:
    MARK 105
    ldr r0, =udf_handler_next
    ldr r0, [r0]
    cbz r0, 1f
    udf #0
1:  bx lr

@ Uses the FPU: the thread's S0-S15 and FPSCR must come back. Notes LR, CONTROL and FPCCR
@ before its first FP instruction, FPCCR after it.
    .thumb_func
IRQ6_Handler:
    ldr r0, =handler_state
    str lr, [r0]
    mrs r1, control
    str r1, [r0, #4]
    ldr r2, =FPCCR
    ldr r1, [r2]
    str r1, [r0, #8]
    vmov.f32 s0, #1.0
    vmov.f32 s15, #2.0
    vadd.f32 s1, s0, s15
    vmrs r1, fpscr
    orr r1, r1, #0x00C00000    @ round towards zero
    vmsr fpscr, r1
    ldr r1, [r2]
    str r1, [r0, #12]
    mrs r1, control
    str r1, [r0, #16]
    MARK 106
    bx lr

@ Notes LR and both stack pointers.
    .thumb_func
IRQ7_Handler:
    ldr r0, =handler_state
    str lr, [r0]
    mrs r1, msp
    str r1, [r0, #4]
    mrs r1, psp
    str r1, [r0, #8]
    MARK 107
    bx lr

@ The last line: notes ICSR and IABR2 while it runs.
    .thumb_func
IRQ85_Handler:
    ldr r0, =handler_state
    ldr r1, =ICSR
    ldr r1, [r1]
    str r1, [r0]
    ldr r1, =NVIC_IABR0
    ldr r1, [r1, #8]
    str r1, [r0, #4]
    MARK 185
    bx lr

@ Sets interrupt r0's priority byte to r1 and enables it.
    .thumb_func
enable_irq:
    ldr r2, =NVIC_IPR0
    strb r1, [r2, r0]
    ldr r2, =NVIC_ISER0
    lsrs r3, r0, #5
    and r0, r0, #31
    movs r1, #1
    lsls r1, r1, r0
    str r1, [r2, r3, lsl #2]
    bx lr

@ IRQ0 (priority 0xC0) pends IRQ1 (0x80), which pends IRQ2 (0x40).
    .global nest_probe
    .thumb_func
nest_probe:
    push {lr}
    movs r0, #0
    movs r1, #0xC0
    bl enable_irq
    movs r0, #1
    movs r1, #0x80
    bl enable_irq
    movs r0, #2
    movs r1, #0x40
    bl enable_irq
    PEND 0
    MARK 1
    pop {pc}

@ IRQ3 and IRQ4, both pending as PRIMASK clears: IRQ4 tail-chains after IRQ3 (r0 = 1), or is
@ pended after IRQ3 has returned (r0 = 0). SysTick counts down freely meanwhile.
    .global tail_probe
    .thumb_func
tail_probe:
    push {r4, lr}
    mov r4, r0
    ldr r0, =SYST_CSR
    ldr r1, =0x00FFFFFF
    str r1, [r0, #4]
    str r1, [r0, #8]
    movs r1, #5                @ enabled, processor clock, no interrupt
    str r1, [r0]
    movs r0, #3
    movs r1, #0x80
    bl enable_irq
    movs r0, #4
    movs r1, #0x80
    bl enable_irq
    cpsid i
    ldr r0, =NVIC_ISPR0
    movs r1, #0x08
    cbz r4, 1f
    movs r1, #0x18
1:  str r1, [r0]
    cpsie i
    dsb
    isb
    cbnz r4, 2f
    PEND 4
2:  MARK 1
    ldr r0, =SYST_CSR
    movs r1, #0
    str r1, [r0]
    pop {r4, pc}

@ IRQ5 (priority 0x80) pended under a mask; r0 selects it: 0 none, 1 PRIMASK, 2 BASEPRI 0x80,
@ 3 BASEPRI 0xC0, 4 BASEPRI 0x40 then BASEPRI_MAX 0xC0 (ignored: it would lower the mask),
@ 5 FAULTMASK. Returns the marks taken under the mask; the masks are cleared before return.
    .global mask_probe
    .thumb_func
mask_probe:
    push {r4, lr}
    mov r4, r0
    movs r0, #5
    movs r1, #0x80
    bl enable_irq
    cmp r4, #1
    bne 1f
    cpsid i
1:  cmp r4, #2
    bne 2f
    movs r0, #0x80
    msr basepri, r0
2:  cmp r4, #3
    bne 3f
    movs r0, #0xC0
    msr basepri, r0
3:  cmp r4, #4
    bne 4f
    movs r0, #0x40
    msr basepri, r0
    movs r0, #0xC0
    msr basepri_max, r0
4:  cmp r4, #5
    bne 5f
    cpsid f
5:  isb
    PEND 5
    ldr r0, =mark_count
    ldr r4, [r0]
    movs r0, #0
    msr basepri, r0
    cpsie i
    cpsie f
    isb
    MARK 1
    mov r0, r4
    pop {r4, pc}

@ NMI and PendSV pended together through ICSR: NMI first.
    .global icsr_probe
    .thumb_func
icsr_probe:
    ldr r0, =SHPR3
    ldr r1, =0x00F00000        @ PendSV at the lowest priority
    str r1, [r0]
    ldr r0, =ICSR
    ldr r1, =0x90000000        @ NMIPENDSET, PENDSVSET
    str r1, [r0]
    dsb
    isb
    MARK 1
    bx lr

@ IRQ85 pended through ISPR while disabled; r0 = ISPR2 then, and it is taken once enabled.
    .global ispr_probe
    .thumb_func
ispr_probe:
    push {r4, lr}
    ldr r0, =NVIC_ISPR0
    mov r1, #0x00200000        @ line 85: bit 21 of the third word
    str r1, [r0, #8]
    dsb
    isb
    ldr r4, [r0, #8]
    MARK 1
    movs r0, #85
    movs r1, #0
    bl enable_irq
    dsb
    isb
    MARK 2
    mov r0, r4
    pop {r4, pc}

@ Thread FP registers S0-S15 = 0x3F800000 + i, FPSCR = 0x01000000 (flush-to-zero); IRQ6 uses the
@ FPU. r0 = 0 keeps lazy stacking (LSPEN), 1 stacks eagerly. Afterwards S0-S15, FPSCR and
@ CONTROL go to fp_after.
    .global fp_probe
    .thumb_func
fp_probe:
    push {r4, lr}
    ldr r1, =FPCCR
    ldr r2, [r1]
    cbz r0, 1f
    bic r2, r2, #0x40000000    @ LSPEN off
1:  str r2, [r1]
    movs r0, #6
    movs r1, #0
    bl enable_irq
    ldr r0, =0x3F800000
    vmov s0, r0
    adds r0, #1
    vmov s1, r0
    adds r0, #1
    vmov s2, r0
    adds r0, #1
    vmov s3, r0
    adds r0, #1
    vmov s4, r0
    adds r0, #1
    vmov s5, r0
    adds r0, #1
    vmov s6, r0
    adds r0, #1
    vmov s7, r0
    adds r0, #1
    vmov s8, r0
    adds r0, #1
    vmov s9, r0
    adds r0, #1
    vmov s10, r0
    adds r0, #1
    vmov s11, r0
    adds r0, #1
    vmov s12, r0
    adds r0, #1
    vmov s13, r0
    adds r0, #1
    vmov s14, r0
    adds r0, #1
    vmov s15, r0
    mov r0, #0x01000000
    vmsr fpscr, r0
    PEND 6
    ldr r0, =fp_after
    vstmia r0!, {s0-s15}
    vmrs r1, fpscr
    str r1, [r0]
    mrs r1, control
    str r1, [r0, #4]
    pop {r4, pc}

@ Thread mode on the process stack (psp_stack's top); IRQ7 taken there. Returns SP as the
@ thread saw it after the return, back on the main stack.
    .global psp_probe
    .thumb_func
psp_probe:
    push {r4, lr}
    movs r0, #7
    movs r1, #0
    bl enable_irq
    ldr r0, =psp_top
    msr psp, r0
    movs r0, #2
    msr control, r0
    isb
    PEND 7
    mov r4, sp
    movs r0, #0
    msr control, r0
    isb
    mov r0, r4
    pop {r4, pc}

@ Leaves a mark in RAM and SysTick running, then asks for a system reset.
    .global reset_probe
    .thumb_func
reset_probe:
    ldr r0, =survivor
    ldr r1, =0xC0FFEE
    str r1, [r0]
    ldr r0, =SYST_CSR
    movs r1, #5
    str r1, [r0]
    ldr r0, =AIRCR
    ldr r1, =0x05FA0004
    str r1, [r0]
    dsb
1:  b 1b

@ SVC with PRIMASK set: it cannot be taken, so it escalates to HardFault.
    .global svc_masked_probe
    .thumb_func
svc_masked_probe:
    cpsid i
    svc #0
    bx lr

@ An undefined instruction with FAULTMASK set: not even HardFault can be taken.
    .global lockup_probe
    .thumb_func
lockup_probe:
    cpsid f
    udf #0
    bx lr

@ An undefined instruction in IRQ5's handler (priority 0x80) with UsageFault enabled at 0xE0,
@ which cannot preempt it: it escalates.
    .global udf_in_handler_probe
    .thumb_func
udf_in_handler_probe:
    push {lr}
    ldr r0, =SHCSR
    mov r1, #0x00040000        @ USGFAULTENA
    str r1, [r0]
    ldr r0, =0xE000ED18        @ SHPR1: UsageFault's byte
    mov r1, #0x00E00000
    str r1, [r0]
    movs r0, #5
    movs r1, #0x80
    bl enable_irq
    ldr r0, =udf_handler_next
    movs r1, #1
    str r1, [r0]
    PEND 5
    pop {pc}

@ r0 SysTick interrupts at 1 kHz (16 MHz), the core asleep in WFI between them; returns ticks.
    .global wfi_probe
    .thumb_func
wfi_probe:
    push {r4, lr}
    mov r4, r0
    bl tick_start
1:  wfi
    ldr r0, =ticks
    ldr r0, [r0]
    cmp r0, r4
    blo 1b
    bl tick_stop
    ldr r0, =ticks
    ldr r0, [r0]
    pop {r4, pc}

@ WFI with no interrupt enabled.
    .global wfi_forever
    .thumb_func
wfi_forever:
    wfi
    bx lr

@ SEV, then WFE returns at once (the event was set); a second WFE sleeps until SysTick's
@ interrupt. Returns ticks then.
    .global wfe_probe
    .thumb_func
wfe_probe:
    push {lr}
    sev
    wfe                        @ consumes the event set by SEV
    bl tick_start
    wfe                        @ the event register is clear: sleeps to the first tick
    ldr r0, =ticks
    ldr r0, [r0]
    bl tick_stop
    pop {pc}

@ SysTick at 1 ms with its interrupt (16 MHz), and off again (r0 kept).
    .thumb_func
tick_start:
    ldr r0, =SYST_CSR
    ldr r1, =15999
    str r1, [r0, #4]
    movs r1, #0
    str r1, [r0, #8]
    movs r1, #7
    str r1, [r0]
    bx lr
    .thumb_func
tick_stop:
    ldr r1, =SYST_CSR
    movs r2, #0
    str r2, [r1]
    bx lr

@ The thread counts in spins for ever, with SysTick interrupting at 1 kHz.
    .global tick_main
    .thumb_func
tick_main:
    bl tick_start
    ldr r4, =spins
1:  ldr r0, [r4]
    adds r0, r0, #1
    str r0, [r4]
    b 1b

@ A hot loop of r0 passes pending IRQ5 (priority 0x80) through STIR on each, with no barrier:
@ it is taken at the loop's next block boundary.
    .global stir_loop
    .thumb_func
stir_loop:
    push {r4, lr}
    mov r4, r0
    movs r0, #5
    movs r1, #0x80
    bl enable_irq
    ldr r2, =STIR
    movs r3, #5
1:  str r3, [r2]
    adds r0, r0, r4
    subs r4, r4, #1
    bne 1b
    pop {r4, pc}

@ SCR.SLEEPONEXIT set: after the first tick's handler the core sleeps instead of returning to
@ the thread, which counts no more.
    .global sleeponexit_main
    .thumb_func
sleeponexit_main:
    ldr r0, =SCR
    movs r1, #2
    str r1, [r0]
    b tick_main

@ WFE with PRIMASK set: SysTick's interrupt wakes it only with SCR.SEVONPEND (r0 = 1), and is
@ not taken. Returns ticks (0) and leaves SysTick off.
    .global wfe_masked_probe
    .thumb_func
wfe_masked_probe:
    push {lr}
    lsls r0, r0, #4
    ldr r1, =SCR
    str r0, [r1]
    cpsid i
    bl tick_start
    wfe
    bl tick_stop
    ldr r0, =ICSR
    ldr r1, =0x02000000        @ PENDSTCLR
    str r1, [r0]
    cpsie i
    ldr r0, =ticks
    ldr r0, [r0]
    pop {pc}

@ The same, asleep between ticks: the bench's sleeping firmware.
    .global sleep_main
    .thumb_func
sleep_main:
    bl tick_start
1:  wfi
    b 1b

    .ltorg

    .bss
    .align 3
    .global mark_count, marks, ticks, spins, seen, resets, survivor, handler_state, fp_after
    .global irq3_end, irq4_start, psp_top, udf_handler_next
mark_count: .space 4
marks: .space 4 * 32
ticks: .space 4
spins: .space 4
seen: .space 4 * 128
resets: .space 4
survivor: .space 4
handler_state: .space 4 * 8
fp_after: .space 4 * 18
irq3_end: .space 4
irq4_start: .space 4
udf_handler_next: .space 4
    .align 3
psp_stack: .space 256
psp_top:
