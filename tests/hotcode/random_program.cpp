/*
 * Builds repeatable random Thumb programs from a seed, together with the registers, flags and
 * scratch memory they start with. make_program() collects the allowed rows of kForms and the
 * caller's extra forms in a Gen, then pick_form() draws among them by weight and lets the drawn
 * form emit its instructions; forms made of several instructions call single() for their inner
 * ones. The drawn code becomes the body of a loop counted down in r6, followed by a subroutine and
 * a pool of literal words. The forms rely on fixed roles: r7 points into the scratch memory, r6 is
 * the pass counter, and r9 is a non-zero divisor or the SysTick base. listing() turns the finished
 * code into text.
 */
#include "random_program.h"

#include <capstone/capstone.h>
#include <fmt/format.h>

#include <stdexcept>

namespace corvale::sim::test {
namespace {

// Each row gives a name, a weight, the kind flags and the emitter. A kSingle form may be drawn
// inside an IT block, so it must emit exactly one instruction while g.one is set. Forms of several
// instructions have kind 0, and those that branch or call have kBranch.
const Form kForms[] = {
    // 16-bit data processing.
    {"MOVS #imm8", 2, kSingle, [](Gen &g) { g.a.imm8(0, g.dl(), g.rng.below(256)); }},
    {"ADDS/SUBS reg, #imm3", 3, kSingle,
     [](Gen &g) {
         const bool imm = g.rng.chance(50);
         g.a.addsub3(g.rng.chance(50), imm, g.dl(), g.sl(), imm ? g.rng.below(8) : g.sl());
     }},
    {"CMP/ADDS/SUBS #imm8", 3, kSingle,
     [](Gen &g) {
         // Gives 1 to 3: CMP, ADDS, SUBS. Opcode 0 is MOVS, which has its own row. CMP writes no
         // register, hence the different choice of register below.
         const unsigned op = 1 + g.rng.below(3);
         g.a.imm8(op, op == 1 ? g.sl() : g.dl(), g.rng.below(256));
     }},
    {"LSLS/LSRS/ASRS #imm5", 3, kSingle,
     [](Gen &g) {
         const Shift op = static_cast<Shift>(g.rng.below(3));
         unsigned n = g.shift_amount();
         if (op == LSL && n == 0 && g.one) n = 1;  // MOVS Rd, Rm: not inside an IT block
         g.a.shift_imm16(op, g.dl(), g.sl(), n);
     }},
    {"16-bit register data processing", 6, kSingle,
     [](Gen &g) {
         const unsigned opc = g.rng.below(16);
         // Opcodes 8, 10 and 11 are TST, CMP and CMN, which set flags and write no register.
         const bool compare = opc == 8 || opc == 10 || opc == 11;
         g.a.dp16(opc, compare ? g.sl() : g.dl(), g.sl());
     }},
    {"ADD/CMP/MOV high registers", 3, kSingle,
     [](Gen &g) {
         const unsigned op = g.rng.below(3);
         if (op == 1) {
             // CMP in this encoding is UNPREDICTABLE when both registers are low, so the pair is
             // redrawn until one is r8 or above. Starting at 0, 0 makes the loop draw at least
             // once.
             unsigned n = 0, m = 0;
             while (n < 8 && m < 8) n = g.s(), m = g.s();
             g.a.hi16(1, n, m);
         } else {
             g.a.hi16(op, g.d(), g.s());
         }
     }},
    {"SXTB/SXTH/UXTB/UXTH", 2, kSingle,
     [](Gen &g) { g.a.extend16(g.rng.below(4), g.dl(), g.sl()); }},
    {"REV/REV16/REVSH", 2, kSingle,
     [](Gen &g) {
         // Opcode 2 is skipped because it is none of the three instructions in this group.
         g.a.rev(g.rng.pick<unsigned>({0, 1, 3}), g.dl(), g.sl());
     }},
    {"ADD Rd, SP, #imm8", 1, kSingle, [](Gen &g) { g.a.add_sp_rd(g.dl(), g.rng.below(256)); }},
    {"NOP", 1, kSingle, [](Gen &g) { g.a.nop(); }},
    // 32-bit data processing.
    {"modified immediate", 8, kSingle,
     [](Gen &g) {
         // Splits 16 equal draws: 0 to 9 index `ops`, 10 and 11 give MOV and MVN, and 12 to 15
         // index `compares`. A draw of 13 takes compares[1], EOR, and so emits TEQ.
         const unsigned which = g.rng.below(16);
         const unsigned imm = g.modified_imm();
         const bool s = g.rng.chance(50);
         static constexpr DpOp ops[] = {AND, BIC, ORR, ORN, EOR, ADD, ADC, SBC, SUB, RSB};
         if (which < 10) return g.a.dp_imm(ops[which], s, g.d(), g.s(), imm);
         if (which < 12) return g.a.dp_imm(which == 10 ? ORR : ORN, s, g.d(), kPc, imm);  // MOV MVN
         static constexpr DpOp compares[] = {AND, EOR, ADD, SUB};  // TST TEQ CMN CMP
         // With PC as destination and the S bit set, these four operations encode the compares, so
         // S must be true here whatever was drawn.
         g.a.dp_imm(compares[which - 12], true, kPc, g.s(), imm);
     }},
    {"shifted register", 8, kSingle,
     [](Gen &g) {
         const unsigned which = g.rng.below(16);
         const Shift type = static_cast<Shift>(g.rng.below(4));
         // An amount of 0 is not always "no shift" in this encoding: it means 32 for LSR and ASR,
         // and RRX for type 3.
         const unsigned n = g.shift_amount(), rm = g.s();
         const bool s = g.rng.chance(50);
         static constexpr DpOp ops[] = {AND, BIC, ORR, ORN, EOR, ADD, ADC, SBC, SUB, RSB};
         if (which < 10) return g.a.dp_reg(ops[which], s, g.d(), g.s(), rm, type, n);
         if (which < 12) return g.a.dp_reg(which == 10 ? ORR : ORN, s, g.d(), kPc, rm, type, n);
         static constexpr DpOp compares[] = {AND, EOR, ADD, SUB};
         g.a.dp_reg(compares[which - 12], true, kPc, g.s(), rm, type, n);
     }},
    {"LSL/LSR/ASR/ROR{S}.W by register", 3, kSingle,
     [](Gen &g) {
         g.a.shift_reg(static_cast<Shift>(g.rng.below(4)), g.rng.chance(50), g.d(), g.s(), g.s());
     }},
    {"ADDW/SUBW/MOVW/MOVT", 4, kSingle,
     [](Gen &g) {
         switch (g.rng.below(4)) {
             case 0:
             case 1:
                 return g.a.addw(g.rng.chance(50), g.d(), g.s(), g.rng.below(4096));
             case 2:
                 return g.a.movw(g.d(), g.rng.below(65536));
             default:
                 return g.a.movt(g.d(), g.rng.below(65536));
         }
     }},
    {"UBFX/SBFX", 2, kSingle,
     [](Gen &g) {
         // Keeps lsb + width within 32, as a field past bit 31 is UNPREDICTABLE. With lsb 28 the
         // width is 1 + (0 to 3), so the field ends at bit 31 at most.
         const unsigned lsb = g.rng.below(32);
         g.a.bitfield(g.rng.chance(50), g.d(), g.s(), lsb, 1 + g.rng.below(32 - lsb));
     }},
    {"SXTB/SXTH/UXTB/UXTH.W ROR", 2, kSingle,
     [](Gen &g) {
         // Values 2 and 3 would encode SXTB16 and UXTB16, which this form does not cover. The last
         // operand picks a rotation of 0, 8, 16 or 24 bits.
         g.a.extend32(g.rng.pick<unsigned>({0, 1, 4, 5}), g.d(), g.s(), g.rng.below(4));
     }},
    {"MUL.W", 1, kSingle, [](Gen &g) { g.a.mul(g.d(), g.s(), g.s()); }},
    {"UMULL/SMULL/UMLAL/SMLAL", 3, kSingle,
     [](Gen &g) {
         const unsigned lo = g.d();
         // A long multiply with the same register for both halves of the result is UNPREDICTABLE.
         unsigned hi = g.d();
         while (hi == lo) hi = g.d();
         g.a.mull(g.rng.chance(50), g.rng.chance(50), lo, hi, g.s(), g.s());
     }},
    {"UDIV/SDIV", 3, kSingle,
     [](Gen &g) {
         const bool sign = g.rng.chance(60);
         // In an IT block there is room for one instruction and none to prepare a divisor, so the
         // divisor is a register that make_program() sets to a non-zero value.
         if (g.one) return g.a.div(sign, g.d(), g.s(), g.rng.pick<unsigned>({7, 9}));  // non-zero
         const unsigned rd = g.d(), rn = g.d();
         // The set-up below writes rm after rn, so the two must differ: with one register, the -1
         // would replace INT_MIN.
         unsigned rm = g.d();
         while (rm == rn) rm = g.d();
         switch (g.rng.below(3)) {
             // SDIV overflows here and yields 0x80000000 again, while UDIV of the same operands
             // (0x80000000 / 0xFFFFFFFF) yields 0.
             case 0:                                      // INT_MIN / -1
                 g.a.dp_imm(ORR, false, rn, kPc, 0x400);  // MOV rn, #0x80000000
                 g.a.dp_imm(ORN, false, rm, kPc, 0);      // MVN rm, #0
                 break;
             case 1:  // a divisor 1 to 8
                 g.a.dp_imm(AND, false, rm, rm, 7);
                 g.a.dp_imm(ADD, false, rm, rm, 1);
                 break;
             default:  // any odd divisor
                 g.a.dp_imm(ORR, false, rm, rm, 1);
         }
         g.a.div(sign, rd, rn, rm);
     }},
    {"CLZ", 1, kSingle, [](Gen &g) { g.a.clz(g.d(), g.s()); }},
    {"MLA/MLS", 2, kSingle,
     [](Gen &g) {  // 11111 0110 000 Rn | Ra Rd 000 op Rm
         const unsigned rn = g.s(), ra = g.s(), rd = g.d(), rm = g.s();
         g.a.t32(static_cast<std::uint16_t>(0xFB00 | rn),
                 static_cast<std::uint16_t>(ra << 12 | rd << 8 | g.rng.below(2) << 4 | rm));
     }},
    {"UADD8/SEL", 2, kSingle,
     [](Gen &g) {  // 11111 010 1000 Rn | 1111 Rd 0100 Rm; SEL: 1010 Rn | 1111 Rd 1000 Rm
         // UADD8 writes the GE flags and SEL chooses bytes by them, so the two share a row.
         // make_program() also starts the GE flags at random values.
         const bool sel = g.rng.chance(50);
         const unsigned rn = g.s(), rd = g.d(), rm = g.s();
         g.a.t32(static_cast<std::uint16_t>((sel ? 0xFAA0 : 0xFA80) | rn),
                 static_cast<std::uint16_t>((sel ? 0xF080 : 0xF040) | rd << 8 | rm));
     }},
    // Floating-point register transfers (the FPU is open: the image's reset handler sets CPACR).
    {"VMOV Sn <-> Rt", 2, kSingle,
     [](Gen &g) {  // 11101110 000 op Vn | Rt 1010 N 001 0000
         const bool to_core = g.rng.chance(50);
         // A single register number is split into four high bits and one low bit: s5 becomes Vn =
         // 2 and N = 1. The other FP forms split theirs the same way.
         const unsigned sn = g.rng.below(32), rt = to_core ? g.d() : g.s();
         g.a.t32(static_cast<std::uint16_t>(0xEE00 | to_core << 4 | sn >> 1),
                 static_cast<std::uint16_t>(rt << 12 | 0x0A10 | (sn & 1) << 7));
     }},
    {"VMOV Rt, Rt2 <-> Dm or Sm, Sm+1", 2, kSingle,
     [](Gen &g) {  // 11101100 010 op Rt2 | Rt 101 sz 00 M 1 Vm
         const bool to_core = g.rng.chance(50), dbl = g.rng.chance(50);
         const unsigned rt = to_core ? g.d() : g.s();
         // Only the move to core registers writes both, and writing one register twice is
         // UNPREDICTABLE; as sources the two may be equal.
         unsigned rt2 = to_core ? g.d() : g.s();
         while (to_core && rt2 == rt) rt2 = g.d();
         // Sm stops at s30 so that Sm+1 is s31 at most. There are only 16 double registers, so
         // their number fits the four bits and M stays 0.
         const unsigned m = dbl ? g.rng.below(16) : g.rng.below(31);  // Dm, or Sm with Sm+1
         const unsigned low = dbl ? m : m >> 1, mbit = dbl ? 0 : m & 1;
         g.a.t32(static_cast<std::uint16_t>(0xEC40 | to_core << 4 | rt2),
                 static_cast<std::uint16_t>(rt << 12 | (dbl ? 0x0B10 : 0x0A10) | mbit << 5 | low));
     }},
    {"VMOV.F32 Sd, Sm", 1, kSingle,
     [](Gen &g) {  // 11101110 1D11 0000 | Vd 1010 01M0 Vm
         const unsigned sd = g.rng.below(32), sm = g.rng.below(32);
         g.a.t32(static_cast<std::uint16_t>(0xEEB0 | (sd & 1) << 6),
                 static_cast<std::uint16_t>((sd >> 1) << 12 | 0x0A40 | (sm & 1) << 5 | sm >> 1));
     }},
    {"VLDR/VSTR S or D [r7, #+-imm8*4]", 3, kSingle,
     [](Gen &g) {  // 11101101 UD0L Rn | Vd 101 sz imm8
         const bool load = g.rng.chance(50), dbl = g.rng.chance(50), up = g.rng.chance(75);
         const unsigned reg = dbl ? g.rng.below(16) : g.rng.below(32);
         const unsigned vd = dbl ? reg : reg >> 1, dbit = dbl ? 0 : reg & 1;
         // Only loads may use SP as base; stores stay on r7, so they cannot overwrite saved
         // registers or a return address on the stack.
         const unsigned base = load && g.rng.chance(20) ? kSp : 7;
         g.a.t32(static_cast<std::uint16_t>(0xED00 | up << 7 | dbit << 6 | load << 4 | base),
                 static_cast<std::uint16_t>(vd << 12 | (dbl ? 0x0B00 : 0x0A00) |
                                            g.rng.below(up ? 256 : 32)));
     }},
    {"VLDM/VSTM S or D [r7]{!}", 2, kSingle,
     [](Gen &g) {  // 1110110 P U D W L Rn | Vd 101 sz imm8: IA (P 0 U 1)
         const bool load = g.rng.chance(50), dbl = g.rng.chance(50), wb = g.rng.chance(30);
         const unsigned n = 1 + g.rng.below(4);
         // Keeps the last register of the list inside the bank: four doubles start at d12 at the
         // latest. The count in the encoding is in words, so n doubles are written as 2 * n.
         const unsigned first = dbl ? g.rng.below(16 - n + 1) : g.rng.below(32 - n + 1);
         const unsigned vd = dbl ? first : first >> 1, dbit = dbl ? 0 : first & 1;
         g.a.t32(
             static_cast<std::uint16_t>(0xEC80 | dbit << 6 | wb << 5 | load << 4 | 7),
             static_cast<std::uint16_t>(vd << 12 | (dbl ? 0x0B00 : 0x0A00) | (dbl ? 2 * n : n)));
     }},
    // Loads and stores.
    {"LDR/STR{B,H} [r7, #imm5]", 4, kSingle,
     [](Gen &g) {
         const bool load = g.rng.chance(50);
         g.a.ldst_imm16(load, g.rng.pick<unsigned>({1, 2, 4}), load ? g.dl() : g.sl(), 7,
                        g.rng.below(32));
     }},
    {"LDR/STR{B,H,SB,SH} [r7, r6]", 3, kSingle,
     [](Gen &g) {
         // Opcodes 0 to 2 are the stores STR, STRH and STRB, and 3 to 7 are loads. The offset is
         // the pass counter r6, so the address moves by a byte from pass to pass.
         const unsigned opb = g.rng.below(8);
         g.a.ldst_reg16(opb, opb >= 3 ? g.dl() : g.sl(), 7, 6);
     }},
    {"LDR/STR [SP, #imm8]", 2, kSingle,
     [](Gen &g) {
         // In the subroutine this only loads, because a store at a random SP offset could
         // overwrite the return address saved there.
         const bool load = g.in_sub || g.rng.chance(50);
         g.a.ldst_sp16(load, load ? g.dl() : g.sl(), g.rng.below(256));
     }},
    {"LDR [PC, #imm8]", 2, kSingle,
     [](Gen &g) {
         g.a.ldr_lit16(g.dl(), g.pool[g.rng.below(static_cast<unsigned>(g.pool.size()))]);
     }},
    {"ADR", 1, kSingle,
     [](Gen &g) { g.a.adr16(g.dl(), g.pool[g.rng.below(static_cast<unsigned>(g.pool.size()))]); }},
    {"LDR{B,H,SB,SH}.W [PC, #+-imm12]", 2, kSingle,
     [](Gen &g) {
         const unsigned size = g.rng.below(3);
         const bool sign = size < 2 && g.rng.chance(50);
         // The extra offset keeps the access inside one 4-byte pool word: up to 3 for a byte, up
         // to 2 for a halfword, and 0 for a word.
         g.a.ldr_lit32(size, sign, g.d(), g.pool[g.rng.below(static_cast<unsigned>(g.pool.size()))],
                       g.rng.below(5 - (1u << size)));
     }},
    {"LDR/STR{B,H,SB,SH}.W [Rn, #imm12]; PLD", 4, kSingle,
     [](Gen &g) {
         const bool load = g.rng.chance(50);
         const unsigned size = g.rng.below(3);
         const bool sign = load && size < 2 && g.rng.chance(40);
         const unsigned base = g.store_base(load, 20);
         unsigned rt = load ? g.d() : g.s();
         // PC as target means PLD only for an unsigned byte load. A signed one would be PLI, and a
         // word load would be a branch.
         if (load && size == 0 && !sign && g.rng.chance(10)) rt = kPc;  // PLD
         g.a.ldst_imm12(load, size, sign, rt, base, g.rng.below(4096));
     }},
    {"LDR/STR{B,H,SB,SH} [Rn, #-imm8], pre/post-indexed", 5, kSingle,
     [](Gen &g) {
         const bool load = g.rng.chance(50);
         const unsigned size = g.rng.below(3);
         const bool sign = load && size < 2 && g.rng.chance(40);
         const unsigned mode = g.rng.below(3);  // offset (subtracted), pre-indexed, post-indexed
         if (mode == 0)
             return g.a.ldst_imm8(load, size, sign, load ? g.d() : g.s(),
                                  g.rng.chance(80) ? 7 : kSp, g.rng.below(256), true, false, false);
         // The offset written back to r7 is a multiple of 4 (up to 60), so r7 stays word-aligned.
         // LDRD, LDM and VLDR take a UsageFault on an unaligned address even with CCR.UNALIGN_TRP
         // clear, and they use r7 after this.
         g.a.ldst_imm8(load, size, sign, load ? g.d() : g.s_not7(), 7, 4 * g.rng.below(16),
                       mode == 1, g.rng.chance(50), true);
     }},
    {"LDR/STR{B,H,SB,SH}.W [r7, Rm, LSL #n]", 3, kSingle,
     [](Gen &g) {
         const bool load = g.rng.chance(50);
         const unsigned size = g.rng.below(3);
         const bool sign = load && size < 2 && g.rng.chance(40);
         g.a.ldst_reg32(load, size, sign, load ? g.d() : g.s(), 7, 6, g.rng.below(4));
     }},
    {"LDRD/STRD", 4, kSingle,
     [](Gen &g) {
         const bool load = g.rng.chance(50);
         const unsigned mode = g.rng.below(3);  // offset, pre-indexed, post-indexed
         const bool wb = mode != 0;
         // A store that writes its base back must not store that base too, so r7 is kept out of
         // the pair when `wb` is set.
         const unsigned rt = load ? g.d() : wb ? g.s_not7() : g.s();
         unsigned rt2 = load ? g.d() : wb ? g.s_not7() : g.s();
         while (load && rt2 == rt) rt2 = g.d();
         // Writeback is confined to r7, so SP is never moved here. When SP is the base, the offset
         // is added, so the access is never below the stack pointer.
         const unsigned base = wb ? 7 : g.store_base(load, 30);
         g.a.ldrd_strd(load, rt, rt2, base, wb ? g.rng.below(16) : g.rng.below(256), mode != 2,
                       base == kSp || g.rng.chance(50), wb);
     }},
    {"LDM/STM{IA,DB}.W", 3, kSingle,
     [](Gen &g) {
         const bool load = g.rng.chance(50), wb = g.rng.chance(50);
         // The load list leaves out r6, r7 and r9, as loading them would destroy the pass counter,
         // the scratch base or the divisor. Stores may read r6 and r9, but not r7, which may be
         // written back.
         const unsigned list = load ? g.reg_list({0, 1, 2, 3, 4, 5, 8, 10, 11, 12}, 2, 6)
                                    : g.reg_list({0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12}, 2, 6);
         g.a.ldm_stm32(load, g.rng.chance(50), wb, 7, list);
     }},
    {"SysTick register", 3, kSingle | kTimer,
     [](Gen &g) {
         // CTRL is read but never written, so this form cannot switch the timer on or off. It
         // needs r9 to hold the SysTick base, which make_program() sets only with options.timer.
         if (g.rng.chance(75))  // CTRL (COUNTFLAG clears on read), LOAD, VAL, CALIB
             return g.a.ldst_imm12(true, 2, false, g.d(), 9, 4 * g.rng.below(4));
         g.a.ldst_imm12(false, 2, false, g.s(), 9, g.rng.pick<unsigned>({4, 8}));  // LOAD, VAL
     }},
    // Several instructions.
    {"shift by a register holding 0, 31, 32, 33...", 3, 0,
     [](Gen &g) {
         const unsigned rs = g.dl();
         const unsigned amount = g.rng.chance(70)
                                     ? g.rng.pick<unsigned>({0, 1, 31, 32, 33, 64, 255})
                                     : g.rng.below(256);
         // The upper byte is noise that the shift must ignore: 0x1221 shifts by 0x21, which is 33.
         g.a.movw(rs, (g.rng.below(256) << 8) | amount);  // only the bottom byte counts
         if (g.rng.chance(50)) return g.a.dp16(g.rng.pick<unsigned>({2, 3, 4, 7}), g.dl(), rs);
         g.a.shift_reg(static_cast<Shift>(g.rng.below(4)), g.rng.chance(50), g.d(), g.s(), rs);
     }},
    {"PUSH/POP, SP adjusted", 3, 0,
     [](Gen &g) {
         const bool wide = g.rng.chance(40);
         unsigned pushed = 0;
         if (wide) {
             const unsigned list = g.reg_list({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14}, 2, 8);
             g.a.ldm_stm32(false, true, true, kSp, list);  // PUSH.W = STMDB SP!
             // The pop below must take exactly this many words, or SP would drift with every pass.
             // For r0, r2, r5 and LR pushed by the 16-bit form, `pushed` is 3 + 1 = 4.
             pushed = static_cast<unsigned>(__builtin_popcount(list));
         } else {
             const unsigned list = g.reg_list({0, 1, 2, 3, 4, 5, 6, 7}, 1, 5);
             const bool lr = g.rng.chance(30);
             g.a.push16(list, lr);
             pushed = static_cast<unsigned>(__builtin_popcount(list)) + lr;
         }
         const unsigned frame = g.rng.chance(40) ? 1 + g.rng.below(32) : 0;
         if (frame) g.a.sp_adjust(true, frame);
         for (unsigned n = g.rng.below(3); n > 0; --n) single(g);
         if (frame) g.a.sp_adjust(false, frame);
         if (wide || pushed == 1) {  // POP.W = LDMIA SP! (two or more), POP of one: 16-bit
             unsigned list = 0;
             // Draws until enough different bits are set, since a repeated register adds nothing
             // to the list. The registers popped need not be the ones pushed; only the count
             // matters.
             while (static_cast<unsigned>(__builtin_popcount(list)) < pushed)
                 list |= 1u << (pushed == 1 ? g.dl() : g.d());
             if (pushed == 1)
                 g.a.pop16(list, false);
             else
                 g.a.ldm_stm32(true, false, true, kSp, list);
         } else {
             unsigned list = 0;
             while (static_cast<unsigned>(__builtin_popcount(list)) < pushed) list |= 1u << g.dl();
             g.a.pop16(list, false);
         }
     }},
    {"VPUSH/VPOP", 2, 0,
     [](Gen &g) {  // VPUSH 11101101 0D10 1101 | Vd 101 sz imm8; VPOP 11101100 1D11 1101 | ...
         const bool dbl = g.rng.chance(50);
         const unsigned n = 1 + g.rng.below(4);
         // Both calls share `dbl` and `n`, so the pop releases as many words as the push stored.
         // Three doubles are 6 words, and `limit` is 14, so the list starts at d13 at the latest.
         auto transfer = [&](bool pop, unsigned first) {
             const unsigned vd = dbl ? first : first >> 1, dbit = dbl ? 0 : first & 1;
             g.a.t32(static_cast<std::uint16_t>((pop ? 0xECBD : 0xED2D) | dbit << 6),
                     static_cast<std::uint16_t>(vd << 12 | (dbl ? 0x0B00 : 0x0A00) |
                                                (dbl ? 2 * n : n)));
         };
         const unsigned limit = (dbl ? 16 : 32) - n + 1;
         transfer(false, g.rng.below(limit));
         for (unsigned k = g.rng.below(3); k > 0; --k) single(g);
         transfer(true, g.rng.below(limit));  // into other registers, maybe
     }},
    {"IT block", 4, 0,
     [](Gen &g) {
         const unsigned count = 1 + g.rng.below(4);
         const Cond c = static_cast<Cond>(g.rng.below(15));
         // A set bit means Then. AL has no opposite condition, so an Else in its block is not a
         // valid instruction.
         const unsigned then = c == AL ? 7 : g.rng.below(8);  // AL: no Else
         g.a.it(c, count, then);
         for (unsigned k = 0; k < count; ++k) {
             g.one = true;
             // Counts what the inner form emitted. A second instruction would take the next slot
             // of the block, and the last ones would fall outside it and run unconditionally.
             const std::size_t before = g.a.instructions();
             single(g);
             g.one = false;
             if (g.a.instructions() != before + 1) throw std::logic_error("IT: not one");
         }
     }},
    {"LDM/STM 16-bit (Unicorn's: hands over)", 1, 0,
     [](Gen &g) {
         g.a.ldm_stm16(g.rng.chance(50), 7, g.reg_list({0, 1, 2, 3, 4, 5}, 1, 4));
     }},
    // Control flow, forward only.
    {"B<cond>", 4, kBranch,
     [](Gen &g) { g.a.b16(g.forward(), static_cast<Cond>(g.rng.below(14))); }},
    {"B<cond>.W, B.W", 2, kBranch,
     [](Gen &g) { g.a.b32(g.forward(), static_cast<Cond>(g.rng.below(15))); }},
    {"B", 1, kBranch, [](Gen &g) { g.a.b16(g.forward()); }},
    {"CBZ/CBNZ", 3, kBranch, [](Gen &g) { g.a.cbz(g.rng.chance(50), g.sl(), g.forward()); }},
    {"IT block ending in a branch", 2, kBranch,
     [](Gen &g) {
         // A branch is allowed only as the last instruction of an IT block, so count - 1 singles
         // come first; with a count of 1 the block is just the branch. The branch carries no
         // condition of its own and takes the block's.
         const unsigned count = 1 + g.rng.below(4);
         g.a.it(static_cast<Cond>(g.rng.below(14)), count, g.rng.below(8));
         for (unsigned k = 0; k + 1 < count; ++k) {
             g.one = true;
             single(g);
             g.one = false;
         }
         if (g.rng.chance(50))
             g.a.b16(g.forward());
         else
             g.a.b32(g.forward());
     }},
    {"BL", 2, kBranch, [](Gen &g) { g.a.bl(g.sub); }},
    {"BLX Rm", 1, kBranch,
     [](Gen &g) {
         // BLX takes its target from a register, so the address is built in two halves first.
         const unsigned r = g.d();
         g.a.movw_label(r, g.sub);
         g.a.movt_label(r, g.sub);
         g.a.bx(r, true);
     }},
};

constexpr unsigned kEveryKind = ~0u;

// Whether a form may be drawn where `allowed` says which kinds may be (kSingle: only those;
// kEveryKind: any form).
bool fits(const Form &f, unsigned allowed) {
    if (allowed == kEveryKind) return true;
    // kTimer is dropped because make_program() has already left timer forms of the table out where
    // they are not wanted. With `allowed` 0 only forms of kind 0 fit, and with kBranch those and
    // the branching ones, but no singles.
    const unsigned kind = f.kind & ~kTimer;
    return (kind & ~allowed) == 0 && (!(allowed & kSingle) || (kind & kSingle));
}

void pick_form(Gen &g, unsigned allowed) {
    unsigned total = 0;
    for (const Form *f : g.forms)
        if (fits(*f, allowed)) total += f->weight;
    // A draw by weight: with weights 2, 3 and 3 the total is 8, and x = 4 passes the first form (4
    // - 2 = 2) and lands in the second. Both loops must skip the same forms, and at least one must
    // fit.
    unsigned x = g.rng.below(total);
    for (const Form *f : g.forms) {
        if (!fits(*f, allowed)) continue;
        if (x < f->weight) return f->emit(g);
        x -= f->weight;
    }
}
}  // namespace

// Emits one form that may stand in an IT block. Unless g.one is set, that can still be several
// instructions, as the divide form adds set-up.
void single(Gen &g) {
    pick_form(g, kSingle);
}
// Emits a form of several instructions that neither branches nor calls; kSingle forms are not
// drawn here.
void plain(Gen &g) {
    pick_form(g, 0);
}

// The same seed and options give the same program. Each random draw moves the generator on, so
// adding, removing or reordering one, or changing a weight, changes what existing seeds produce.
Program make_program(std::uint64_t seed, const ProgramOptions &options) {
    Rng rng{seed};
    ThumbAsm a(options.origin);
    Gen g{rng, a, a.label(), {}, false, false, {}, {}};
    for (const Form &f : kForms)
        if (options.timer || !(f.kind & kTimer)) g.forms.push_back(&f);
    for (const Form &f : options.extra) g.forms.push_back(&f);
    // Created now so that forms can refer to them, and bound only after the subroutine, where the
    // words are emitted.
    for (int i = 0; i < 16; ++i) g.pool.push_back(a.label());

    // Start-up code uses the FPU, which sets CONTROL.FPCA, before anything runs hot. (Unicorn
    // sets FPCA at the first FP instruction of a translated block only, and not at all when an IT
    // condition skips that one: the board's own FP transfers wait for FPCA to be set.)
    a.t32(0xEEB0, 0x0A40);  // VMOV.F32 s0, s0
    const ThumbAsm::Label loop = a.label();
    a.bind(loop);
    // Reloaded at the top of each pass, because the forms with writeback move r7.
    a.movw(7, kScratch & 0xFFFF);
    a.movt(7, kScratch >> 16);
    // The loop body is 8 to 32 forms long.
    for (unsigned n = 8 + rng.below(25); n > 0; --n) {
        pick_form(g, options.singles_in_loop ? kEveryKind : kBranch);
        // Each waiting branch target counts down by one per form and is bound when it reaches 0.
        // Targets therefore fall between forms, so a branch never lands inside an IT block or
        // between a push and its pop.
        for (auto it = g.pending.begin(); it != g.pending.end();) {
            if (--it->second == 0) {
                a.bind(it->first);
                it = g.pending.erase(it);
            } else {
                ++it;
            }
        }
    }
    a.nop();  // so that a CBZ just before has somewhere forward to go
    // Targets still waiting are bound ahead of the countdown, so a branch cannot skip the
    // decrement of r6.
    for (const auto &p : g.pending) a.bind(p.first);
    const ThumbAsm::Label park = a.label();
    // SUB without S, CBZ and B.W all leave the flags alone, so a pass starts with the flags the
    // previous one left.
    a.dp_imm(SUB, false, 6, 6, 1);
    a.cbz(false, 6, park);
    a.b32(loop);
    const std::uint32_t park_at = a.here();
    a.bind(park);
    // `park` is the address reached after the last pass in both cases: it holds either a jump to
    // options.exit or a branch to itself.
    if (options.exit)
        a.b32(a.label_at(*options.exit));
    else
        a.b16(park);

    // The subroutine BL and BLX call: returns by BX LR, by POP {.., PC} or by LDR PC, [SP], #4.
    a.bind(g.sub);
    const unsigned ret = rng.below(3);
    unsigned saved = 0;
    if (ret == 1) {
        saved = g.reg_list({0, 1, 2, 3, 4, 5, 6, 7}, 1, 3);
        a.push16(saved, true);
    } else if (ret == 2) {
        a.ldst_imm8(false, 2, false, kLr, kSp, 4, true, false, true);  // STR LR, [SP, #-4]!
    }
    // Holds for the whole body, so the SP-relative load/store form only loads while a return
    // address may be on the stack.
    g.in_sub = true;
    // No branching form may be drawn here: a nested call would replace LR, and targets of forward
    // branches are no longer bound after the loop.
    for (unsigned n = 1 + rng.below(4); n > 0; --n) plain(g);
    g.in_sub = false;
    if (ret == 0) {
        a.bx(kLr, false);
    } else if (ret == 1) {
        // Pops as many registers as were saved, so the word loaded into PC is the LR pushed on
        // entry, even if the registers differ.
        unsigned list = 0;
        while (__builtin_popcount(list) < __builtin_popcount(saved)) list |= 1u << g.dl();
        a.pop16(list, true);
    } else {
        a.ldst_imm8(true, 2, false, kPc, kSp, 4, false, true, true);  // LDR PC, [SP], #4
    }
    a.align4();
    Program p;
    p.origin = options.origin;
    p.park = park_at;
    // Taken before the pool is emitted, so that listing() does not decode data words as
    // instructions.
    p.code_size = a.here() - options.origin;
    for (ThumbAsm::Label l : g.pool) {
        a.bind(l);
        a.word(rng.value());
    }
    p.bytes = a.finish();

    for (unsigned r = 0; r < 13; ++r) p.regs[r] = rng.value();
    // Must follow the loop that fills the registers with random values, as it replaces the one for
    // the pass counter.
    p.regs[6] = kPasses;
    // r9 is the divisor of the divides inside IT blocks: never 0 (a SysTick base, or odd).
    p.regs[9] = options.timer ? kSysTick : p.regs[9] | 1;
    p.lr = rng.value();
    for (auto &v : p.fp) v = rng.value();
    // Random N, Z, C, V and Q (bits 31 to 27) and GE (bits 19 to 16). The T bit, bit 24, is always
    // set, since the core runs only Thumb code.
    p.xpsr = (rng.value() & 0xF800'0000u) | (rng.below(16) << 16) | (1u << 24);
    p.stop_midway = seed % 4 == 0;
    p.scratch.resize(kScratchSize);
    for (auto &b : p.scratch) b = static_cast<std::uint8_t>(rng.next());
    p.fpscr = rng.value() & 0xF7C0'009Fu;  // N Z C V, AHP DN FZ RMode; IDC IXC UFC OFC DZC IOC
    return p;
}

// The program's code as Capstone reads it, one instruction a line.
std::string listing(const Program &p) {
    csh h = 0;
    if (cs_open(CS_ARCH_ARM, static_cast<cs_mode>(CS_MODE_THUMB | CS_MODE_MCLASS), &h) != CS_ERR_OK)
        return "(no disassembler)";
    cs_insn *insn = nullptr;
    // The 0 means no limit on the count. Capstone stops at the first bytes it cannot decode, so
    // the text may end before the code does.
    const std::size_t n = cs_disasm(h, p.bytes.data(), p.code_size, p.origin, 0, &insn);
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        std::string hex;
        // Instructions are stored as little-endian halfwords, so each pair of bytes is swapped: 01
        // 20 in memory prints as 2001.
        for (unsigned k = 0; k < insn[i].size; k += 2)
            hex += fmt::format("{:02x}{:02x} ", insn[i].bytes[k + 1], insn[i].bytes[k]);
        out += fmt::format("  {:08x}: {:<10} {} {}\n", insn[i].address, hex, insn[i].mnemonic,
                           insn[i].op_str);
    }
    cs_free(insn, n);
    cs_close(&h);
    return out;
}

}  // namespace corvale::sim::test
