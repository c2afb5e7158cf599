// A small Thumb-2 assembler for the hot-code tests: the instruction forms the board runs itself
// (cpu/thumb_ops.h), each encoded as the ARMv7-M Architecture Reference Manual gives it
// (section A7.7; field layout in the comment of each emitter, first halfword | second), plus
// labels for forward branches, calls and a literal pool.
#pragma once

#include <climits>
#include <cstdint>
#include <vector>

namespace corvale::sim::test {

enum Cond : unsigned { EQ, NE, CS, CC, MI, PL, VS, VC, HI, LS, GE, LT, GT, LE, AL };

// The shift type field of the register forms (DecodeImmShift; ROR #0 is RRX).
enum Shift : unsigned { LSL, LSR, ASR, ROR };

// Data processing opcodes of the 32-bit modified-immediate and shifted-register forms
// (A5.3.1, A5.3.11). TST, TEQ, CMN and CMP are AND, EOR, ADD and SUB with Rd = PC and S;
// MOV and MVN are ORR and ORN with Rn = PC.
enum DpOp : unsigned {
    AND = 0,
    BIC = 1,
    ORR = 2,
    ORN = 3,
    EOR = 4,
    ADD = 8,
    ADC = 10,
    SBC = 11,
    SUB = 13,
    RSB = 14
};

inline constexpr unsigned kSp = 13, kLr = 14, kPc = 15;

class ThumbAsm {
  public:
    using Label = std::size_t;

    explicit ThumbAsm(std::uint32_t origin) : origin_(origin) {}

    std::uint32_t here() const { return origin_ + 2 * static_cast<std::uint32_t>(code_.size()); }
    Label label();
    void bind(Label label);
    // A label bound to an address outside this code (even: a branch target), say a routine of
    // the image the code is placed in.
    Label label_at(std::uint32_t address);
    void align4();  // a NOP (BF00) if here() is not word-aligned
    void word(std::uint32_t value);
    // Instructions emitted so far (each 16- or 32-bit one counts once).
    std::size_t instructions() const { return instructions_; }

    void t16(std::uint16_t h);
    void t32(std::uint16_t h1, std::uint16_t h2);

    // --- 16-bit forms (A5.2) ---
    // LSLS/LSRS/ASRS Rd, Rm, #imm5: 000 op(2) imm5 Rm Rd (LSR/ASR #0 means #32).
    void shift_imm16(Shift op, unsigned rd, unsigned rm, unsigned imm5);
    // ADDS/SUBS Rd, Rn, Rm | #imm3: 00011 I S x(3) Rn Rd.
    void addsub3(bool sub, bool imm, unsigned rd, unsigned rn, unsigned x);
    // MOVS/CMP/ADDS/SUBS Rdn, #imm8: 001 op(2) Rdn imm8 (op 0 MOV, 1 CMP, 2 ADD, 3 SUB).
    void imm8(unsigned op, unsigned rdn, unsigned imm);
    // Data processing, register: 010000 opc(4) Rm Rdn (AND EOR LSL LSR ASR ADC SBC ROR TST RSB
    // CMP CMN ORR MUL BIC MVN); for MUL the register field Rm is Rn (MULS Rdm, Rn, Rdm).
    void dp16(unsigned opc, unsigned rdn, unsigned rm);
    // ADD/CMP/MOV with high registers: 010001 op(2) D Rm Rdn(3), D the top bit of Rdn.
    void hi16(unsigned op, unsigned rdn, unsigned rm);
    // BX/BLX Rm: 010001 11 L Rm 000.
    void bx(unsigned rm, bool link);
    // Load/store register offset: 0101 opB(3) Rm Rn Rt (STR STRH STRB LDRSB LDR LDRH LDRB LDRSH).
    void ldst_reg16(unsigned opb, unsigned rt, unsigned rn, unsigned rm);
    // STR/LDR/STRB/LDRB/STRH/LDRH Rt, [Rn, #imm5 * size]: 011 B L imm5 Rn Rt; 1000 L imm5 Rn Rt.
    void ldst_imm16(bool load, unsigned size, unsigned rt, unsigned rn, unsigned imm5);
    // STR/LDR Rt, [SP, #imm8 * 4]: 1001 L Rt imm8.
    void ldst_sp16(bool load, unsigned rt, unsigned imm8);
    // ADD Rd, SP, #imm8 * 4: 10101 Rd imm8.
    void add_sp_rd(unsigned rd, unsigned imm8);
    // ADD/SUB SP, SP, #imm7 * 4: 1011 0000 S imm7.
    void sp_adjust(bool sub, unsigned imm7);
    // SXTH/SXTB/UXTH/UXTB Rd, Rm: 1011 0010 op(2) Rm Rd.
    void extend16(unsigned op, unsigned rd, unsigned rm);
    // REV/REV16/REVSH Rd, Rm: 1011 1010 op(2) Rm Rd (op 0, 1, 3).
    void rev(unsigned op, unsigned rd, unsigned rm);
    // PUSH {list, LR?}: 1011 010 M list; POP {list, PC?}: 1011 110 P list.
    void push16(unsigned list, bool lr);
    void pop16(unsigned list, bool pc);
    // IT firstcond, mask: 1011 1111 firstcond mask. `then` bit k (k = 0 for the second
    // instruction) says whether instruction k + 2 of `count` is a Then.
    void it(Cond firstcond, unsigned count, unsigned then);
    void nop();
    // STMIA Rn!, {list} / LDMIA Rn(!), {list}: 1100 L Rn list.
    void ldm_stm16(bool load, unsigned rn, unsigned list);

    // --- 32-bit forms (A5.3) ---
    // Modified immediate: 11110 i 0 op(4) S Rn | 0 imm3 Rd imm8.
    void dp_imm(DpOp op, bool s, unsigned rd, unsigned rn, unsigned imm12);
    // Shifted register: 1110101 op(4) S Rn | 0 imm3 Rd imm2 type Rm.
    void dp_reg(DpOp op, bool s, unsigned rd, unsigned rn, unsigned rm, Shift type, unsigned imm5);
    // Plain binary immediate: 11110 i 1 op(5) Rn | 0 imm3 Rd imm8 (ADDW 00000, SUBW 01010);
    // MOVW (00100)/MOVT (01100) take imm4 in the Rn field.
    void addw(bool sub, unsigned rd, unsigned rn, unsigned imm12);
    void movw(unsigned rd, unsigned imm16);
    void movt(unsigned rd, unsigned imm16);
    // SBFX (10100)/UBFX (11100) Rd, Rn, #lsb, #width: | 0 imm3 Rd imm2 0 widthm1(5).
    void bitfield(bool sign, unsigned rd, unsigned rn, unsigned lsb, unsigned width);
    // LSL/LSR/ASR/ROR{S}.W Rd, Rn, Rm: 11111010 0 type S Rn | 1111 Rd 0000 Rm.
    void shift_reg(Shift type, bool s, unsigned rd, unsigned rn, unsigned rm);
    // SXTH/UXTH/SXTB/UXTB.W Rd, Rm, ROR #8*rot: 11111010 0 op(3) 1111 | 1111 Rd 10 rot Rm
    // (op 0 SXTH, 1 UXTH, 4 SXTB, 5 UXTB).
    void extend32(unsigned op, unsigned rd, unsigned rm, unsigned rot);
    // MUL Rd, Rn, Rm: 111110110000 Rn | 1111 Rd 0000 Rm.
    void mul(unsigned rd, unsigned rn, unsigned rm);
    // SMULL/UMULL/SMLAL/UMLAL RdLo, RdHi, Rn, Rm: 111110111 op(3) Rn | RdLo RdHi 0000 Rm
    // (op 000, 010, 100, 110).
    void mull(bool sign, bool accumulate, unsigned lo, unsigned hi, unsigned rn, unsigned rm);
    // SDIV/UDIV Rd, Rn, Rm: 111110111001/111110111011 Rn | 1111 Rd 1111 Rm.
    void div(bool sign, unsigned rd, unsigned rn, unsigned rm);
    // CLZ Rd, Rm: 111110101011 Rm | 1111 Rd 1000 Rm.
    void clz(unsigned rd, unsigned rm);
    // Load/store single (A5.3.7-10): 1111100 S 1 size L Rn | Rt imm12 (size 0 B, 1 H, 2 W;
    // S sign-extends loads; LDRB into PC is PLD).
    void ldst_imm12(bool load, unsigned size, bool sign, unsigned rt, unsigned rn, unsigned imm12);
    // ... 1111100 S 0 size L Rn | Rt 1 P U W imm8 (offset, pre-indexed or post-indexed).
    void ldst_imm8(bool load, unsigned size, bool sign, unsigned rt, unsigned rn, unsigned imm8,
                   bool p, bool u, bool w);
    // ... 1111100 S 0 size L Rn | Rt 000000 imm2 Rm.
    void ldst_reg32(bool load, unsigned size, bool sign, unsigned rt, unsigned rn, unsigned rm,
                    unsigned lsl);
    // LDRD/STRD Rt, Rt2, [Rn, #+-imm8*4]: 1110100 P U 1 W L Rn | Rt Rt2 imm8.
    void ldrd_strd(bool load, unsigned rt, unsigned rt2, unsigned rn, unsigned imm8, bool p, bool u,
                   bool w);
    // LDM/STM IA (01) and DB (10): 1110100 op(2) 0 W L Rn | list.
    void ldm_stm32(bool load, bool db, bool w, unsigned rn, unsigned list);

    // --- forms with a label ---
    void b16(Label target, Cond c = AL);  // 1101 cond imm8 (T1) / 11100 imm11 (T2)
    // 11110 S cond imm6 | 10 J1 0 J2 imm11 (T3) / 11110 S imm10 | 10 J1 1 J2 imm11 (T4)
    void b32(Label target, Cond c = AL);
    void bl(Label target);                              // T4 with 11 J1 1 J2
    void cbz(bool nonzero, unsigned rn, Label target);  // 1011 op 0 i 1 imm5 Rn
    void ldr_lit16(unsigned rt, Label target);          // 01001 Rt imm8
    void adr16(unsigned rd, Label target);              // 10100 Rd imm8
    // LDR{B,H,SB,SH}.W Rt, [PC, #+-imm12]: 1111100 S U size 1 1111 | Rt imm12; the address is
    // `target` plus `offset` bytes.
    void ldr_lit32(unsigned size, bool sign, unsigned rt, Label target, unsigned offset);
    void movw_label(unsigned rd, Label target);  // low half of the target's address | 1 (Thumb)
    void movt_label(unsigned rd, Label target);  // its high half

    // The code and data, fixups resolved; throws std::logic_error if a target is out of range.
    std::vector<std::uint8_t> finish() const;

  private:
    enum class Fix { B16, B32, Bl, Cbz, Lit16, Adr16, Lit32, MovwAbs, MovtAbs };
    struct Fixup {
        Fix kind;
        std::size_t at;  // halfword index of the instruction
        Label target;
        unsigned extra;  // Lit32: the byte offset; B16/B32: the condition
    };
    std::uint32_t origin_;
    std::vector<std::uint16_t> code_;
    static constexpr std::int64_t kUnbound = INT64_MIN;
    std::vector<std::int64_t> labels_;  // halfword index from the origin, or kUnbound
    std::vector<Fixup> fixups_;
    std::size_t instructions_ = 0;
};

}  // namespace corvale::sim::test
