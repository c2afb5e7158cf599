// Cortex-M4 core peripherals: system control block, SysTick and NVIC register blocks with their
// bit fields, laid out as the ARMv7-M Architecture Reference Manual (B3.2, B3.3, B3.4) gives them.
// Only the blocks this firmware and its tests use are described; MPU, FPU control, ITM, DWT and
// the debug blocks are left out. The device header includes this file after defining IRQn_Type.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "cmsis_gcc.h"

#ifdef __cplusplus
#define __I volatile  // read-only; C++ keeps it non-const so register blocks stay assignable
#else
#define __I volatile const
#endif
#define __O volatile
#define __IO volatile
#define __IM volatile const
#define __OM volatile
#define __IOM volatile

#ifdef __cplusplus
#define CORVALE_OFFSET_CHECK(type, member, offset) \
    static_assert(offsetof(type, member) == (offset), #type "." #member " offset")
extern "C" {
#else
#define CORVALE_OFFSET_CHECK(type, member, offset) \
    _Static_assert(offsetof(type, member) == (offset), #type "." #member " offset")
#endif

#define __CORTEX_M (4U)

// ---- System control block (ARMv7-M B3.2.2) ---------------------------------------------------
typedef struct {
    __IM uint32_t CPUID;    // CPUID base register
    __IOM uint32_t ICSR;    // interrupt control and state register
    __IOM uint32_t VTOR;    // vector table offset register
    __IOM uint32_t AIRCR;   // application interrupt and reset control register
    __IOM uint32_t SCR;     // system control register
    __IOM uint32_t CCR;     // configuration and control register
    __IOM uint8_t SHP[12];  // system handler priorities, exceptions 4 to 15
    __IOM uint32_t SHCSR;   // system handler control and state register
    __IOM uint32_t CFSR;    // configurable fault status (MMFSR, BFSR, UFSR)
    __IOM uint32_t HFSR;    // hard fault status register
    __IOM uint32_t DFSR;    // debug fault status register
    __IOM uint32_t MMFAR;   // memory management fault address register
    __IOM uint32_t BFAR;    // bus fault address register
    __IOM uint32_t AFSR;    // auxiliary fault status register
    __IM uint32_t PFR[2];   // processor feature registers
    __IM uint32_t DFR;      // debug feature register
    __IM uint32_t ADR;      // auxiliary feature register
    __IM uint32_t MMFR[4];  // memory model feature registers
    __IM uint32_t ISAR[5];  // instruction set attribute registers
    uint32_t RESERVED0[5];
    __IOM uint32_t CPACR;  // coprocessor access control register
} SCB_Type;

CORVALE_OFFSET_CHECK(SCB_Type, CPUID, 0x00);
CORVALE_OFFSET_CHECK(SCB_Type, ICSR, 0x04);
CORVALE_OFFSET_CHECK(SCB_Type, VTOR, 0x08);
CORVALE_OFFSET_CHECK(SCB_Type, AIRCR, 0x0C);
CORVALE_OFFSET_CHECK(SCB_Type, SCR, 0x10);
CORVALE_OFFSET_CHECK(SCB_Type, CCR, 0x14);
CORVALE_OFFSET_CHECK(SCB_Type, SHP, 0x18);
CORVALE_OFFSET_CHECK(SCB_Type, SHCSR, 0x24);
CORVALE_OFFSET_CHECK(SCB_Type, CFSR, 0x28);
CORVALE_OFFSET_CHECK(SCB_Type, HFSR, 0x2C);
CORVALE_OFFSET_CHECK(SCB_Type, DFSR, 0x30);
CORVALE_OFFSET_CHECK(SCB_Type, MMFAR, 0x34);
CORVALE_OFFSET_CHECK(SCB_Type, BFAR, 0x38);
CORVALE_OFFSET_CHECK(SCB_Type, AFSR, 0x3C);
CORVALE_OFFSET_CHECK(SCB_Type, PFR, 0x40);
CORVALE_OFFSET_CHECK(SCB_Type, DFR, 0x48);
CORVALE_OFFSET_CHECK(SCB_Type, ADR, 0x4C);
CORVALE_OFFSET_CHECK(SCB_Type, MMFR, 0x50);
CORVALE_OFFSET_CHECK(SCB_Type, ISAR, 0x60);
CORVALE_OFFSET_CHECK(SCB_Type, RESERVED0, 0x74);
CORVALE_OFFSET_CHECK(SCB_Type, CPACR, 0x88);

// CPUID
#define SCB_CPUID_IMPLEMENTER_Pos 24U
#define SCB_CPUID_IMPLEMENTER_Msk (0xFFUL << SCB_CPUID_IMPLEMENTER_Pos)
#define SCB_CPUID_VARIANT_Pos 20U
#define SCB_CPUID_VARIANT_Msk (0xFUL << SCB_CPUID_VARIANT_Pos)
#define SCB_CPUID_ARCHITECTURE_Pos 16U
#define SCB_CPUID_ARCHITECTURE_Msk (0xFUL << SCB_CPUID_ARCHITECTURE_Pos)
#define SCB_CPUID_PARTNO_Pos 4U
#define SCB_CPUID_PARTNO_Msk (0xFFFUL << SCB_CPUID_PARTNO_Pos)
#define SCB_CPUID_REVISION_Pos 0U
#define SCB_CPUID_REVISION_Msk (0xFUL << SCB_CPUID_REVISION_Pos)

// ICSR
#define SCB_ICSR_NMIPENDSET_Pos 31U  // set NMI pending
#define SCB_ICSR_NMIPENDSET_Msk (1UL << SCB_ICSR_NMIPENDSET_Pos)
#define SCB_ICSR_PENDSVSET_Pos 28U  // set PendSV pending
#define SCB_ICSR_PENDSVSET_Msk (1UL << SCB_ICSR_PENDSVSET_Pos)
#define SCB_ICSR_PENDSVCLR_Pos 27U  // clear PendSV pending
#define SCB_ICSR_PENDSVCLR_Msk (1UL << SCB_ICSR_PENDSVCLR_Pos)
#define SCB_ICSR_PENDSTSET_Pos 26U  // set SysTick pending
#define SCB_ICSR_PENDSTSET_Msk (1UL << SCB_ICSR_PENDSTSET_Pos)
#define SCB_ICSR_PENDSTCLR_Pos 25U  // clear SysTick pending
#define SCB_ICSR_PENDSTCLR_Msk (1UL << SCB_ICSR_PENDSTCLR_Pos)
#define SCB_ICSR_ISRPREEMPT_Pos 23U
#define SCB_ICSR_ISRPREEMPT_Msk (1UL << SCB_ICSR_ISRPREEMPT_Pos)
#define SCB_ICSR_ISRPENDING_Pos 22U  // an external interrupt is pending
#define SCB_ICSR_ISRPENDING_Msk (1UL << SCB_ICSR_ISRPENDING_Pos)
#define SCB_ICSR_VECTPENDING_Pos 12U  // highest pending exception number
#define SCB_ICSR_VECTPENDING_Msk (0x1FFUL << SCB_ICSR_VECTPENDING_Pos)
#define SCB_ICSR_RETTOBASE_Pos 11U
#define SCB_ICSR_RETTOBASE_Msk (1UL << SCB_ICSR_RETTOBASE_Pos)
#define SCB_ICSR_VECTACTIVE_Pos 0U  // active exception number (IPSR)
#define SCB_ICSR_VECTACTIVE_Msk (0x1FFUL << SCB_ICSR_VECTACTIVE_Pos)

// VTOR
#define SCB_VTOR_TBLOFF_Pos 7U
#define SCB_VTOR_TBLOFF_Msk (0x1FFFFFFUL << SCB_VTOR_TBLOFF_Pos)

// AIRCR
#define SCB_AIRCR_VECTKEY_Pos 16U  // write key 0x05FA
#define SCB_AIRCR_VECTKEY_Msk (0xFFFFUL << SCB_AIRCR_VECTKEY_Pos)
#define SCB_AIRCR_VECTKEYSTAT_Pos 16U  // reads 0xFA05
#define SCB_AIRCR_VECTKEYSTAT_Msk (0xFFFFUL << SCB_AIRCR_VECTKEYSTAT_Pos)
#define SCB_AIRCR_ENDIANESS_Pos 15U
#define SCB_AIRCR_ENDIANESS_Msk (1UL << SCB_AIRCR_ENDIANESS_Pos)
#define SCB_AIRCR_PRIGROUP_Pos 8U  // priority grouping
#define SCB_AIRCR_PRIGROUP_Msk (7UL << SCB_AIRCR_PRIGROUP_Pos)
#define SCB_AIRCR_SYSRESETREQ_Pos 2U
#define SCB_AIRCR_SYSRESETREQ_Msk (1UL << SCB_AIRCR_SYSRESETREQ_Pos)
#define SCB_AIRCR_VECTCLRACTIVE_Pos 1U
#define SCB_AIRCR_VECTCLRACTIVE_Msk (1UL << SCB_AIRCR_VECTCLRACTIVE_Pos)
#define SCB_AIRCR_VECTRESET_Pos 0U
#define SCB_AIRCR_VECTRESET_Msk (1UL << SCB_AIRCR_VECTRESET_Pos)

// SCR
#define SCB_SCR_SEVONPEND_Pos 4U
#define SCB_SCR_SEVONPEND_Msk (1UL << SCB_SCR_SEVONPEND_Pos)
#define SCB_SCR_SLEEPDEEP_Pos 2U
#define SCB_SCR_SLEEPDEEP_Msk (1UL << SCB_SCR_SLEEPDEEP_Pos)
#define SCB_SCR_SLEEPONEXIT_Pos 1U
#define SCB_SCR_SLEEPONEXIT_Msk (1UL << SCB_SCR_SLEEPONEXIT_Pos)

// CCR
#define SCB_CCR_STKALIGN_Pos 9U  // 8-byte stack alignment on exception entry
#define SCB_CCR_STKALIGN_Msk (1UL << SCB_CCR_STKALIGN_Pos)
#define SCB_CCR_BFHFNMIGN_Pos 8U
#define SCB_CCR_BFHFNMIGN_Msk (1UL << SCB_CCR_BFHFNMIGN_Pos)
#define SCB_CCR_DIV_0_TRP_Pos 4U  // trap on divide by zero
#define SCB_CCR_DIV_0_TRP_Msk (1UL << SCB_CCR_DIV_0_TRP_Pos)
#define SCB_CCR_UNALIGN_TRP_Pos 3U  // trap on unaligned access
#define SCB_CCR_UNALIGN_TRP_Msk (1UL << SCB_CCR_UNALIGN_TRP_Pos)
#define SCB_CCR_USERSETMPEND_Pos 1U
#define SCB_CCR_USERSETMPEND_Msk (1UL << SCB_CCR_USERSETMPEND_Pos)
#define SCB_CCR_NONBASETHRDENA_Pos 0U
#define SCB_CCR_NONBASETHRDENA_Msk (1UL << SCB_CCR_NONBASETHRDENA_Pos)

// SHCSR
#define SCB_SHCSR_USGFAULTENA_Pos 18U
#define SCB_SHCSR_USGFAULTENA_Msk (1UL << SCB_SHCSR_USGFAULTENA_Pos)
#define SCB_SHCSR_BUSFAULTENA_Pos 17U
#define SCB_SHCSR_BUSFAULTENA_Msk (1UL << SCB_SHCSR_BUSFAULTENA_Pos)
#define SCB_SHCSR_MEMFAULTENA_Pos 16U
#define SCB_SHCSR_MEMFAULTENA_Msk (1UL << SCB_SHCSR_MEMFAULTENA_Pos)
#define SCB_SHCSR_SVCALLPENDED_Pos 15U
#define SCB_SHCSR_SVCALLPENDED_Msk (1UL << SCB_SHCSR_SVCALLPENDED_Pos)
#define SCB_SHCSR_BUSFAULTPENDED_Pos 14U
#define SCB_SHCSR_BUSFAULTPENDED_Msk (1UL << SCB_SHCSR_BUSFAULTPENDED_Pos)
#define SCB_SHCSR_MEMFAULTPENDED_Pos 13U
#define SCB_SHCSR_MEMFAULTPENDED_Msk (1UL << SCB_SHCSR_MEMFAULTPENDED_Pos)
#define SCB_SHCSR_USGFAULTPENDED_Pos 12U
#define SCB_SHCSR_USGFAULTPENDED_Msk (1UL << SCB_SHCSR_USGFAULTPENDED_Pos)
#define SCB_SHCSR_SYSTICKACT_Pos 11U
#define SCB_SHCSR_SYSTICKACT_Msk (1UL << SCB_SHCSR_SYSTICKACT_Pos)
#define SCB_SHCSR_PENDSVACT_Pos 10U
#define SCB_SHCSR_PENDSVACT_Msk (1UL << SCB_SHCSR_PENDSVACT_Pos)
#define SCB_SHCSR_MONITORACT_Pos 8U
#define SCB_SHCSR_MONITORACT_Msk (1UL << SCB_SHCSR_MONITORACT_Pos)
#define SCB_SHCSR_SVCALLACT_Pos 7U
#define SCB_SHCSR_SVCALLACT_Msk (1UL << SCB_SHCSR_SVCALLACT_Pos)
#define SCB_SHCSR_USGFAULTACT_Pos 3U
#define SCB_SHCSR_USGFAULTACT_Msk (1UL << SCB_SHCSR_USGFAULTACT_Pos)
#define SCB_SHCSR_BUSFAULTACT_Pos 1U
#define SCB_SHCSR_BUSFAULTACT_Msk (1UL << SCB_SHCSR_BUSFAULTACT_Pos)
#define SCB_SHCSR_MEMFAULTACT_Pos 0U
#define SCB_SHCSR_MEMFAULTACT_Msk (1UL << SCB_SHCSR_MEMFAULTACT_Pos)

// CFSR: the three fault status registers in one word (UFSR 31:16, BFSR 15:8, MMFSR 7:0)
#define SCB_CFSR_USGFAULTSR_Pos 16U
#define SCB_CFSR_USGFAULTSR_Msk (0xFFFFUL << SCB_CFSR_USGFAULTSR_Pos)
#define SCB_CFSR_BUSFAULTSR_Pos 8U
#define SCB_CFSR_BUSFAULTSR_Msk (0xFFUL << SCB_CFSR_BUSFAULTSR_Pos)
#define SCB_CFSR_MEMFAULTSR_Pos 0U
#define SCB_CFSR_MEMFAULTSR_Msk (0xFFUL << SCB_CFSR_MEMFAULTSR_Pos)
#define SCB_CFSR_DIVBYZERO_Pos 25U  // UFSR: divide by zero
#define SCB_CFSR_DIVBYZERO_Msk (1UL << SCB_CFSR_DIVBYZERO_Pos)
#define SCB_CFSR_UNALIGNED_Pos 24U  // UFSR: unaligned access
#define SCB_CFSR_UNALIGNED_Msk (1UL << SCB_CFSR_UNALIGNED_Pos)
#define SCB_CFSR_NOCP_Pos 19U  // UFSR: coprocessor access denied (FPU closed)
#define SCB_CFSR_NOCP_Msk (1UL << SCB_CFSR_NOCP_Pos)
#define SCB_CFSR_INVPC_Pos 18U  // UFSR: invalid EXC_RETURN
#define SCB_CFSR_INVPC_Msk (1UL << SCB_CFSR_INVPC_Pos)
#define SCB_CFSR_INVSTATE_Pos 17U  // UFSR: invalid state (Thumb bit clear)
#define SCB_CFSR_INVSTATE_Msk (1UL << SCB_CFSR_INVSTATE_Pos)
#define SCB_CFSR_UNDEFINSTR_Pos 16U  // UFSR: undefined instruction
#define SCB_CFSR_UNDEFINSTR_Msk (1UL << SCB_CFSR_UNDEFINSTR_Pos)
#define SCB_CFSR_BFARVALID_Pos 15U  // BFSR: BFAR holds the fault address
#define SCB_CFSR_BFARVALID_Msk (1UL << SCB_CFSR_BFARVALID_Pos)
#define SCB_CFSR_LSPERR_Pos 13U
#define SCB_CFSR_LSPERR_Msk (1UL << SCB_CFSR_LSPERR_Pos)
#define SCB_CFSR_STKERR_Pos 12U
#define SCB_CFSR_STKERR_Msk (1UL << SCB_CFSR_STKERR_Pos)
#define SCB_CFSR_UNSTKERR_Pos 11U
#define SCB_CFSR_UNSTKERR_Msk (1UL << SCB_CFSR_UNSTKERR_Pos)
#define SCB_CFSR_IMPRECISERR_Pos 10U
#define SCB_CFSR_IMPRECISERR_Msk (1UL << SCB_CFSR_IMPRECISERR_Pos)
#define SCB_CFSR_PRECISERR_Pos 9U
#define SCB_CFSR_PRECISERR_Msk (1UL << SCB_CFSR_PRECISERR_Pos)
#define SCB_CFSR_IBUSERR_Pos 8U
#define SCB_CFSR_IBUSERR_Msk (1UL << SCB_CFSR_IBUSERR_Pos)
#define SCB_CFSR_MMARVALID_Pos 7U  // MMFSR: MMFAR holds the fault address
#define SCB_CFSR_MMARVALID_Msk (1UL << SCB_CFSR_MMARVALID_Pos)
#define SCB_CFSR_MLSPERR_Pos 5U
#define SCB_CFSR_MLSPERR_Msk (1UL << SCB_CFSR_MLSPERR_Pos)
#define SCB_CFSR_MSTKERR_Pos 4U
#define SCB_CFSR_MSTKERR_Msk (1UL << SCB_CFSR_MSTKERR_Pos)
#define SCB_CFSR_MUNSTKERR_Pos 3U
#define SCB_CFSR_MUNSTKERR_Msk (1UL << SCB_CFSR_MUNSTKERR_Pos)
#define SCB_CFSR_DACCVIOL_Pos 1U
#define SCB_CFSR_DACCVIOL_Msk (1UL << SCB_CFSR_DACCVIOL_Pos)
#define SCB_CFSR_IACCVIOL_Pos 0U
#define SCB_CFSR_IACCVIOL_Msk (1UL << SCB_CFSR_IACCVIOL_Pos)

// HFSR
#define SCB_HFSR_DEBUGEVT_Pos 31U
#define SCB_HFSR_DEBUGEVT_Msk (1UL << SCB_HFSR_DEBUGEVT_Pos)
#define SCB_HFSR_FORCED_Pos 30U  // escalated configurable fault
#define SCB_HFSR_FORCED_Msk (1UL << SCB_HFSR_FORCED_Pos)
#define SCB_HFSR_VECTTBL_Pos 1U  // vector table read fault
#define SCB_HFSR_VECTTBL_Msk (1UL << SCB_HFSR_VECTTBL_Pos)

// DFSR
#define SCB_DFSR_EXTERNAL_Pos 4U
#define SCB_DFSR_EXTERNAL_Msk (1UL << SCB_DFSR_EXTERNAL_Pos)
#define SCB_DFSR_VCATCH_Pos 3U
#define SCB_DFSR_VCATCH_Msk (1UL << SCB_DFSR_VCATCH_Pos)
#define SCB_DFSR_DWTTRAP_Pos 2U
#define SCB_DFSR_DWTTRAP_Msk (1UL << SCB_DFSR_DWTTRAP_Pos)
#define SCB_DFSR_BKPT_Pos 1U
#define SCB_DFSR_BKPT_Msk (1UL << SCB_DFSR_BKPT_Pos)
#define SCB_DFSR_HALTED_Pos 0U
#define SCB_DFSR_HALTED_Msk (1UL << SCB_DFSR_HALTED_Pos)

// ---- SysTick timer (ARMv7-M B3.3) ------------------------------------------------------------
typedef struct {
    __IOM uint32_t CTRL;  // control and status register
    __IOM uint32_t LOAD;  // reload value register
    __IOM uint32_t VAL;   // current value register
    __IM uint32_t CALIB;  // calibration value register
} SysTick_Type;

CORVALE_OFFSET_CHECK(SysTick_Type, CTRL, 0x0);
CORVALE_OFFSET_CHECK(SysTick_Type, LOAD, 0x4);
CORVALE_OFFSET_CHECK(SysTick_Type, VAL, 0x8);
CORVALE_OFFSET_CHECK(SysTick_Type, CALIB, 0xC);

#define SysTick_CTRL_COUNTFLAG_Pos 16U  // counted to 0 since last read; a read clears it
#define SysTick_CTRL_COUNTFLAG_Msk (1UL << SysTick_CTRL_COUNTFLAG_Pos)
#define SysTick_CTRL_CLKSOURCE_Pos 2U  // 1 = processor clock
#define SysTick_CTRL_CLKSOURCE_Msk (1UL << SysTick_CTRL_CLKSOURCE_Pos)
#define SysTick_CTRL_TICKINT_Pos 1U  // exception request on count to 0
#define SysTick_CTRL_TICKINT_Msk (1UL << SysTick_CTRL_TICKINT_Pos)
#define SysTick_CTRL_ENABLE_Pos 0U  // counter enable
#define SysTick_CTRL_ENABLE_Msk (1UL << SysTick_CTRL_ENABLE_Pos)
#define SysTick_LOAD_RELOAD_Pos 0U  // value loaded on wrap
#define SysTick_LOAD_RELOAD_Msk (0xFFFFFFUL << SysTick_LOAD_RELOAD_Pos)
#define SysTick_VAL_CURRENT_Pos 0U  // current count; any write clears it and COUNTFLAG
#define SysTick_VAL_CURRENT_Msk (0xFFFFFFUL << SysTick_VAL_CURRENT_Pos)
#define SysTick_CALIB_NOREF_Pos 31U
#define SysTick_CALIB_NOREF_Msk (1UL << SysTick_CALIB_NOREF_Pos)
#define SysTick_CALIB_SKEW_Pos 30U
#define SysTick_CALIB_SKEW_Msk (1UL << SysTick_CALIB_SKEW_Pos)
#define SysTick_CALIB_TENMS_Pos 0U
#define SysTick_CALIB_TENMS_Msk (0xFFFFFFUL << SysTick_CALIB_TENMS_Pos)

// ---- Nested vectored interrupt controller (ARMv7-M B3.4) -------------------------------------
typedef struct {
    __IOM uint32_t ISER[8];  // interrupt set-enable registers
    uint32_t RESERVED0[24];
    __IOM uint32_t ICER[8];  // interrupt clear-enable registers
    uint32_t RESERVED1[24];
    __IOM uint32_t ISPR[8];  // interrupt set-pending registers
    uint32_t RESERVED2[24];
    __IOM uint32_t ICPR[8];  // interrupt clear-pending registers
    uint32_t RESERVED3[24];
    __IOM uint32_t IABR[8];  // interrupt active bit registers
    uint32_t RESERVED4[56];
    __IOM uint8_t IP[240];  // interrupt priorities, one byte each
    uint32_t RESERVED5[644];
    __OM uint32_t STIR;  // software trigger interrupt register
} NVIC_Type;

CORVALE_OFFSET_CHECK(NVIC_Type, ISER, 0x000);
CORVALE_OFFSET_CHECK(NVIC_Type, ICER, 0x080);
CORVALE_OFFSET_CHECK(NVIC_Type, ISPR, 0x100);
CORVALE_OFFSET_CHECK(NVIC_Type, ICPR, 0x180);
CORVALE_OFFSET_CHECK(NVIC_Type, IABR, 0x200);
CORVALE_OFFSET_CHECK(NVIC_Type, IP, 0x300);
CORVALE_OFFSET_CHECK(NVIC_Type, STIR, 0xE00);

#define NVIC_STIR_INTID_Pos 0U
#define NVIC_STIR_INTID_Msk (0x1FFUL << NVIC_STIR_INTID_Pos)

// ---- Base addresses and instances (system control space) -------------------------------------
#define SCS_BASE (0xE000E000UL)
#define SysTick_BASE (SCS_BASE + 0x0010UL)
#define NVIC_BASE (SCS_BASE + 0x0100UL)
#define SCB_BASE (SCS_BASE + 0x0D00UL)

#define SCB ((SCB_Type *)SCB_BASE)
#define SysTick ((SysTick_Type *)SysTick_BASE)
#define NVIC ((NVIC_Type *)NVIC_BASE)

#ifdef __cplusplus
static_assert(SysTick_BASE == 0xE000E010UL, "SysTick lies at 0xE000E010");
static_assert(NVIC_BASE == 0xE000E100UL, "NVIC lies at 0xE000E100");
static_assert(SCB_BASE == 0xE000ED00UL, "SCB lies at 0xE000ED00");
static_assert(SCB_BASE + offsetof(SCB_Type, CPACR) == 0xE000ED88UL, "CPACR lies at 0xE000ED88");
}  // extern "C"
#endif
