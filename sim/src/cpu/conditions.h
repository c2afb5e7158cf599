// ARM condition codes (ARMv7-M A7.3): whether a condition holds for the flags; ITSTATE, which
// gives the condition of each instruction in an IT block.
#pragma once

#include <array>
#include <cstdint>

namespace corvale::sim {

// For each condition, the NZCV values (N as bit 3) under which it holds.
inline constexpr std::array<std::uint16_t, 16> kConditionTable = [] {
    std::array<std::uint16_t, 16> t{};
    for (unsigned cond = 0; cond < 16; ++cond) {
        for (unsigned f = 0; f < 16; ++f) {
            const bool n = f & 8, z = f & 4, c = f & 2, v = f & 1;
            bool r = true;
            switch (cond >> 1) {
                case 0:  // EQ, NE
                    r = z;
                    break;
                case 1:  // CS, CC
                    r = c;
                    break;
                case 2:  // MI, PL
                    r = n;
                    break;
                case 3:  // VS, VC
                    r = v;
                    break;
                case 4:  // HI, LS
                    r = c && !z;
                    break;
                case 5:  // GE, LT
                    r = n == v;
                    break;
                case 6:  // GT, LE
                    r = !z && n == v;
                    break;
                default:  // AL
                    r = true;
            }
            if ((cond & 1) && cond != 15) r = !r;
            if (r) t[cond] = static_cast<std::uint16_t>(t[cond] | (1u << f));
        }
    }
    return t;
}();

// `nzcv`: N as bit 3, Z, C, V as bits 2, 1, 0 (xPSR >> 28).
constexpr bool condition_holds(unsigned cond, unsigned nzcv) {
    return (kConditionTable[cond & 15] >> (nzcv & 15)) & 1;
}

// ITSTATE is IT[7:2] in xPSR bits 15:10 and IT[1:0] in bits 26:25; IT[7:4] is the condition of
// the instruction it applies to, IT[3:0] zero outside an IT block.
inline constexpr std::uint32_t kXpsrIt = 0x0600'FC00u;
constexpr unsigned itstate_of(std::uint32_t xpsr) {
    return (xpsr >> 8 & 0xFC) | (xpsr >> 25 & 3);
}
constexpr std::uint32_t with_itstate(std::uint32_t xpsr, unsigned it) {
    return (xpsr & ~kXpsrIt) | (it & 0xFC) << 8 | (it & 3) << 25;
}
// ITAdvance (A7.3.3): the IT block ends after its last instruction, else the next condition's
// low bit moves into IT[4].
constexpr unsigned it_advance(unsigned it) {
    return (it & 7) == 0 ? 0 : (it & 0xE0) | ((it << 1) & 0x1F);
}
static_assert(it_advance(0x04) == 0x08 && it_advance(0x08) == 0 && it_advance(0x1C) == 0x18);

}  // namespace corvale::sim
