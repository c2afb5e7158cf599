// Bits 1:0 of SP_main and SP_process are always zero (ARMv7-M B1.4.1); Unicorn 2.0.1 keeps them
// on every write to SP. MSR MSP, Rn and MSR PSP, Rn (B5.2.3, T1: 11110011100 0 Rn | 10 0 0 mask
// 00 SYSm, SYSm 8 or 9; the pseudocode writes R[n]<31:2>:'00') the board performs itself; after
// any other instruction that may write SP with them set (MOV SP, Rm, ADD SP, Rm, a load to SP,
// an immediate not a multiple of 4) a hook clears them (cpu/stack_pointer.cpp).
#pragma once

#include <cstdint>

namespace corvale::sim {

// From its 4 bytes in memory order.
inline bool is_stack_pointer_msr(const std::uint8_t *bytes) {
    const unsigned h1 = bytes[0] | bytes[1] << 8, h2 = bytes[2] | bytes[3] << 8;
    // (Rn 13 or 15 is UNPREDICTABLE: left to Unicorn.)
    return (h1 & 0xFFF0) == 0xF380 && (h1 & 15) < 13 && (h2 & 0xF3FE) == 0x8008;
}

struct StackPointerMsr {
    unsigned n = 0;        // the source register
    bool process = false;  // PSP, else MSP
};

inline StackPointerMsr decode_stack_pointer_msr(const std::uint8_t *bytes) {
    return {bytes[0] & 15u, (bytes[2] & 1u) != 0};
}

}  // namespace corvale::sim
