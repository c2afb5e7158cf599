// Intrinsics of the Cortex-M4 core for GCC. Only the target build gets real instructions; the
// host build (tests compare register layouts there) gets empty stand-ins so the headers compile.
#pragma once

#include <stdint.h>

#ifndef __ASM
#define __ASM __asm
#endif
#ifndef __INLINE
#define __INLINE inline
#endif
#ifndef __STATIC_INLINE
#define __STATIC_INLINE static inline
#endif
#ifndef __STATIC_FORCEINLINE
// Forced inlining holds even in unoptimised builds, so no call or stack frame surrounds the
// instruction.
#define __STATIC_FORCEINLINE __attribute__((always_inline)) static inline
#endif
#ifndef __WEAK
#define __WEAK __attribute__((weak))
#endif
#ifndef __USED
#define __USED __attribute__((used))
#endif
#ifndef __NO_RETURN
#define __NO_RETURN __attribute__((__noreturn__))
#endif
#ifndef __ALIGNED
#define __ALIGNED(x) __attribute__((aligned(x)))
#endif

#if defined(__arm__)

__STATIC_FORCEINLINE void __NOP(void) {
    __ASM volatile("nop");
}
// A pending interrupt ends the sleep even while PRIMASK masks it; its handler then runs only after
// unmasking.
__STATIC_FORCEINLINE void __WFI(void) {
    __ASM volatile("wfi");
}
// Returns at once if the event register is already set, clearing it; __SEV sets that register.
__STATIC_FORCEINLINE void __WFE(void) {
    __ASM volatile("wfe");
}
__STATIC_FORCEINLINE void __SEV(void) {
    __ASM volatile("sev");
}
// Flushes the pipeline so later instructions are refetched and see earlier system register
// changes.
__STATIC_FORCEINLINE void __ISB(void) {
    __ASM volatile("isb 0xF" ::: "memory");
}
// Waits for outstanding memory accesses to finish, whereas __DMB only keeps their order.
__STATIC_FORCEINLINE void __DSB(void) {
    __ASM volatile("dsb 0xF" ::: "memory");
}
__STATIC_FORCEINLINE void __DMB(void) {
    __ASM volatile("dmb 0xF" ::: "memory");
}
__STATIC_FORCEINLINE void __enable_irq(void) {
    __ASM volatile("cpsie i" ::: "memory");
}
// Sets PRIMASK without nesting: an inner __enable_irq unmasks at once, so nested sections should
// save __get_PRIMASK first.
__STATIC_FORCEINLINE void __disable_irq(void) {
    __ASM volatile("cpsid i" ::: "memory");
}

__STATIC_FORCEINLINE uint32_t __get_MSP(void) {
    uint32_t result;
    __ASM volatile("mrs %0, msp" : "=r"(result));
    return result;
}
// Stack data addressed through the old MSP is lost to the caller.
__STATIC_FORCEINLINE void __set_MSP(uint32_t topOfMainStack) {
    __ASM volatile("msr msp, %0" : : "r"(topOfMainStack) :);
}
__STATIC_FORCEINLINE uint32_t __get_PRIMASK(void) {
    uint32_t result;
    __ASM volatile("mrs %0, primask" : "=r"(result)::"memory");
    return result;
}
// Reads 0 in thread mode, otherwise the active exception number, e.g. 15 for SysTick.
__STATIC_FORCEINLINE uint32_t __get_IPSR(void) {
    uint32_t result;
    __ASM volatile("mrs %0, ipsr" : "=r"(result));
    return result;
}
__STATIC_FORCEINLINE uint32_t __get_CONTROL(void) {
    uint32_t result;
    __ASM volatile("mrs %0, control" : "=r"(result));
    return result;
}

#else  // host: no core to talk to

__STATIC_FORCEINLINE void __NOP(void) {}
__STATIC_FORCEINLINE void __WFI(void) {}
__STATIC_FORCEINLINE void __WFE(void) {}
__STATIC_FORCEINLINE void __SEV(void) {}
__STATIC_FORCEINLINE void __ISB(void) {}
__STATIC_FORCEINLINE void __DSB(void) {}
__STATIC_FORCEINLINE void __DMB(void) {}
__STATIC_FORCEINLINE void __enable_irq(void) {}
__STATIC_FORCEINLINE void __disable_irq(void) {}

#endif
