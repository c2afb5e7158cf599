// MSR MSP, Rn and MSR PSP, Rn (ARMv7-M B5.2.3, T1: 11110011100 0 Rn | 10 0 0 mask 00 SYSm, SYSm 8
// or 9). Bits 1:0 of SP_main and SP_process are always zero (B1.4.1): the MSR pseudocode writes
// R[n]<31:2>:'00'. Unicorn 2.0.1 keeps the bits, so the board performs these itself.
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
