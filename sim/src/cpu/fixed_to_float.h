// VCVT.F32.<S|U><16|32> Sd, Sd, #fbits: fixed-point to single precision (ARMv7-M A7.7.232, T1
// with op 0, sf 0). The architecture rounds it to nearest whatever FPSCR.RMode holds
// (FixedToFP with round_to_nearest); Unicorn 2.0.1 rounds it by RMode.
#pragma once

#include <cstdint>
#include <cstring>

namespace corvale::sim {

struct FixedToFloat {
    unsigned d = 0;  // S register, source and destination
    bool is_unsigned = false;
    unsigned size = 32;  // 16 or 32 bits of fixed-point
    unsigned frac = 0;   // fraction bits: size - imm4:i
};

// 11101110 1 D 111 op=0 1 U | Vd 101 sf=0 sx 1 i 0 imm4, from its 4 bytes in memory order.
inline bool is_fixed_to_float(const std::uint8_t *bytes) {
    const unsigned h1 = bytes[0] | bytes[1] << 8, h2 = bytes[2] | bytes[3] << 8;
    return (h1 & 0xFFBE) == 0xEEBA && (h2 & 0x0F50) == 0x0A40;
}

inline FixedToFloat decode_fixed_to_float(const std::uint8_t *bytes) {
    const unsigned h1 = bytes[0] | bytes[1] << 8, h2 = bytes[2] | bytes[3] << 8;
    FixedToFloat f;
    f.d = ((h2 >> 12) & 15) << 1 | ((h1 >> 6) & 1);
    f.is_unsigned = h1 & 1;
    f.size = (h2 >> 7) & 1 ? 32 : 16;
    f.frac = f.size - (((h2 & 15) << 1) | ((h2 >> 5) & 1));
    return f;
}

// The result's bits, rounded to nearest even; `inexact` if rounding changed the value. The
// value over 2^frac is exact in a double (at most 32 significant bits), so one rounding to float
// gives the architecture's result.
inline std::uint32_t fixed_to_float(std::uint32_t bits, const FixedToFloat &f, bool &inexact) {
    const std::uint32_t low = f.size == 32 ? bits : bits & 0xFFFF;
    double value = 0;
    if (f.is_unsigned)
        value = low;
    else
        value = f.size == 32 ? static_cast<std::int32_t>(low) : static_cast<std::int16_t>(low);
    for (unsigned i = 0; i < f.frac; ++i) value /= 2;
    const float result = static_cast<float>(value);  // the host rounds to nearest even
    inexact = static_cast<double>(result) != value;
    std::uint32_t out = 0;
    std::memcpy(&out, &result, 4);
    return out;
}

}  // namespace corvale::sim
