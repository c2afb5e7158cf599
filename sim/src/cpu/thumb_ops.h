// The Thumb instructions the board runs itself, without Unicorn: plain integer and memory work,
// IT blocks, direct branches, calls and returns, and FP register transfers, which is what a
// transfer loop (poll SPI1 SR, write DR, next byte), newlib's formatting and the calls around
// them are made of. Running those in the board saves Unicorn's block hook and its slow path for
// every register access. Anything else (FP arithmetic, exclusive or system instructions, a load
// into the PC other than POP, PC as an operand) decodes as Invalid and is left to Unicorn.
#pragma once

#include <cstdint>

namespace corvale::sim {

struct Op {
    enum class Kind : std::uint8_t {
        Invalid,
        Nop,
        Alu,             // rd = fn(rn, operand 2)
        Load,            // rd = [address]
        Store,           // [address] = rd
        LoadMultiple,    // LDM/POP
        StoreMultiple,   // STM/PUSH
        Branch,          // B, B<cond>
        CompareBranch,   // CBZ, CBNZ
        BranchLink,      // BL; BLX Rm when rm is set
        BranchExchange,  // BX
        It,              // IT: imm is firstcond:mask, the ITSTATE it starts
        TableBranch,     // TBB/TBH: width 1 or 2
        BitField,        // UBFX/SBFX: rd = field of rn at amount (lsb), imm bits wide
        Divide,          // UDIV/SDIV (sign)
        MultiplyLong,    // UMULL/SMULL/UMLAL/SMLAL: rd = low, rt2 = high (add: accumulate)
        CountZeros,      // CLZ
        Reverse,         // REV (width 4), REV16 (2), REVSH (sign)
        MultiplyAdd,     // MLA: rd = rt2 + rn * rm; MLS (sign): rd = rt2 - rn * rm
        AddBytes,        // UADD8: rd = rn + rm bytewise, GE from each byte's carry
        Select,          // SEL: each byte of rd from rn where its GE bit is set, else rm
        // Floating-point register transfers, which move bits and leave FPSCR alone (arithmetic
        // is Unicorn's). S registers by number; a D register is the pair from 2*d.
        FpLoad,           // S[rs .. rs + amount - 1] = words at [rn +/- imm] (or literal imm)
        FpStore,          // words at [rn +/- imm] = S[rs ..]
        FpLoadMultiple,   // VLDM/VPOP: amount words from rn (ascending: rn up; else rn - 4n)
        FpStoreMultiple,  // VSTM/VPUSH
        FpToCore,         // rd = S[rs] (and rt2 = S[rs + 1] when amount is 2)
        FpFromCore,       // S[rs] = rd (and S[rs + 1] = rt2 when amount is 2)
        FpCopy            // S[rs] = S[rm] (VMOV.F32 Sd, Sm)
    };
    enum class Fn : std::uint8_t {
        And,
        Eor,
        Orr,
        Orn,
        Bic,
        Mov,
        Mvn,
        Add,
        Adc,
        Sub,
        Sbc,
        Rsb,
        Mul,
        Tst,
        Teq,
        Cmp,
        Cmn,
        Sxtb,
        Sxth,
        Uxtb,
        Uxth,
        Movt
    };
    enum class Shift : std::uint8_t { Lsl, Lsr, Asr, Ror, Rrx };
    static constexpr std::uint8_t kNone = 0xFF;

    Kind kind = Kind::Invalid;
    Fn fn = Fn::Mov;
    Shift shift = Shift::Lsl;
    std::uint8_t rd = 0;       // destination; the data register of a load or store
    std::uint8_t rn = kNone;   // first operand; the base of a memory access
    std::uint8_t rm = kNone;   // operand 2 (kNone: imm); the index of a memory access
    std::uint8_t rs = kNone;   // register holding the shift amount
    std::uint8_t rt2 = kNone;  // second data register of LDRD/STRD (width 8)
    std::uint8_t amount = 0;   // immediate shift amount (LSR/ASR #32 as 32)
    bool set_flags = false;
    bool narrow = false;  // a 16-bit form: inside an IT block only compares set flags
    bool imm_carry = false, imm_carry_valid = false;  // carry of an expanded immediate
    std::uint32_t imm = 0;  // operand 2, offset, branch target or literal address
    // Memory: width in bytes, sign extension, offset added or subtracted, address before
    // (pre) or after the offset, base written back; literal: the address is imm.
    std::uint8_t width = 4;
    bool sign = false, add = true, pre = true, writeback = false, literal = false;
    std::uint16_t list = 0;  // registers of a multiple transfer
    bool ascending = true;   // LDM/STM IA (false: DB)
    std::uint8_t cond = 14;  // ARM condition of a conditional branch (14: always)
    bool nonzero = false;    // CBNZ
};

// An operation in the shape the board's inner loop runs fastest. The common forms (plain loads
// and stores at an immediate offset, moves and compares, register and immediate arithmetic
// without flags, branches) get a code of their own with the operands they need; everything
// else, and every instruction inside an IT block, runs from its Op (General).
struct FastOp {
    enum class Code : std::uint8_t {
        General,
        Nop,
        B,          // next = imm
        Bcc,        // next = imm if cond (aux) holds
        Cbz,        // next = imm if rn == 0
        Cbnz,       // next = imm if rn != 0
        Bx,         // next = rm (a plain Thumb target, else General)
        Ldr,        // rd = [rn + imm] of width aux (imm: the signed offset), as `mode` says
        Ldrs,       // sign-extending LDRSB/LDRSH
        Str,        // [rn + imm] = rd, width aux, as `mode` says
        Const,      // rd = imm (a literal from flash, MOV/MVN immediate)
        MovReg,     // rd = rm
        MovsShift,  // rd = rm shifted by an immediate (shift in aux, amount in imm); N, Z, C
        AluImm,     // rd = fn(rn, imm), no flags (fn in aux)
        AluReg,     // rd = fn(rn, rm), no flags (fn in aux)
        CmpImm,     // flags of rn - imm
        CmpReg,     // flags of rn - rm
        AluImmS,    // rd = fn(rn, imm) and its flags (fn in aux; TST, TEQ, CMN write no rd)
        AluRegS,    // rd = fn(rn, rm) and its flags
        AluShift,   // rd = fn(rn, rm shifted by an immediate), no flags (shift, amount)
        Bl,         // lr = the next instruction, next = imm
    };
    enum class Mode : std::uint8_t {
        Offset,    // at rn + imm
        PreIndex,  // at rn + imm, which is written back to rn
        PostIndex  // at rn, then rn + imm written back
    };
    Code code = Code::General;
    std::uint8_t rd = 0, rn = 0, rm = 0;
    std::uint8_t aux = 0;
    Mode mode = Mode::Offset;
    // A logical operation's carry from its expanded immediate: 0 keeps C, 1 clears, 2 sets.
    std::uint8_t carry = 0;
    // A flag-setting op whose block ends in the Bcc right after it: the op takes the branch
    // too, which saves a dispatch at the end of most blocks.
    bool then_bcc = false;
    std::uint8_t shift = 0, amount = 0;  // AluShift: Op::Shift and its immediate amount
    std::uint32_t imm = 0;
    // Where the instruction is, and what its block has run before it (set by the decoder):
    // what a register access or a hand-back needs.
    std::uint32_t pc = 0;
    std::uint16_t cost_before = 0, count_before = 0;
};

// The fast form of `op`; `flash` (flash_size bytes at flash_base) resolves literal loads.
FastOp specialise(const Op &op, const std::uint8_t *flash, std::uint32_t flash_base,
                  std::uint32_t flash_size);

// Decodes the instruction at `address` from `code` (at least 2 bytes, 4 if `available` says so).
// Returns its size in bytes (2 or 4); `op.kind` is Invalid for anything outside the set above.
unsigned decode_op(const std::uint8_t *code, std::uint32_t available, std::uint32_t address,
                   Op &op);

}  // namespace corvale::sim
