#include "difference_forms.h"

#include <iterator>

namespace corvale::sim::test {
namespace {

// 11101110 1 D 1 1 1 op 1 U | Vd 1010 sx 1 i 0 imm4, fbits = size - imm4:i.
void vcvt_fixed(Gen &g) {
    const bool to_fixed = g.rng.chance(50), u = g.rng.chance(50), sx = g.rng.chance(70);
    const unsigned size = sx ? 32 : 16;
    const unsigned fbits = sx ? 1 + g.rng.below(32) : g.rng.below(17);
    const unsigned v = size - fbits, sd = g.rng.below(32);
    g.a.t32(static_cast<std::uint16_t>(0xEEBA | (sd & 1) << 6 | to_fixed << 2 | u),
            static_cast<std::uint16_t>((sd >> 1) << 12 | 0x0A40 | sx << 7 | (v & 1) << 5 | v >> 1));
}

// r7 moved off alignment for one transfer and back; the registers as the aligned forms take them.
void unaligned_transfer(Gen &g) {
    const unsigned off = 1 + g.rng.below(3);
    g.a.addw(false, 7, 7, off);
    const bool load = g.rng.chance(50), dbl = g.rng.chance(50);
    switch (g.rng.below(4)) {
        case 0: {
            const unsigned rt = load ? g.d() : g.s_not7();
            unsigned rt2 = load ? g.d() : g.s_not7();
            while (load && rt2 == rt) rt2 = g.d();
            g.a.ldrd_strd(load, rt, rt2, 7, g.rng.below(16), true, g.rng.chance(50), false);
            break;
        }
        case 1:
            g.a.ldm_stm32(load, g.rng.chance(50), false, 7,
                          g.reg_list({0, 1, 2, 3, 4, 5, 8, 10, 11, 12}, 2, 6));
            break;
        case 2: {  // VLDR/VSTR: 11101101 UD0L Rn | Vd 101 sz imm8
            const unsigned reg = dbl ? g.rng.below(16) : g.rng.below(32);
            const unsigned vd = dbl ? reg : reg >> 1, dbit = dbl ? 0 : reg & 1;
            g.a.t32(
                static_cast<std::uint16_t>(0xED80 | dbit << 6 | load << 4 | 7),
                static_cast<std::uint16_t>(vd << 12 | (dbl ? 0x0B00 : 0x0A00) | g.rng.below(64)));
            break;
        }
        default: {  // VLDM/VSTM IA: 1110110 0 1 D 0 L Rn | Vd 101 sz imm8
            const unsigned n = 1 + g.rng.below(4);
            const unsigned first = dbl ? g.rng.below(16 - n + 1) : g.rng.below(32 - n + 1);
            const unsigned vd = dbl ? first : first >> 1, dbit = dbl ? 0 : first & 1;
            g.a.t32(
                static_cast<std::uint16_t>(0xEC80 | dbit << 6 | load << 4 | 7),
                static_cast<std::uint16_t>(vd << 12 | (dbl ? 0x0B00 : 0x0A00) | (dbl ? 2 * n : n)));
        }
    }
    g.a.addw(true, 7, 7, off);
}

// A divisor register set to 0, then a divide by it as the one instruction of an IT block.
void divide_by_zero_in_it(Gen &g) {
    const unsigned rz = g.d();
    g.a.movw(rz, 0);
    g.a.it(static_cast<Cond>(g.rng.below(14)), 1, 0);
    g.a.div(g.rng.chance(50), g.d(), g.s(), rz);
}

// UDF #imm8 (1101 1110 imm8) or UDF.W #imm16 (11110111 1111 imm4 | 1010 imm12).
void undefined(Gen &g) {
    const unsigned imm = g.rng.below(65536);
    if (g.rng.chance(50)) return g.a.t16(static_cast<std::uint16_t>(0xDE00 | (imm & 0xFF)));
    g.a.t32(static_cast<std::uint16_t>(0xF7F0 | imm >> 12),
            static_cast<std::uint16_t>(0xA000 | (imm & 0xFFF)));
}

// MSR PSP, Rn (11110011100 0 Rn | 1000 1000 SYSm) and MRS Rd, PSP (11110011111 0 1111 | 1000 Rd
// SYSm), SYSm 9; thread mode runs on the main stack, so PSP is free.
void psp_round_trip(Gen &g) {
    g.a.t32(static_cast<std::uint16_t>(0xF380 | g.s()), 0x8809);
    g.a.t32(0xF3EF, static_cast<std::uint16_t>(0x8009 | g.d() << 8));
}

// SP saved in a low register, MOV SP, Rm (0100 0110 1 Rm 101), MOV Rd, SP (0100 0110 0 1101 Rd),
// SP restored: nothing touches memory while SP holds the random value.
void sp_round_trip(Gen &g) {
    const auto low = [&g] { return g.rng.pick<unsigned>({0, 1, 2, 3, 4, 5}); };
    const unsigned saved = low();
    unsigned rm = g.s(), rd = low();
    while (rm == saved) rm = g.s();
    while (rd == saved) rd = low();
    g.a.t16(static_cast<std::uint16_t>(0x4668 | saved));
    g.a.t16(static_cast<std::uint16_t>(0x4685 | rm << 3));
    g.a.t16(static_cast<std::uint16_t>(0x4668 | rd));
    g.a.t16(static_cast<std::uint16_t>(0x4685 | saved << 3));
}

// The F32 data-processing forms (A7.7.219 onwards; sz = 0): Sd = Vd:D, Sn = Vn:N, Sm = Vm:M.
struct FpOp {
    std::uint16_t h1, h2;  // the fixed bits: 11101110 ... | .... 1010 ....
    bool sn;               // three registers, else Sd and Sm
};
constexpr FpOp kFpOps[] = {
    {0xEE00, 0x0A00, true},   // VMLA
    {0xEE00, 0x0A40, true},   // VMLS
    {0xEE10, 0x0A00, true},   // VNMLS
    {0xEE10, 0x0A40, true},   // VNMLA
    {0xEE20, 0x0A00, true},   // VMUL
    {0xEE20, 0x0A40, true},   // VNMUL
    {0xEE30, 0x0A00, true},   // VADD
    {0xEE30, 0x0A40, true},   // VSUB
    {0xEE80, 0x0A00, true},   // VDIV
    {0xEEA0, 0x0A00, true},   // VFMA
    {0xEEA0, 0x0A40, true},   // VFMS
    {0xEE90, 0x0A00, true},   // VFNMS
    {0xEE90, 0x0A40, true},   // VFNMA
    {0xEEB0, 0x0AC0, false},  // VABS
    {0xEEB1, 0x0A40, false},  // VNEG
    {0xEEB1, 0x0AC0, false},  // VSQRT
    {0xEEB4, 0x0A40, false},  // VCMP
    {0xEEB4, 0x0AC0, false},  // VCMPE
    {0xEEB8, 0x0A40, false},  // VCVT.F32.U32
    {0xEEB8, 0x0AC0, false},  // VCVT.F32.S32
    {0xEEBC, 0x0A40, false},  // VCVTR.U32.F32 (FPSCR's rounding)
    {0xEEBC, 0x0AC0, false},  // VCVT.U32.F32 (toward zero)
    {0xEEBD, 0x0A40, false},  // VCVTR.S32.F32
    {0xEEBD, 0x0AC0, false},  // VCVT.S32.F32
};

void fp_arithmetic(Gen &g) {
    if (g.rng.chance(8)) return g.a.t32(0xEEF1, 0xFA10);  // VMRS APSR_nzcv, FPSCR
    if (g.rng.chance(8)) {  // VCMP{E} Sd, #0.0: 11101110 1D11 0101 | Vd 1010 E100 0000
        const unsigned sd = g.rng.below(32);
        return g.a.t32(static_cast<std::uint16_t>(0xEEB5 | (sd & 1) << 6),
                       static_cast<std::uint16_t>((sd >> 1) << 12 | 0x0A40 | g.rng.below(2) << 7));
    }
    const FpOp &op = kFpOps[g.rng.below(std::size(kFpOps))];
    const unsigned sd = g.rng.below(32), sn = op.sn ? g.rng.below(32) : 0, sm = g.rng.below(32);
    g.a.t32(static_cast<std::uint16_t>(op.h1 | (sd & 1) << 6 | sn >> 1),
            static_cast<std::uint16_t>(op.h2 | (sd >> 1) << 12 | (sn & 1) << 7 | (sm & 1) << 5 |
                                       sm >> 1));
}

const Form kFixedPointVcvt[] = {
    {"VCVT F32 <-> fixed point", 12, kSingle, vcvt_fixed},
};
const Form kUnalignedTransfers[] = {
    {"LDRD/STRD, LDM/STM, VLDR/VSTR, VLDM/VSTM at an unaligned base", 3, 0, unaligned_transfer},
};
const Form kFpArithmetic[] = {
    {"F32 arithmetic, compares and integer conversions", 40, kSingle, fp_arithmetic},
};
const Form kUndefined[] = {
    {"UDF", 1, 0, undefined},
};
const Form kStackPointerRoundTrips[] = {
    {"MSR PSP, Rn; MRS Rd, PSP", 3, 0, psp_round_trip},
    {"MOV SP, Rm; MOV Rd, SP", 3, 0, sp_round_trip},
};
const Form kDivideByZeroInIt[] = {
    {"UDIV/SDIV by zero in an IT block", 3, 0, divide_by_zero_in_it},
};

}  // namespace

std::span<const Form> fp_arithmetic_forms() {
    return kFpArithmetic;
}
std::span<const Form> undefined_instruction_forms() {
    return kUndefined;
}
std::span<const Form> stack_pointer_round_trip_forms() {
    return kStackPointerRoundTrips;
}
std::span<const Form> divide_by_zero_in_it_forms() {
    return kDivideByZeroInIt;
}
std::span<const Form> fixed_point_vcvt_forms() {
    return kFixedPointVcvt;
}
std::span<const Form> unaligned_transfer_forms() {
    return kUnalignedTransfers;
}

}  // namespace corvale::sim::test
