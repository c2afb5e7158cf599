@ Test image for the watchdogs, RCC_CSR's reset flags and the CRC unit (tests/system). RAM is
@ never cleared here: a system reset keeps it, so `boots` counts starts and `csr_at_boot` holds
@ RCC_CSR as each start found it. The test writes `mode` before the first start:
@   0 nothing (park in idle)         1 IWDG started, never refreshed (a branch to itself)
@   2 IWDG refreshed in a busy loop  3 WWDG activated, never refreshed (a busy loop)
@   4 WWDG refreshed above its window  5 WWDG early wakeup: three refreshes from the handler,
@                                      then none (WFI)
@   6 AIRCR.SYSRESETREQ
@ From the second start on, the image clears the flags with RMVF, keeps CSR in `csr_after_rmvf`
@ and parks.

    .syntax unified
    .cpu cortex-m4
    .thumb

    .equ RCC_AHB1ENR, 0x40023830
    .equ RCC_APB1ENR, 0x40023840
    .equ RCC_CSR, 0x40023874
    .equ IWDG_KR, 0x40003000
    .equ IWDG_SR, 0x4000300C
    .equ WWDG_CR, 0x40002C00
    .equ WWDG_CFR, 0x40002C04
    .equ WWDG_SR, 0x40002C08
    .equ CRC_DR, 0x40023000
    .equ CRC_CR, 0x40023008
    .equ NVIC_ISER0, 0xE000E100

    .section .isr_vector, "a"
    .word _estack
    .word Reset_Handler
    .rept 14
    .word Default_Handler
    .endr
    .word WWDG_IRQHandler

    .text
    .global Reset_Handler
    .thumb_func
Reset_Handler:
    ldr r0, =boots
    ldr r1, [r0]
    adds r1, #1
    str r1, [r0]
    ldr r2, =RCC_CSR
    ldr r3, [r2]
    ldr r4, =csr_at_boot
    and r5, r1, #7
    str r3, [r4, r5, lsl #2]
    cmp r1, #1
    bne again
    ldr r0, =mode
    ldr r0, [r0]
    cmp r0, #1
    beq iwdg_starve
    cmp r0, #2
    beq iwdg_refreshed
    cmp r0, #3
    beq wwdg_starve
    cmp r0, #4
    beq wwdg_early_refresh
    cmp r0, #5
    beq wwdg_wakeup
    cmp r0, #6
    beq software_reset
    b idle

software_reset:
    ldr r0, =0xE000ED0C        @ AIRCR: VECTKEY, SYSRESETREQ
    ldr r1, =0x05FA0004
    str r1, [r0]
    dsb
    b idle

again:
    ldr r3, [r2]
    orr r3, r3, #(1 << 24)     @ RMVF
    str r3, [r2]
    ldr r3, [r2]
    ldr r4, =csr_after_rmvf
    str r3, [r4]
    b idle

@ IWDG: start, unlock, PR and RLR from iwdg_pr and iwdg_rlr, wait for the updates, reload.
iwdg_setup:
    ldr r0, =IWDG_KR
    movw r1, #0xCCCC
    str r1, [r0]
    movw r1, #0x5555
    str r1, [r0]
    ldr r2, =iwdg_pr
    ldr r2, [r2]
    str r2, [r0, #4]
    ldr r2, =iwdg_rlr
    ldr r2, [r2]
    str r2, [r0, #8]
1:  ldr r2, [r0, #0xC]
    cmp r2, #0
    bne 1b
    movw r1, #0xAAAA
    .global iwdg_reload_store
iwdg_reload_store:
    str r1, [r0]
    bx lr

iwdg_starve:
    bl iwdg_setup
    .global iwdg_spin
    .thumb_func
iwdg_spin:
    b iwdg_spin

iwdg_refreshed:
    bl iwdg_setup
    movw r1, #0xAAAA
2:  movw r3, #2000             @ well inside any timeout the tests set
3:  subs r3, #1
    bne 3b
    str r1, [r0]
    b 2b

wwdg_enable:
    ldr r0, =RCC_APB1ENR
    ldr r1, [r0]
    orr r1, r1, #(1 << 11)     @ WWDGEN
    str r1, [r0]
    ldr r0, =WWDG_CR
    ldr r1, =wwdg_cfr
    ldr r1, [r1]
    str r1, [r0, #4]
    movs r1, #0xFF             @ WDGA, T = 0x7F
    .global wwdg_enable_store
wwdg_enable_store:
    str r1, [r0]
    bx lr

wwdg_starve:
    bl wwdg_enable
4:  adds r2, #1
    b 4b

wwdg_early_refresh:
    bl wwdg_enable
    movs r1, #0xFF
    str r1, [r0]               @ the counter is still 0x7F, above the window
    b idle

wwdg_wakeup:
    ldr r0, =NVIC_ISER0
    movs r1, #1
    str r1, [r0]
    bl wwdg_enable
5:  wfi
    b 5b

    .thumb_func
WWDG_IRQHandler:
    ldr r0, =WWDG_CR
    ldr r1, [r0]
    ldr r2, =cr_at_ewi
    str r1, [r2]
    movs r1, #0
    str r1, [r0, #8]           @ EWIF cleared
    ldr r2, =ewi_count
    ldr r3, [r2]
    adds r3, #1
    str r3, [r2]
    cmp r3, #3
    bgt 6f
    movs r1, #0xFF
    str r1, [r0]               @ refreshed
6:  bx lr

@ crc_words(words, count): the CRC unit's result for `count` words at `words`, from a reset.
    .global crc_words
    .thumb_func
crc_words:
    ldr r2, =RCC_AHB1ENR
    ldr r3, [r2]
    orr r3, r3, #(1 << 12)     @ CRCEN
    str r3, [r2]
    ldr r2, =CRC_DR
    movs r3, #1
    str r3, [r2, #8]           @ CR.RESET
7:  cbz r1, 8f
    ldr r3, [r0], #4
    str r3, [r2]
    subs r1, #1
    b 7b
8:  ldr r0, [r2]
    bx lr

    .global idle
    .thumb_func
idle:
    b idle

    .thumb_func
Default_Handler:
    b Default_Handler

    .bss
    .align 2
    .global boots, csr_at_boot, csr_after_rmvf, mode, iwdg_pr, iwdg_rlr, wwdg_cfr
    .global cr_at_ewi, ewi_count, crc_input
boots: .word 0
csr_at_boot: .space 32
csr_after_rmvf: .word 0
mode: .word 0
iwdg_pr: .word 0
iwdg_rlr: .word 0
wwdg_cfr: .word 0
cr_at_ewi: .word 0
ewi_count: .word 0
crc_input: .space 64
