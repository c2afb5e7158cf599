// Thumb-2 decoding of the subset (ARMv7-M A5/A7 encodings).
#include "cpu/thumb_ops.h"

namespace corvale::sim {
namespace {

using Fn = Op::Fn;
using Kind = Op::Kind;
using Shift = Op::Shift;

// Registers 13 and 15 are singled out because many Thumb-2 encodings forbid them, and several use
// 15 in a field to select a different instruction.
constexpr std::uint8_t kSp = 13, kPc = 15;

// Flips the sign bit, then subtracts it, which borrows through the upper bits when it was set. The
// value must have nothing above its low `bits` bits. With bits = 9, 0x1FE ^ 0x100 = 0xFE, and 0xFE
// - 0x100 = 0xFFFFFFFE, which is -2.
std::uint32_t sign_extend(std::uint32_t value, unsigned bits) {
    const std::uint32_t m = 1u << (bits - 1);
    return (value ^ m) - m;
}

// Starts an ALU operation without its second operand. The caller adds it with with_imm or
// with_reg, and the other fields keep Op's defaults.
Op alu(Fn fn, std::uint8_t rd, std::uint8_t rn, bool set_flags) {
    Op op;
    op.kind = Kind::Alu;
    op.fn = fn;
    op.rd = rd;
    op.rn = rn;
    op.set_flags = set_flags;
    return op;
}

// Leaves rm untouched: specialise takes rm == kNone to mean that the second operand is the
// immediate.
Op with_imm(Op op, std::uint32_t imm) {
    op.imm = imm;
    return op;
}

// The default of LSL by 0 is an unshifted register, the shape specialise tests for as plain_reg.
Op with_reg(Op op, std::uint8_t rm, Shift shift = Shift::Lsl, std::uint8_t amount = 0) {
    op.rm = rm;
    op.shift = shift;
    op.amount = amount;
    return op;
}

// rd holds the transferred register for stores too, where it is a source. The offset and indexing
// fields are left for the caller to fill in.
Op memory(bool load, std::uint8_t width, bool sign, std::uint8_t rt, std::uint8_t rn) {
    Op op;
    op.kind = load ? Kind::Load : Kind::Store;
    op.width = width;
    op.sign = sign;
    op.rd = rt;
    op.rn = rn;
    return op;
}

// DecodeImmShift: type and a 5-bit amount as the encodings give them.
void imm_shift(unsigned type, unsigned n, Shift &shift, std::uint8_t &amount) {
    // LSR and ASR by 0 would duplicate LSL #0, so the encoding uses amount 0 for a shift by 32. An
    // amount can therefore be 32, not only 0 to 31.
    switch (type) {
        case 0:
            shift = Shift::Lsl, amount = static_cast<std::uint8_t>(n);
            break;
        case 1:
            shift = Shift::Lsr, amount = static_cast<std::uint8_t>(n ? n : 32);
            break;
        case 2:
            shift = Shift::Asr, amount = static_cast<std::uint8_t>(n ? n : 32);
            break;
        default:
            // ROR #0 is the encoding of RRX, a one-bit rotate through the carry flag, so users of
            // the result must treat it apart from Ror.
            if (n == 0)
                shift = Shift::Rrx, amount = 1;
            else
                shift = Shift::Ror, amount = static_cast<std::uint8_t>(n);
    }
}

// Whether a load may write rt (and rn when written back): not SP or the PC, not both.
bool plain_load_target(const Op &op) {
    // Word loads into the PC do not get this far: decode32 returns them as branches before it
    // calls this. A load into SP is refused here and ends up Invalid.
    if (op.rd == kSp || op.rd == kPc) return false;
    if (op.writeback && op.rn == op.rd) return false;
    return true;
}

// The check for register fields in encodings where both SP and the PC are unpredictable.
bool plain(std::uint8_t r) {
    return r != kSp && r != kPc;
}

// A default Op marks an encoding outside the subset. decode_op still reports its length.
Op invalid() {
    return Op{};
}

// Dispatches on the top five bits. r0, r3, r6 and r8 are the 3-bit fields starting at those bit
// positions; they can only name R0 to R7, so the cases using them need no SP or PC check.
Op decode16(std::uint16_t h, std::uint32_t address) {
    const std::uint8_t r0 = h & 7, r3 = (h >> 3) & 7, r6 = (h >> 6) & 7, r8 = (h >> 8) & 7;
    // The PC reads as the instruction's address plus 4, and literal loads and ADR round it down to
    // a word. At address 0x102 the base is 0x106 & ~3 = 0x104.
    const std::uint32_t pc_aligned = (address + 4) & ~3u;
    switch (h >> 11) {
        case 0b00000:
        case 0b00001:
        case 0b00010: {  // LSLS/LSRS/ASRS #imm (LSLS #0: MOVS)
            // The top five bits, 0 to 2, are already the shift type imm_shift expects, so RRX
            // cannot come out of this case. LSRS with a zero field becomes a shift by 32.
            Shift s;
            std::uint8_t n;
            imm_shift(h >> 11, (h >> 6) & 31, s, n);
            return with_reg(alu(Fn::Mov, r0, Op::kNone, true), r3, s, n);
        }
        case 0b00011: {
            // Bits 8:6 are either a register number or a 3-bit constant, so r6 serves for both.
            const bool sub = (h >> 9) & 1;
            const Op base = alu(sub ? Fn::Sub : Fn::Add, r0, r3, true);
            if ((h >> 10) & 1) return with_imm(base, r6);  // ADDS/SUBS Rd, Rn, #imm3
            return with_reg(base, r6);                     // ADDS/SUBS Rd, Rn, Rm
        }
        // MOVS, CMP, ADDS and SUBS with an 8-bit immediate, where one register is both operand and
        // destination. For CMP rd merely repeats rn: a compare has no result, and the 32-bit
        // compares carry rd = 15 instead.
        case 0b00100:
            return with_imm(alu(Fn::Mov, r8, Op::kNone, true), h & 0xFF);
        case 0b00101:
            return with_imm(alu(Fn::Cmp, r8, r8, true), h & 0xFF);
        case 0b00110:
            return with_imm(alu(Fn::Add, r8, r8, true), h & 0xFF);
        case 0b00111:
            return with_imm(alu(Fn::Sub, r8, r8, true), h & 0xFF);
        case 0b01000: {
            if (((h >> 10) & 1) == 0) {  // data processing, register
                const unsigned opc = (h >> 6) & 15;
                // Indexed by bits 9:6. The four Mov entries are the shifts by a register, which
                // are expressed as a move of a shifted operand.
                static constexpr Fn fns[16] = {Fn::And, Fn::Eor, Fn::Mov, Fn::Mov, Fn::Mov, Fn::Adc,
                                               Fn::Sbc, Fn::Mov, Fn::Tst, Fn::Rsb, Fn::Cmp, Fn::Cmn,
                                               Fn::Orr, Fn::Mul, Fn::Bic, Fn::Mvn};
                // Assumes the two-operand form, with Rdn as first source and destination. The
                // cases below correct the encodings that read their registers differently.
                Op op = alu(fns[opc], r0, r0, true);
                switch (opc) {
                    case 2:  // LSLS/LSRS/ASRS/RORS Rdn, Rm: by a register
                    case 3:
                    case 4:
                    case 7:
                        // Rdn is the value being shifted and Rm gives the amount, so they go to rm
                        // and rs. LSLS R1, R2 (0x4091) gives rd = 1, rm = 1, rs = 2.
                        op = with_reg(op, r0,
                                      opc == 2   ? Shift::Lsl
                                      : opc == 3 ? Shift::Lsr
                                      : opc == 4 ? Shift::Asr
                                                 : Shift::Ror);
                        op.rn = Op::kNone;
                        op.rs = r3;
                        return op;
                    case 9:
                        // The operand to negate is in bits 5:3, not in Rdn, so the assumption made
                        // above is replaced before the zero is attached.
                        op.rn = r3;
                        return with_imm(op, 0);  // RSBS Rd, Rn, #0
                    case 15:
                        op.rn = Op::kNone;
                        return with_reg(op, r3);
                    default:
                        return with_reg(op, r3);
                }
            }
            const unsigned opc = (h >> 8) & 3;
            // The register's top bit is kept apart, in bit 7, and is moved to bit 3. For MOV SP,
            // R0 (0x4685), that gives 8 | 5 = 13.
            const std::uint8_t rdn = static_cast<std::uint8_t>(((h >> 4) & 8) | r0);
            const std::uint8_t rm = (h >> 3) & 15;
            if (opc == 3) {  // BX Rm, BLX Rm
                // The low three bits must be zero. BLX refuses SP as well as the PC, while BX
                // refuses only the PC.
                if ((h & 7) != 0 || rm == kPc || (((h >> 7) & 1) && rm == kSp)) return invalid();
                Op op;
                // BLX Rm and BL share a kind. A set rm is what tells the register form from the
                // immediate one, and specialise relies on that.
                op.kind = (h >> 7) & 1 ? Kind::BranchLink : Kind::BranchExchange;
                op.rm = rm;
                return op;
            }
            // The PC is refused on either side, so MOV PC, LR decodes as Invalid and not as a
            // branch.
            if (rm == kPc || rdn == kPc) return invalid();
            if (opc == 0) return with_reg(alu(Fn::Add, rdn, rdn, false), rm);  // ADD Rdn, Rm
            if (opc == 1) return with_reg(alu(Fn::Cmp, rdn, rdn, true), rm);
            return with_reg(alu(Fn::Mov, rdn, Op::kNone, false), rm);  // MOV Rd, Rm
        }
        case 0b01001: {  // LDR Rt, [PC, #imm8*4]
            // The address is known at decoding, so imm holds it in full and rn is kNone. At
            // address 0x102 with imm8 = 2 it is 0x104 + 8 = 0x10C.
            Op op = memory(true, 4, false, r8, Op::kNone);
            op.literal = true;
            op.imm = pc_aligned + (h & 0xFFu) * 4;
            return op;
        }
        case 0b01010:
        case 0b01011: {  // load/store, register offset
            // Indexed by bits 11:9. The signed loads, LDRSB and LDRSH, sit at 3 and 7, away from
            // their unsigned counterparts.
            static constexpr struct {
                bool load;
                std::uint8_t width;
                bool sign;
            } forms[8] = {{false, 4, false}, {false, 2, false}, {false, 1, false}, {true, 1, true},
                          {true, 4, false},  {true, 2, false},  {true, 1, false},  {true, 2, true}};
            const auto &f = forms[(h >> 9) & 7];
            Op op = memory(f.load, f.width, f.sign, r0, r3);
            op.rm = r6;
            return op;
        }
        case 0b01100:
        case 0b01101:
        case 0b01110:
        case 0b01111: {  // STR/LDR(B) Rt, [Rn, #imm5]
            // Bit 12 selects a byte access, and the offset counts units of the access size: a
            // field of 3 means 12 bytes for a word and 3 for a byte.
            const bool byte = (h >> 12) & 1;
            Op op = memory((h >> 11) & 1, byte ? 1 : 4, false, r0, r3);
            op.imm = ((h >> 6) & 31u) * (byte ? 1 : 4);
            return op;
        }
        case 0b10000:
        case 0b10001: {  // STRH/LDRH Rt, [Rn, #imm5*2]
            Op op = memory((h >> 11) & 1, 2, false, r0, r3);
            op.imm = ((h >> 6) & 31u) * 2;
            return op;
        }
        case 0b10010:
        case 0b10011: {  // STR/LDR Rt, [SP, #imm8*4]
            Op op = memory((h >> 11) & 1, 4, false, r8, kSp);
            op.imm = (h & 0xFFu) * 4;
            return op;
        }
        case 0b10100:
            // ADR: the sum is fixed once the address is known, so it becomes a move of a constant
            // that leaves the flags alone.
            return with_imm(alu(Fn::Mov, r8, Op::kNone, false), pc_aligned + (h & 0xFFu) * 4);
        case 0b10101:
            return with_imm(alu(Fn::Add, r8, kSp, false), (h & 0xFFu) * 4);
        case 0b10110:
        case 0b10111: {                    // miscellaneous
            // The mask leaves bits 11 and 9 free: the first picks CBNZ, the second is the offset's
            // top bit.
            if ((h & 0xF500) == 0xB100) {  // CBZ/CBNZ
                Op op;
                op.kind = Kind::CompareBranch;
                op.rn = r0;
                op.nonzero = (h >> 11) & 1;
                // The offset is not sign-extended, as these branches only go forward. With all six
                // bits set it is 64 + 62 = 126, for a target at address + 130.
                op.imm = address + 4 + ((((h >> 9) & 1u) << 6) | (((h >> 3) & 31u) << 1));
                return op;
            }
            if ((h & 0xFF00) == 0xB200) {  // SXTH, SXTB, UXTH, UXTB
                static constexpr Fn fns[4] = {Fn::Sxth, Fn::Sxtb, Fn::Uxth, Fn::Uxtb};
                return with_reg(alu(fns[(h >> 6) & 3], r0, Op::kNone, false), r3);
            }
            if ((h & 0xFE00) == 0xB400 || (h & 0xFE00) == 0xBC00) {  // PUSH / POP
                const bool pop = (h >> 11) & 1;
                Op op;
                op.kind = pop ? Kind::LoadMultiple : Kind::StoreMultiple;
                op.rn = kSp;
                op.writeback = true;
                op.ascending = pop;
                // Bit 8 adds LR to a PUSH but the PC to a POP, hence the two shift counts. PUSH
                // {R4, LR} (0xB510) gives 0x4010 and POP {R4, PC} (0xBD10) gives 0x8010.
                op.list =
                    static_cast<std::uint16_t>((h & 0xFF) | (((h >> 8) & 1u) << (pop ? 15 : 14)));
                if (op.list == 0) return invalid();
                return op;
            }
            if ((h & 0xFF00) == 0xBA00 && ((h >> 6) & 3) != 2) {  // REV, REV16, REVSH
                Op op;
                op.kind = Kind::Reverse;
                op.rd = r0;
                op.rm = r3;
                // Width and sign together tell the three apart: 4 for REV, 2 for REV16, and 2 with
                // sign for REVSH, which extends the swapped halfword.
                op.width = ((h >> 6) & 3) == 0 ? 4 : 2;
                op.sign = ((h >> 6) & 3) == 3;
                return op;
            }
            if ((h & 0xFF00) == 0xB000) {  // ADD/SUB SP, SP, #imm7*4
                const Fn fn = (h >> 7) & 1 ? Fn::Sub : Fn::Add;
                return with_imm(alu(fn, kSp, kSp, false), (h & 0x7Fu) * 4);
            }
            if (h == 0xBF00) {
                Op op;
                op.kind = Kind::Nop;
                return op;
            }
            // A zero mask field would make this a hint, of which only NOP was accepted above; WFI,
            // WFE and SEV come out Invalid. A first condition of 15 is refused. imm keeps the
            // condition and mask together as encoded.
            if ((h & 0xFF00) == 0xBF00 && (h & 0xF) != 0 && ((h >> 4) & 15) != 15) {
                Op op;
                op.kind = Kind::It;
                op.imm = h & 0xFF;
                return op;
            }
            return invalid();
        }
        case 0b11010:
        case 0b11011: {  // B<cond>
            const unsigned cond = (h >> 8) & 15;
            if (cond >= 14) return invalid();  // UDF, SVC
            Op op;
            op.kind = Kind::Branch;
            op.cond = static_cast<std::uint8_t>(cond);
            // The 8-bit field counts halfwords, so it is 9 bits wide once doubled. For 0xD0FE,
            // 0x1FC extends to -4, which cancels the +4: a branch to itself.
            op.imm = address + 4 + sign_extend((h & 0xFFu) << 1, 9);
            return op;
        }
        // cond is not set here. specialise reads a cond of 14 as an unconditional branch.
        case 0b11100: {  // B
            Op op;
            op.kind = Kind::Branch;
            op.imm = address + 4 + sign_extend((h & 0x7FFu) << 1, 12);
            return op;
        }
        // The 16-bit STMIA and LDMIA (0b11000 and 0b11001) end here as Invalid. Larger values do
        // not arrive, since decode_op sends them to decode32.
        default:
            return invalid();
    }
}

// ThumbExpandImm_C of i:imm3:imm8.
std::uint32_t expand_imm(std::uint32_t imm12, bool &carry_valid, bool &carry) {
    const std::uint32_t imm8 = imm12 & 0xFF;
    // The replicated forms leave the carry flag as it was, and carry_valid = false reports that.
    // As for the patterns, 0x1AB expands to 0x00AB00AB and 0x2AB to 0xAB00AB00.
    carry_valid = false;
    switch (imm12 >> 8) {
        case 0:
            return imm8;
        case 1:
            return imm8 << 16 | imm8;
        case 2:
            return imm8 << 24 | imm8 << 8;
        case 3:
            return imm8 << 24 | imm8 << 16 | imm8 << 8 | imm8;
        default: {
            // imm12 is at least 0x400 here, so the rotation is 8 to 31 and neither shift below
            // reaches 32, which would be undefined. The byte's top bit is implied: 0x47F gives rot
            // = 8, v = 0xFF and r = 0xFF000000, with carry set.
            const unsigned rot = imm12 >> 7;
            const std::uint32_t v = 0x80u | (imm12 & 0x7F);
            const std::uint32_t r = (v >> rot) | (v << (32 - rot));
            carry_valid = true;
            carry = (r >> 31) != 0;
            return r;
        }
    }
}

// The logical/arithmetic operation of the modified-immediate and shifted-register forms, with
// the compare aliases (Rd = PC with S) and MOV/MVN (Rn = PC).
bool dp_fn(unsigned opc, std::uint8_t rd, std::uint8_t rn, bool s, Op &op) {
    // opc is bits 8:5 of the first halfword. Each case either sets fn or returns false, so fn is
    // never read unset.
    Fn fn;
    switch (opc) {
        case 0:
            // Without S, Rd = PC stays And here and the destination check below refuses it. The
            // other three compare aliases work the same way.
            fn = (rd == kPc && s) ? Fn::Tst : Fn::And;
            break;
        case 1:
            fn = Fn::Bic;
            break;
        case 2:
            fn = rn == kPc ? Fn::Mov : Fn::Orr;
            break;
        case 3:
            fn = rn == kPc ? Fn::Mvn : Fn::Orn;
            break;
        case 4:
            fn = (rd == kPc && s) ? Fn::Teq : Fn::Eor;
            break;
        case 8:
            fn = (rd == kPc && s) ? Fn::Cmn : Fn::Add;
            break;
        case 10:
            fn = Fn::Adc;
            break;
        case 11:
            fn = Fn::Sbc;
            break;
        case 13:
            fn = (rd == kPc && s) ? Fn::Cmp : Fn::Sub;
            break;
        case 14:
            fn = Fn::Rsb;
            break;
        default:
            return false;
    }
    const bool compare = fn == Fn::Tst || fn == Fn::Teq || fn == Fn::Cmn || fn == Fn::Cmp;
    const bool move = fn == Fn::Mov || fn == Fn::Mvn;
    // SP: only as ADD/SUB SP, SP, ... and MOV SP, Rm, the forms that are not unpredictable.
    if (!compare && (rd == kPc || (rd == kSp && !((fn == Fn::Add || fn == Fn::Sub) && rn == kSp) &&
                                   fn != Fn::Mov)))
        return false;
    // Only MOV and MVN use Rn = PC, as the mark that there is no first operand.
    if (!move && rn == kPc) return false;
    // Overwrites the whole op, so a caller must add its second operand after this call. On a false
    // return op is untouched.
    op = alu(fn, rd, move ? Op::kNone : rn, s);
    return true;
}

// Floating-point register transfers (ARMv7-M A6.4 and A7.7): VLDR, VSTR, VLDM, VSTM (VPUSH,
// VPOP) and the VMOVs between core and FP registers or between S registers. An FPv4-SP FPU has
// D0-D15 only. Anything else of the coprocessor space is Invalid.
Op decode_fp(std::uint16_t h1, std::uint16_t h2, std::uint32_t address) {
    // Doubles and singles share one numbering by S register, so the rest works in words. The extra
    // D bit is the low bit of a single's number but the high bit of a double's: Vd = 2 with D = 1
    // is S5, and D3 starts at S6.
    const bool dbl = (h2 >> 8) & 1;
    const unsigned vd = (h2 >> 12) & 15, d_bit = (h1 >> 6) & 1;
    const std::uint8_t sd = static_cast<std::uint8_t>(dbl ? 2 * vd : (vd << 1) | d_bit);
    const std::uint8_t rn = h1 & 15, rt = (h2 >> 12) & 15;
    Op op;
    if ((h1 & 0xFF20) == 0xED00) {  // VLDR, VSTR
        // D set on a double would name D16 to D31, which this FPU lacks.
        if (dbl && d_bit) return invalid();
        const bool load = (h1 >> 4) & 1;
        op.kind = load ? Kind::FpLoad : Kind::FpStore;
        op.rs = sd;
        // amount counts words to transfer, here and in the multiple and VMOV forms below.
        op.amount = dbl ? 2 : 1;
        op.imm = (h2 & 0xFFu) * 4;
        op.add = (h1 >> 7) & 1;
        op.rn = rn;
        if (rn == kPc) {
            if (!load) return invalid();
            const std::uint32_t base = (address + 4) & ~3u;
            op.literal = true;
            op.rn = Op::kNone;
            // The offset's direction is already applied here, so imm is the final address,
            // whatever op.add says.
            op.imm = op.add ? base + op.imm : base - op.imm;
        }
        return op;
    }
    if ((h1 & 0xFE00) == 0xEC00 && (h1 & 0x01A0) != 0) {  // VLDM, VSTM: P U W not 0 0 x
        const bool p = (h1 >> 8) & 1, u = (h1 >> 7) & 1, w = (h1 >> 5) & 1;
        const unsigned words = h2 & 0xFF;
        // What remains is increment-after, with or without writeback, and decrement-before with
        // writeback. Doubles need an even word count, and the list may not run past S31: VPUSH
        // {D8-D15} has sd = 16 and words = 16, which just fits.
        if (p == u || (p && !w) || rn == kPc || words == 0 || (dbl && (d_bit || words % 2)) ||
            sd + words > 32)
            return invalid();
        op.kind = (h1 >> 4) & 1 ? Kind::FpLoadMultiple : Kind::FpStoreMultiple;
        op.rs = sd;
        op.amount = static_cast<std::uint8_t>(words);
        op.rn = rn;
        op.ascending = u;
        op.writeback = w;
        return op;
    }
    if ((h1 & 0xFFE0) == 0xEE00 && (h2 & 0x0F7F) == 0x0A10) {  // VMOV Sn <-> Rt
        if (rt == kSp || rt == kPc) return invalid();
        op.kind = (h1 >> 4) & 1 ? Kind::FpToCore : Kind::FpFromCore;
        // The register number is split, with its low bit in bit 7 of the second halfword.
        op.rs = static_cast<std::uint8_t>(((h1 & 15u) << 1) | ((h2 >> 7) & 1));
        op.rd = rt;
        op.amount = 1;
        return op;
    }
    if ((h1 & 0xFFE0) == 0xEC40 && (h2 & 0x0ED0) == 0x0A10) {  // VMOV Rt, Rt2 <-> Dm, Sm Sm+1
        const std::uint8_t rt2 = h1 & 15;
        const unsigned vm = h2 & 15, m = (h2 >> 5) & 1;
        const bool to_core = (h1 >> 4) & 1;
        // Two results may not land in the same core register, but sending one core register to
        // both FP words is accepted.
        if (!plain(rt) || !plain(rt2) || (to_core && rt == rt2) || (dbl && m)) return invalid();
        const unsigned sm = dbl ? 2 * vm : (vm << 1) | m;
        // The pair is Sm and Sm+1, so S31 has no partner. D15 starts at S30 and passes.
        if (sm > 30) return invalid();
        op.kind = to_core ? Kind::FpToCore : Kind::FpFromCore;
        op.rs = static_cast<std::uint8_t>(sm);
        op.rd = rt;
        op.rt2 = rt2;
        op.amount = 2;
        return op;
    }
    if ((h1 & 0xFFBF) == 0xEEB0 && (h2 & 0x0FD0) == 0x0A40) {  // VMOV.F32 Sd, Sm
        op.kind = Kind::FpCopy;
        // For a copy rs is the destination and rm the source.
        op.rs = static_cast<std::uint8_t>((vd << 1) | d_bit);
        op.rm = static_cast<std::uint8_t>(((h2 & 15u) << 1) | ((h2 >> 5) & 1));
        return op;
    }
    return invalid();
}

// Tries each encoding group by mask and value and returns on the first that matches. rn, rd and rt
// are only names for bit positions: some groups below use the same bits for another register or
// part of an immediate.
Op decode32(std::uint16_t h1, std::uint16_t h2, std::uint32_t address) {
    const std::uint8_t rn = h1 & 15;
    const std::uint8_t rd = (h2 >> 8) & 15;
    const std::uint8_t rt = (h2 >> 12) & 15;
    const bool s = (h1 >> 4) & 1;

    if ((h1 & 0xEC00) == 0xEC00) {  // the coprocessor space: CP10 and CP11 are the FPU's
        // Only coprocessors 10 and 11 go on, and only with bit 12 of the first halfword clear.
        if ((h2 & 0x0E00) == 0x0A00 && (h1 & 0x1000) == 0) return decode_fp(h1, h2, address);
        return invalid();
    }
    if ((h1 & 0xFE00) == 0xF800) {  // load/store single
        // Bit 7 selects the 12-bit offset form. For a literal, which has 12 bits either way, the
        // same bit says whether to add or subtract.
        const bool sign = (h1 >> 8) & 1, imm12 = (h1 >> 7) & 1, load = (h1 >> 4) & 1;
        const unsigned sz = (h1 >> 5) & 3;
        // There is no size 3, no signed store and no signed word load, as a word already fills the
        // register.
        if (sz == 3 || (sign && (sz == 2 || !load))) return invalid();
        const std::uint8_t width = static_cast<std::uint8_t>(1u << sz);
        Op op = memory(load, width, sign, rt, rn);
        if (rn == kPc) {  // literal
            if (!load) return invalid();
            op.rn = Op::kNone;
            op.literal = true;
            const std::uint32_t base = (address + 4) & ~3u, off = h2 & 0xFFF;
            op.imm = imm12 ? base + off : base - off;
        } else if (imm12) {
            op.imm = h2 & 0xFFF;
        } else if ((h2 >> 11) & 1) {  // imm8, P U W
            const bool p = (h2 >> 10) & 1, u = (h2 >> 9) & 1, w = (h2 >> 8) & 1;
            if ((p && u && !w) || (!p && !w)) return invalid();  // LDRT/STRT, undefined
            // LDR R0, [R1], #4 (0xF851 0x0B04) has P = 0, U = 1, W = 1: the access uses R1 as it
            // is, then R1 grows by 4.
            op.imm = h2 & 0xFF;
            op.pre = p;
            op.add = u;
            op.writeback = w;
        } else if (((h2 >> 6) & 0x3F) == 0) {  // register, LSL #imm2
            const std::uint8_t rm = h2 & 15;
            if (rm == kSp || rm == kPc) return invalid();
            op.rm = rm;
            // The index register is scaled by 1, 2, 4 or 8 through a left shift of 0 to 3.
            op.amount = (h2 >> 4) & 3;
        } else {
            return invalid();
        }
        if (load && rt == kPc && width == 1 && !sign && !op.writeback) {  // PLD: a hint
            Op nop;
            nop.kind = Kind::Nop;
            return nop;
        }
        // A word load into the PC (LDR PC, [SP], #4 returns) is a branch.
        if (load && rt == kPc && width == 4 && !(op.writeback && op.rn == kPc)) return op;
        if (load && !plain_load_target(op)) return invalid();
        // A store that writes back its base may not store that base, as the value stored would be
        // unpredictable.
        if (!load && (rt == kPc || (op.writeback && op.rn == rt))) return invalid();
        return op;
    }
    if ((h1 & 0xFFF0) == 0xE8D0 && (h2 & 0xFFE0) == 0xF000) {  // TBB, TBH
        const std::uint8_t rm = h2 & 15;
        // Rn may be the PC, for a table placed right after the instruction, so only SP is refused
        // for it.
        if (rn == kSp || !plain(rm)) return invalid();
        Op op;
        op.kind = Kind::TableBranch;
        op.rn = rn;
        op.rm = rm;
        // Table entries are bytes for TBB and halfwords for TBH.
        op.width = (h2 >> 4) & 1 ? 2 : 1;
        op.imm = address + 4;  // the PC as a base, and the origin of the offsets
        return op;
    }
    // Either P or W must be set. With both clear this space belongs to the exclusive accesses and
    // table branches.
    if ((h1 & 0xFE40) == 0xE840 && ((h1 >> 8) & 1 || (h1 >> 5) & 1)) {  // LDRD/STRD imm
        const bool p = (h1 >> 8) & 1, u = (h1 >> 7) & 1, w = (h1 >> 5) & 1, load = (h1 >> 4) & 1;
        const std::uint8_t rt2 = (h2 >> 8) & 15;
        Op op = memory(load, 8, false, rt, rn);
        op.rt2 = rt2;
        op.imm = (h2 & 0xFFu) * 4;
        op.pre = p;
        op.add = u;
        op.writeback = w;
        if (!plain(rt) || !plain(rt2) || (load && rt == rt2)) return invalid();
        // With writeback, the base may not also be a transferred register, or its final value
        // would be ambiguous. The PC cannot be written back either, so the literal form below
        // never has w set.
        if (w && (rn == rt || rn == rt2 || rn == kPc)) return invalid();
        if (rn == kPc) {
            if (!load) return invalid();
            const std::uint32_t base = (address + 4) & ~3u;
            op.rn = Op::kNone;
            op.literal = true;
            op.imm = u ? base + op.imm : base - op.imm;
        }
        return op;
    }
    if ((h1 & 0xFE50) == 0xE810 || (h1 & 0xFE50) == 0xE800) {  // LDM/STM IA, DB
        const unsigned opc = (h1 >> 7) & 3;
        // 1 is increment-after and 2 is decrement-before; the other two values are not load or
        // store multiples.
        if (opc != 1 && opc != 2) return invalid();
        Op op;
        const bool load = (h1 >> 4) & 1;
        op.kind = load ? Kind::LoadMultiple : Kind::StoreMultiple;
        op.rn = rn;
        op.ascending = opc == 1;
        op.writeback = (h1 >> 5) & 1;
        op.list = h2;
        // SP may not be in the list, a store may not include the PC, a load may not name both LR
        // and the PC, and at least two registers are needed.
        if (rn == kPc || (h2 & (1u << kSp)) || (!load && (h2 & (1u << kPc))) ||
            (load && (h2 & 0xC000) == 0xC000) || __builtin_popcount(h2) < 2)
            return invalid();
        if (rn == kSp && !op.writeback) return invalid();
        if (op.writeback && (h2 & (1u << rn))) return invalid();
        if (rn != kSp && (h2 & (1u << kPc))) return invalid();  // only POP returns
        return op;
    }
    // Bit 15 of the second halfword separates this group from the branches, which share the
    // leading 11110. Bit 10 of the first is left out of the mask because it is the immediate's top
    // bit.
    if ((h1 & 0xFA00) == 0xF000 && !(h2 & 0x8000)) {  // data processing, modified immediate
        const std::uint32_t imm12 =
            (((h1 >> 10) & 1u) << 11) | (((h2 >> 12) & 7u) << 8) | (h2 & 0xFF);
        Op op;
        if (!dp_fn((h1 >> 5) & 15, rd, rn, s, op)) return invalid();
        // Must follow dp_fn, which replaces op as a whole and would wipe the immediate and its
        // carry.
        op.imm = expand_imm(imm12, op.imm_carry_valid, op.imm_carry);
        return op;
    }
    if ((h1 & 0xFA00) == 0xF200 && !(h2 & 0x8000)) {  // plain binary immediate
        // The same scattered bits as above, but taken as a plain number from 0 to 4095 with no
        // expansion.
        const std::uint32_t i3i8 =
            (((h1 >> 10) & 1u) << 11) | (((h2 >> 12) & 7u) << 8) | (h2 & 0xFF);
        const unsigned opc = (h1 >> 4) & 31;
        if (rd == kPc || (rd == kSp && !((opc == 0 || opc == 0b01010) && rn == kSp)))
            return invalid();
        switch (opc) {
            case 0b00000:  // ADDW (ADR when Rn is PC)
                if (rn == kPc)
                    return with_imm(alu(Fn::Mov, rd, Op::kNone, false),
                                    ((address + 4) & ~3u) + i3i8);
                return with_imm(alu(Fn::Add, rd, rn, false), i3i8);
            case 0b01010:  // SUBW (ADR, minus)
                if (rn == kPc)
                    return with_imm(alu(Fn::Mov, rd, Op::kNone, false),
                                    ((address + 4) & ~3u) - i3i8);
                return with_imm(alu(Fn::Sub, rd, rn, false), i3i8);
            // MOVW: the Rn field is the top four bits of a 16-bit constant. For 0x1234 it holds 1
            // and the other fields give 0x234.
            case 0b00100:
                return with_imm(alu(Fn::Mov, rd, Op::kNone, false),
                                (std::uint32_t{rn} << 12) | i3i8);
            case 0b01100:
                // MOVT reads its destination as well, since the low half is kept, so rn is rd.
                return with_imm(alu(Fn::Movt, rd, rd, false), (std::uint32_t{rn} << 12) | i3i8);
            case 0b11100:    // UBFX
            case 0b10100: {  // SBFX
                // The lowest bit's number is split over two fields, and the width is stored less
                // one: a field of 7 extracts 8 bits. A bit field that would run past bit 31 is
                // refused.
                const unsigned lsb = (((h2 >> 12) & 7u) << 2) | ((h2 >> 6) & 3u);
                const unsigned width = (h2 & 31u) + 1;
                if (!plain(rd) || !plain(rn) || lsb + width > 32 || (h2 & 0x20)) return invalid();
                Op op;
                op.kind = Kind::BitField;
                op.rd = rd;
                op.rn = rn;
                // For a BitField, amount is the lowest bit and imm the width.
                op.amount = static_cast<std::uint8_t>(lsb);
                op.imm = width;
                op.sign = opc == 0b10100;
                return op;
            }
            default:
                return invalid();
        }
    }
    if ((h1 & 0xFE00) == 0xEA00) {  // data processing, shifted register
        const std::uint8_t rm = h2 & 15;
        if (rm == kPc || rm == kSp) return invalid();
        Op op;
        if (!dp_fn((h1 >> 5) & 15, rd, rn, s, op)) return invalid();
        Shift sh;
        std::uint8_t n;
        // The 5-bit amount is split into bits 14:12 and 7:6. Zero keeps its special meanings, so
        // ROR with both parts zero becomes RRX.
        imm_shift((h2 >> 4) & 3, (((h2 >> 12) & 7u) << 2) | ((h2 >> 6) & 3u), sh, n);
        return with_reg(op, rm, sh, n);
    }
    if ((h1 & 0xFF80) == 0xFA00 && (h2 & 0xF0F0) == 0xF000) {  // LSL/LSR/ASR/ROR Rd, Rn, Rm
        const std::uint8_t rm = h2 & 15;
        if (!plain(rd) || !plain(rn) || !plain(rm)) return invalid();
        static constexpr Shift shifts[4] = {Shift::Lsl, Shift::Lsr, Shift::Asr, Shift::Ror};
        // The encoding's Rn is the value shifted and its Rm the amount, so Rn goes into op.rm and
        // Rm into op.rs, as for the 16-bit shifts.
        Op op = with_reg(alu(Fn::Mov, rd, Op::kNone, s), rn, shifts[(h1 >> 5) & 3]);
        op.rs = rm;
        return op;
    }
    if ((h1 & 0xFF8F) == 0xFA0F && (h2 & 0xF0C0) == 0xF080) {  // SXTH UXTH SXTB UXTB .W, ROR
        const unsigned opc = (h1 >> 4) & 7;
        const std::uint8_t rm = h2 & 15;
        if (!plain(rd) || !plain(rm)) return invalid();
        Fn fn;
        switch (opc) {
            case 0:
                fn = Fn::Sxth;
                break;
            case 1:
                fn = Fn::Uxth;
                break;
            case 4:
                fn = Fn::Sxtb;
                break;
            case 5:
                fn = Fn::Uxtb;
                break;
            default:
                return invalid();
        }
        const std::uint8_t rot = static_cast<std::uint8_t>(((h2 >> 4) & 3u) * 8);
        // The shift is Ror even when the rotation is 0, so specialise does not see a plain
        // register and leaves these as General.
        return with_reg(alu(fn, rd, Op::kNone, false), rm, Shift::Ror, rot);
    }
    if (((h1 & 0xFFF0) == 0xFBB0 || (h1 & 0xFFF0) == 0xFB90) && (h2 & 0xF0F0) == 0xF0F0) {
        const std::uint8_t rm = h2 & 15;  // UDIV, SDIV
        if (!plain(rd) || !plain(rn) || !plain(rm)) return invalid();
        Op op;
        op.kind = Kind::Divide;
        op.rd = rd;
        op.rn = rn;
        op.rm = rm;
        op.sign = (h1 & 0xFFF0) == 0xFB90;
        return op;
    }
    if ((h1 & 0xFF90) == 0xFB80 && (h2 & 0x00F0) == 0) {  // SMULL UMULL SMLAL UMLAL
        const std::uint8_t rm = h2 & 15, lo = (h2 >> 12) & 15, hi = (h2 >> 8) & 15;
        if (!plain(lo) || !plain(hi) || !plain(rn) || !plain(rm) || lo == hi) return invalid();
        Op op;
        op.kind = Kind::MultiplyLong;
        // The low result goes to rd and the high one to rt2; they must differ. add means
        // accumulate here, not the direction of an offset.
        op.rd = lo;
        op.rt2 = hi;
        op.rn = rn;
        op.rm = rm;
        op.sign = ((h1 >> 5) & 1) == 0;
        op.add = (h1 >> 6) & 1;
        return op;
    }
    // The encoding repeats the source register in both halfwords, and unequal copies do not match.
    if ((h1 & 0xFFF0) == 0xFAB0 && (h2 & 0xF0F0) == 0xF080 && (h2 & 15) == (h1 & 15)) {  // CLZ
        if (!plain(rd) || !plain(rn)) return invalid();
        Op op;
        op.kind = Kind::CountZeros;
        op.rd = rd;
        op.rm = rn;
        return op;
    }
    // A top field of 15 is not an accumulator but marks MUL, which is matched further down. rt2
    // carries the accumulator, and sign means subtract the product (MLS).
    if ((h1 & 0xFFF0) == 0xFB00 && (h2 & 0x00E0) == 0 && (h2 >> 12) != 15) {  // MLA, MLS
        const std::uint8_t rm = h2 & 15, ra = (h2 >> 12) & 15;
        if (!plain(rd) || !plain(rn) || !plain(rm) || !plain(ra)) return invalid();
        Op op;
        op.kind = Kind::MultiplyAdd;
        op.rd = rd;
        op.rn = rn;
        op.rm = rm;
        op.rt2 = ra;
        op.sign = (h2 >> 4) & 1;
        return op;
    }
    // These two work as a pair in byte-parallel code: UADD8 sets the four GE flags and SEL picks
    // each byte by them.
    if (((h1 & 0xFFF0) == 0xFA80 && (h2 & 0xF0F0) == 0xF040) ||  // UADD8
        ((h1 & 0xFFF0) == 0xFAA0 && (h2 & 0xF0F0) == 0xF080)) {  // SEL
        const std::uint8_t rm = h2 & 15;
        if (!plain(rd) || !plain(rn) || !plain(rm)) return invalid();
        Op op;
        op.kind = (h1 & 0xFFF0) == 0xFA80 ? Kind::AddBytes : Kind::Select;
        op.rd = rd;
        op.rn = rn;
        op.rm = rm;
        return op;
    }
    if ((h1 & 0xFFF0) == 0xFB00 && (h2 & 0xF0F0) == 0xF000) {  // MUL Rd, Rn, Rm
        const std::uint8_t rm = h2 & 15;
        if (!plain(rd) || !plain(rn) || !plain(rm)) return invalid();
        // The 32-bit MUL never sets flags, unlike the 16-bit MULS.
        return with_reg(alu(Fn::Mul, rd, rn, false), rm);
    }
    if ((h1 & 0xF800) == 0xF000 && (h2 & 0x8000)) {  // branches
        const std::uint32_t sbit = (h1 >> 10) & 1, j1 = (h2 >> 13) & 1, j2 = (h2 >> 11) & 1;
        // Keeps bits 14 and 12 of the second halfword: 0 is the conditional branch, 1 the plain
        // one and 5 the one with link.
        const unsigned kind = (h2 >> 12) & 5;
        if (kind == 0) {  // B<cond>.W
            const unsigned cond = (h1 >> 6) & 15;
            // Conditions 14 and 15 mark the system instructions, so MSR, the barriers and the wide
            // hints become Invalid here.
            if (cond >= 14) return invalid();
            // J1 and J2 are used as they are, with J2 the higher one, unlike in B.W and BL below.
            const std::uint32_t off = (sbit << 20) | (j2 << 19) | (j1 << 18) |
                                      ((h1 & 0x3Fu) << 12) | ((h2 & 0x7FFu) << 1);
            Op op;
            op.kind = Kind::Branch;
            op.cond = static_cast<std::uint8_t>(cond);
            op.imm = address + 4 + sign_extend(off, 21);
            return op;
        }
        if (kind == 1 || kind == 5) {  // B.W, BL
            // J1 and J2 are stored combined with the sign and must be undone first. In 0xF7FF
            // 0xFFFE all three are 1, so i1 = i2 = 1 and off = 0x1FFFFFC, which extends to -4: a
            // branch to itself.
            const std::uint32_t i1 = !(j1 ^ sbit), i2 = !(j2 ^ sbit);
            const std::uint32_t off = (sbit << 24) | (i1 << 23) | (i2 << 22) |
                                      ((h1 & 0x3FFu) << 12) | ((h2 & 0x7FFu) << 1);
            Op op;
            op.kind = kind == 5 ? Kind::BranchLink : Kind::Branch;
            op.imm = address + 4 + sign_extend(off, 25);
            return op;
        }
        return invalid();
    }
    return invalid();
}

}  // namespace

// Decodes one instruction and returns its length in bytes, 2 or 4, whether or not it is in the
// subset; an unsupported one leaves op Invalid. The first two bytes are read unconditionally, so
// at least two must be readable.
unsigned decode_op(const std::uint8_t *code, std::uint32_t available, std::uint32_t address,
                   Op &op) {
    const std::uint16_t h1 = static_cast<std::uint16_t>(code[0] | (code[1] << 8));
    // Top five bits of 0b11101 and above announce a second halfword.
    if ((h1 >> 11) < 0b11101) {
        op = decode16(h1, address);
        // The decoder does not know about IT blocks. Most 16-bit ALU encodings set flags only
        // outside one, yet set_flags is given as if outside; narrow lets a user of op tell these
        // encodings apart.
        op.narrow = true;
        return 2;
    }
    // The second halfword lies beyond the available bytes: it is not read, and the result is
    // Invalid with the full length.
    if (available < 4) {
        op = Op{};
        return 4;
    }
    const std::uint16_t h2 = static_cast<std::uint16_t>(code[2] | (code[3] << 8));
    op = decode32(h1, h2, address);
    return 4;
}

// Picks a narrower FastOp code for common shapes of op. f starts as General, and a path that
// breaks out without setting a code leaves it so.
FastOp specialise(const Op &op, const std::uint8_t *flash, std::uint32_t flash_base,
                  std::uint32_t flash_size) {
    using Code = FastOp::Code;
    FastOp f;
    f.rd = op.rd;
    f.rn = op.rn;
    f.rm = op.rm;
    const bool plain_reg =
        op.rm != Op::kNone && op.rs == Op::kNone && op.shift == Shift::Lsl && op.amount == 0;
    const bool imm_operand = op.rm == Op::kNone;
    switch (op.kind) {
        case Kind::Nop:
            f.code = Code::Nop;
            break;
        case Kind::Branch:
            f.code = op.cond == 14 ? Code::B : Code::Bcc;
            f.aux = op.cond;
            f.imm = op.imm;
            break;
        case Kind::CompareBranch:
            f.code = op.nonzero ? Code::Cbnz : Code::Cbz;
            f.imm = op.imm;
            break;
        case Kind::BranchExchange:
            f.code = Code::Bx;
            break;
        case Kind::BranchLink:
            if (op.rm == Op::kNone) {  // BL (BLX Rm is General)
                f.code = Code::Bl;
                f.imm = op.imm;
            }
            break;
        case Kind::Load:
        case Kind::Store: {
            // LDRD, STRD and loads into the PC stay General.
            if (op.width == 8 || op.rd == 15) break;
            const bool load = op.kind == Kind::Load;
            if (op.literal) {
                // Unsigned, so a literal below flash_base wraps to a huge offset and fails the
                // range check. Comparing the width with what is left after off avoids an
                // overflowing sum.
                const std::uint32_t off = op.imm - flash_base;
                if (!load || op.sign || off >= flash_size || op.width > flash_size - off) break;
                std::uint32_t value = 0;
                // Builds the little-endian value from flash now, making the load a constant.
                // Signed literals were turned away because nothing here extends the sign. A later
                // change to those flash bytes would not reach this FastOp.
                for (unsigned i = 0; i < op.width; ++i)
                    value |= std::uint32_t{flash[off + i]} << (8 * i);
                f.code = Code::Const;
                f.imm = value;
                break;
            }
            // Register offsets stay General, as does the combination of neither pre-indexing nor
            // writeback.
            if (op.rm != Op::kNone || (!op.pre && !op.writeback)) break;
            f.mode = !op.writeback ? FastOp::Mode::Offset
                     : op.pre      ? FastOp::Mode::PreIndex
                                   : FastOp::Mode::PostIndex;
            f.code = load ? (op.sign ? Code::Ldrs : Code::Ldr) : Code::Str;
            f.aux = op.width;
            // The direction is folded into the offset, so a single addition serves both: minus 4
            // becomes 0xFFFFFFFC.
            f.imm = op.add ? op.imm : 0u - op.imm;
            break;
        }
        case Kind::Alu: {
            const bool flags = op.set_flags;
            if (op.fn == Fn::Cmp && (imm_operand || plain_reg)) {
                f.code = imm_operand ? Code::CmpImm : Code::CmpReg;
                f.imm = op.imm;
                break;
            }
            // Register moves: an unshifted one without flags is MovReg, and a flag-setting one
            // with a constant shift, LSL #0 included, is MovsShift. A shifted move without flags
            // stays General.
            if (op.fn == Fn::Mov && !imm_operand && op.rs == Op::kNone && op.shift != Shift::Rrx) {
                if (!flags && plain_reg) {
                    f.code = Code::MovReg;
                } else if (flags) {
                    f.code = Code::MovsShift;
                    f.aux = static_cast<std::uint8_t>(op.shift);
                    f.imm = op.amount;
                }
                break;
            }
            if (flags && (imm_operand || plain_reg)) {
                switch (op.fn) {
                    case Fn::And:
                    case Fn::Eor:
                    case Fn::Orr:
                    case Fn::Orn:
                    case Fn::Bic:
                    case Fn::Mov:
                    case Fn::Mvn:
                    case Fn::Tst:
                    case Fn::Teq:
                        // Only logical operations take their carry from the immediate: 2 for carry
                        // set, 1 for carry clear. Otherwise the field keeps its default, so an
                        // unchanged carry stays distinct from both.
                        if (imm_operand && op.imm_carry_valid) f.carry = op.imm_carry ? 2 : 1;
                        break;
                    case Fn::Add:
                    case Fn::Adc:
                    case Fn::Sub:
                    case Fn::Sbc:
                    case Fn::Rsb:
                    case Fn::Cmn:
                    case Fn::Mul:
                        break;
                    default:
                        return f;  // General
                }
                f.code = imm_operand ? Code::AluImmS : Code::AluRegS;
                f.aux = static_cast<std::uint8_t>(op.fn);
                f.imm = op.imm;
                break;
            }
            // ADC and SBC also read the carry flag and MOVT keeps half of its destination, so
            // without flags these stay General.
            if (flags || op.fn == Fn::Adc || op.fn == Fn::Sbc || op.fn == Fn::Movt) break;
            if (op.fn == Fn::Tst || op.fn == Fn::Teq || op.fn == Fn::Cmn) break;
            if (imm_operand && (op.fn == Fn::Mov || op.fn == Fn::Mvn)) {
                f.code = Code::Const;
                // MVN is inverted here, so Const serves both: MVN R0, #0 becomes 0xFFFFFFFF. ADR
                // and MOVW, decoded as moves of an immediate, take this path too.
                f.imm = op.fn == Fn::Mov ? op.imm : ~op.imm;
                break;
            }
            if (imm_operand || plain_reg) {
                f.code = imm_operand ? Code::AluImm : Code::AluReg;
                f.aux = static_cast<std::uint8_t>(op.fn);
                f.imm = op.imm;
            } else if (op.rs == Op::kNone && op.shift != Shift::Rrx && op.rn != Op::kNone &&
                       op.fn != Fn::Mul) {
                // Two-operand forms with a constant shift. Shifts by a register, RRX and
                // operations without a first operand stay General.
                f.code = Code::AluShift;
                f.aux = static_cast<std::uint8_t>(op.fn);
                f.shift = static_cast<std::uint8_t>(op.shift);
                f.amount = op.amount;
            }
            break;
        }
        // Table branches, load and store multiple, IT, FP transfers, divides, long multiplies and
        // other kinds without a case keep the General code.
        default:
            break;
    }
    return f;
}

}  // namespace corvale::sim
