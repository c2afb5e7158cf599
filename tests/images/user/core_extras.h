// The Cortex-M4 core registers the user firmwares reach beyond the register layer (ARMv7-M ARM
// B3.2, C1.8; Cortex-M4 TRM 4.6): DWT's cycle counter, the FP context control, the MPU, and the
// special registers as a user writes them in inline assembly.
#pragma once

#include <stdint.h>

#define CORE_REG(address) (*reinterpret_cast<volatile uint32_t *>(address))
#define DEMCR CORE_REG(0xE000EDFCu)  // bit 24 TRCENA: DWT and ITM on
#define DWT_CTRL CORE_REG(0xE0001000u)
#define DWT_CYCCNT CORE_REG(0xE0001004u)
#define FPCCR CORE_REG(0xE000EF34u)  // bit 31 ASPEN, 30 LSPEN, 0 LSPACT
#define FPCAR CORE_REG(0xE000EF38u)
#define MPU_TYPE CORE_REG(0xE000ED90u)
#define MPU_CTRL CORE_REG(0xE000ED94u)
#define MPU_RNR CORE_REG(0xE000ED98u)
#define MPU_RBAR CORE_REG(0xE000ED9Cu)
#define MPU_RASR CORE_REG(0xE000EDA0u)

namespace core {

constexpr uint32_t kTrcena = 1u << 24;
constexpr uint32_t kCyccntena = 1u;

// Starts CYCCNT from 0.
inline void cycle_counter_start() {
    DEMCR = DEMCR | kTrcena;
    DWT_CYCCNT = 0;
    DWT_CTRL = DWT_CTRL | kCyccntena;
}

inline uint32_t control() {
    uint32_t value;
    asm volatile("mrs %0, control" : "=r"(value));
    return value;
}
inline void set_control(uint32_t value) {
    asm volatile("msr control, %0\n\tisb" : : "r"(value) : "memory");
}
inline void set_psp(uint32_t value) {
    asm volatile("msr psp, %0" : : "r"(value));
}
inline uint32_t ipsr() {
    uint32_t value;
    asm volatile("mrs %0, ipsr" : "=r"(value));
    return value;
}
inline void set_basepri(uint32_t value) {
    asm volatile("msr basepri, %0" : : "r"(value) : "memory");
}
inline uint32_t fpscr() {
    uint32_t value;
    asm volatile("vmrs %0, fpscr" : "=r"(value));
    return value;
}
inline void set_fpscr(uint32_t value) {
    asm volatile("vmsr fpscr, %0" : : "r"(value) : "memory");
}

}  // namespace core
