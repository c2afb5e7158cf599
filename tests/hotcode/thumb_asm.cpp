/*
 * Turns emitter calls into Thumb machine code, held as a list of halfwords and returned as
 * little-endian bytes. An emitter packs its operands into one or two halfwords and appends them
 * through t16 or t32; one that takes a label also records a fixup, since the target's position may
 * not be known yet. An instruction's size is settled when it is emitted, so halfword indices stay
 * final and labels can be stored as such indices. finish() then resolves the fixups on a copy of
 * the code, and by that time the labels they use must be bound.
 */
#include "thumb_asm.h"

#include <fmt/format.h>

#include <stdexcept>

namespace corvale::sim::test {
namespace {

// Narrows to a halfword, dropping bits above 15. The encoding expressions promote to int, unsigned
// or a 64-bit offset, so emitters funnel them through here instead of casting one by one.
std::uint16_t h(unsigned v) {
    return static_cast<std::uint16_t>(v);
}

// The i:imm3:imm8 split of a 12-bit immediate across the two halfwords.
unsigned split_i(unsigned imm12) {
    // Bit 11 of the immediate lands in bit 10 of the first halfword, and split_low puts bits 10:8
    // in bits 14:12 of the second. For 0xABC that gives 0x400 and 0x20BC. Bits above 11 are
    // ignored by both, so movw and movt can pass a whole 16-bit value.
    return ((imm12 >> 11) & 1) << 10;
}
unsigned split_low(unsigned imm12) {
    return ((imm12 >> 8) & 7) << 12 | (imm12 & 0xFF);
}

}  // namespace

ThumbAsm::Label ThumbAsm::label() {
    labels_.push_back(kUnbound);
    return labels_.size() - 1;
}

// The subtraction is done in 64 bits, so an address below the origin becomes a negative halfword
// index instead of wrapping. The division by 2 would drop the low bit of an odd distance.
ThumbAsm::Label ThumbAsm::label_at(std::uint32_t address) {
    labels_.push_back((static_cast<std::int64_t>(address) - origin_) / 2);
    return labels_.size() - 1;
}

// Binds to the next halfword to be emitted. Fixups read labels only in finish(), so binding a
// label again redirects the earlier branches to it as well. An index that no label call returned
// makes at() throw std::out_of_range.
void ThumbAsm::bind(Label label) {
    labels_.at(label) = static_cast<std::int64_t>(code_.size());
}

// One NOP is enough because code grows by halfwords, so with an even origin the remainder is 0 or
// 2. The NOP counts in instructions().
void ThumbAsm::align4() {
    if (here() % 4) nop();
}

// Data for a literal pool: the low halfword goes first, so 0x12345678 ends up as bytes 78 56 34
// 12. It does not count as an instruction. Misalignment throws here, since 16-bit literal loads
// can reach word-aligned addresses only.
void ThumbAsm::word(std::uint32_t value) {
    if (here() % 4) throw std::logic_error("ThumbAsm::word: not word-aligned");
    code_.push_back(h(value & 0xFFFF));
    code_.push_back(h(value >> 16));
}

void ThumbAsm::t16(std::uint16_t v) {
    code_.push_back(v);
    ++instructions_;
}

void ThumbAsm::t32(std::uint16_t h1, std::uint16_t h2) {
    code_.push_back(h1);
    code_.push_back(h2);
    ++instructions_;
}

// The mask lets a shift of 32 be passed as such: 32 & 31 is 0, which LSR and ASR read as 32.
// Register numbers are not masked, so they must be 0 to 7 or they spill into the neighbouring
// field.
void ThumbAsm::shift_imm16(Shift op, unsigned rd, unsigned rm, unsigned imm5) {
    t16(h(op << 11 | (imm5 & 31) << 6 | rm << 3 | rd));
}
void ThumbAsm::addsub3(bool sub, bool imm, unsigned rd, unsigned rn, unsigned x) {
    t16(h(0x1800 | imm << 10 | sub << 9 | (x & 7) << 6 | rn << 3 | rd));
}
void ThumbAsm::imm8(unsigned op, unsigned rdn, unsigned imm) {
    t16(h(0x2000 | op << 11 | rdn << 8 | (imm & 0xFF)));
}
void ThumbAsm::dp16(unsigned opc, unsigned rdn, unsigned rm) {
    t16(h(0x4000 | opc << 6 | rm << 3 | rdn));
}
// The low three bits of rdn and its top bit sit apart, while rm keeps its four bits together. For
// mov sp, r0 (op 2, rdn 13, rm 0) the top bit gives 0x80 and the rest 5, making 0x4685.
void ThumbAsm::hi16(unsigned op, unsigned rdn, unsigned rm) {
    t16(h(0x4400 | op << 8 | (rdn >> 3) << 7 | rm << 3 | (rdn & 7)));
}
void ThumbAsm::bx(unsigned rm, bool link) {
    t16(h(0x4700 | link << 7 | rm << 3));
}
void ThumbAsm::ldst_reg16(unsigned opb, unsigned rt, unsigned rn, unsigned rm) {
    t16(h(0x5000 | opb << 9 | rm << 6 | rn << 3 | rt));
}
// Here size is a byte count (4, 1, or 2 for halfwords), unlike the 32-bit load/store emitters,
// which take the encoded 0, 1 or 2. imm5 counts units of that size, not bytes.
void ThumbAsm::ldst_imm16(bool load, unsigned size, unsigned rt, unsigned rn, unsigned imm5) {
    const unsigned base = size == 4 ? 0x6000 : size == 1 ? 0x7000 : 0x8000;
    t16(h(base | load << 11 | (imm5 & 31) << 6 | rn << 3 | rt));
}
void ThumbAsm::ldst_sp16(bool load, unsigned rt, unsigned imm) {
    t16(h(0x9000 | load << 11 | rt << 8 | (imm & 0xFF)));
}
void ThumbAsm::add_sp_rd(unsigned rd, unsigned imm) {
    t16(h(0xA800 | rd << 8 | (imm & 0xFF)));
}
void ThumbAsm::sp_adjust(bool sub, unsigned imm7) {
    t16(h(0xB000 | sub << 7 | (imm7 & 0x7F)));
}
void ThumbAsm::extend16(unsigned op, unsigned rd, unsigned rm) {
    t16(h(0xB200 | op << 6 | rm << 3 | rd));
}
void ThumbAsm::rev(unsigned op, unsigned rd, unsigned rm) {
    t16(h(0xBA00 | op << 6 | rm << 3 | rd));
}
void ThumbAsm::push16(unsigned list, bool lr) {
    t16(h(0xB400 | lr << 8 | (list & 0xFF)));
}
void ThumbAsm::pop16(unsigned list, bool pc) {
    t16(h(0xBC00 | pc << 8 | (list & 0xFF)));
}
// count must be 1 to 4. With EQ, a count of 1 gives mask 1000 (BF08); a count of 2 gives 0100 for
// a Then (BF04) and 1100 for an Else (BF0C).
void ThumbAsm::it(Cond firstcond, unsigned count, unsigned then) {
    // Mask bit 3 - k holds firstcond<0> for a Then (its inverse for an Else) of instruction
    // k + 2; a 1 follows the last one.
    unsigned mask = 1u << (4 - count);
    for (unsigned k = 0; k + 1 < count; ++k) {
        const unsigned bit = ((then >> k) & 1) ? (firstcond & 1) : !(firstcond & 1);
        mask |= bit << (3 - k);
    }
    t16(h(0xBF00 | firstcond << 4 | mask));
}
void ThumbAsm::nop() {
    t16(0xBF00);
}
void ThumbAsm::ldm_stm16(bool load, unsigned rn, unsigned list) {
    t16(h(0xC000 | load << 11 | rn << 8 | (list & 0xFF)));
}

// imm12 is the already encoded modified immediate, not the plain value: up to 0xFF the two agree,
// above that the top bits select a byte pattern or rotation.
void ThumbAsm::dp_imm(DpOp op, bool s, unsigned rd, unsigned rn, unsigned imm12) {
    t32(h(0xF000 | split_i(imm12) | op << 5 | s << 4 | rn), h(split_low(imm12) | rd << 8));
}
// The shift amount is split into its upper three and lower two bits: 13 (01101) becomes imm3 = 3
// and imm2 = 1.
void ThumbAsm::dp_reg(DpOp op, bool s, unsigned rd, unsigned rn, unsigned rm, Shift type,
                      unsigned imm5) {
    t32(h(0xEA00 | op << 5 | s << 4 | rn),
        h(((imm5 >> 2) & 7) << 12 | rd << 8 | (imm5 & 3) << 6 | type << 4 | rm));
}
void ThumbAsm::addw(bool sub, unsigned rd, unsigned rn, unsigned imm12) {
    t32(h(0xF200 | split_i(imm12) | (sub ? 0b01010 : 0) << 4 | rn), h(split_low(imm12) | rd << 8));
}
// The top four bits take the Rn field and the other twelve are split as usual: 0x1234 into r0
// encodes as F241 2034.
void ThumbAsm::movw(unsigned rd, unsigned imm16) {
    t32(h(0xF200 | split_i(imm16) | 0b00100 << 4 | (imm16 >> 12 & 15)),
        h(split_low(imm16) | rd << 8));
}
void ThumbAsm::movt(unsigned rd, unsigned imm16) {
    t32(h(0xF200 | split_i(imm16) | 0b01100 << 4 | (imm16 >> 12 & 15)),
        h(split_low(imm16) | rd << 8));
}
// width must be at least 1, because the field stores width - 1 and an unsigned 0 would wrap to all
// ones.
void ThumbAsm::bitfield(bool sign, unsigned rd, unsigned rn, unsigned lsb, unsigned width) {
    t32(h(0xF200 | (sign ? 0b10100 : 0b11100) << 4 | rn),
        h((lsb >> 2) << 12 | rd << 8 | (lsb & 3) << 6 | (width - 1)));
}
void ThumbAsm::shift_reg(Shift type, bool s, unsigned rd, unsigned rn, unsigned rm) {
    t32(h(0xFA00 | type << 5 | s << 4 | rn), h(0xF000 | rd << 8 | rm));
}
void ThumbAsm::extend32(unsigned op, unsigned rd, unsigned rm, unsigned rot) {
    t32(h(0xFA0F | op << 4), h(0xF080 | rd << 8 | rot << 4 | rm));
}
void ThumbAsm::mul(unsigned rd, unsigned rn, unsigned rm) {
    t32(h(0xFB00 | rn), h(0xF000 | rd << 8 | rm));
}
void ThumbAsm::mull(bool sign, bool accumulate, unsigned lo, unsigned hi, unsigned rn,
                    unsigned rm) {
    t32(h(0xFB80 | accumulate << 6 | !sign << 5 | rn), h(lo << 12 | hi << 8 | rm));
}
void ThumbAsm::div(bool sign, unsigned rd, unsigned rn, unsigned rm) {
    t32(h((sign ? 0xFB90 : 0xFBB0) | rn), h(0xF0F0 | rd << 8 | rm));
}
// The encoding holds Rm twice, and both copies must name the same register.
void ThumbAsm::clz(unsigned rd, unsigned rm) {
    t32(h(0xFAB0 | rm), h(0xF080 | rd << 8 | rm));
}
void ThumbAsm::ldst_imm12(bool load, unsigned size, bool sign, unsigned rt, unsigned rn,
                          unsigned imm12) {
    t32(h(0xF880 | sign << 8 | size << 5 | load << 4 | rn), h(rt << 12 | (imm12 & 0xFFF)));
}
// Bit 11 (0x800) tells this form from the register-offset one. With p and u set and w clear the
// pattern means an unprivileged access (LDRT and its kin), so a plain positive offset belongs in
// ldst_imm12.
void ThumbAsm::ldst_imm8(bool load, unsigned size, bool sign, unsigned rt, unsigned rn,
                         unsigned imm, bool p, bool u, bool w) {
    t32(h(0xF800 | sign << 8 | size << 5 | load << 4 | rn),
        h(rt << 12 | 0x800 | p << 10 | u << 9 | w << 8 | (imm & 0xFF)));
}
void ThumbAsm::ldst_reg32(bool load, unsigned size, bool sign, unsigned rt, unsigned rn,
                          unsigned rm, unsigned lsl) {
    t32(h(0xF800 | sign << 8 | size << 5 | load << 4 | rn), h(rt << 12 | (lsl & 3) << 4 | rm));
}
// imm counts words. At least one of p and w must be set; with both clear the bits belong to other
// instructions, such as the exclusive accesses.
void ThumbAsm::ldrd_strd(bool load, unsigned rt, unsigned rt2, unsigned rn, unsigned imm, bool p,
                         bool u, bool w) {
    t32(h(0xE840 | p << 8 | u << 7 | w << 5 | load << 4 | rn),
        h(rt << 12 | rt2 << 8 | (imm & 0xFF)));
}
void ThumbAsm::ldm_stm32(bool load, bool db, bool w, unsigned rn, unsigned list) {
    t32(h((db ? 0xE900 : 0xE880) | w << 5 | load << 4 | rn), h(list));
}

// The fixup is recorded before the placeholder is emitted, so that code_.size() is still the index
// of this instruction. The other label emitters depend on the same order.
void ThumbAsm::b16(Label target, Cond c) {
    fixups_.push_back({Fix::B16, code_.size(), target, c});
    t16(0);
}
void ThumbAsm::b32(Label target, Cond c) {
    fixups_.push_back({Fix::B32, code_.size(), target, c});
    t32(0, 0);
}
void ThumbAsm::bl(Label target) {
    fixups_.push_back({Fix::Bl, code_.size(), target, 0});
    t32(0, 0);
}
// Unlike the plain branches, the placeholder already holds the opcode and register; finish() only
// ORs the offset in, so the offset bits must stay zero here.
void ThumbAsm::cbz(bool nonzero, unsigned rn, Label target) {
    fixups_.push_back({Fix::Cbz, code_.size(), target, 0});
    t16(h(0xB100 | nonzero << 11 | rn));
}
void ThumbAsm::ldr_lit16(unsigned rt, Label target) {
    fixups_.push_back({Fix::Lit16, code_.size(), target, 0});
    t16(h(0x4800 | rt << 8));
}
void ThumbAsm::adr16(unsigned rd, Label target) {
    fixups_.push_back({Fix::Adr16, code_.size(), target, 0});
    t16(h(0xA000 | rd << 8));
}
void ThumbAsm::ldr_lit32(unsigned size, bool sign, unsigned rt, Label target, unsigned offset) {
    fixups_.push_back({Fix::Lit32, code_.size(), target, offset});
    t32(h(0xF81F | sign << 8 | size << 5), h(rt << 12));
}
// The fixup's extra field carries rd here, since finish() encodes the whole instruction anew.
void ThumbAsm::movw_label(unsigned rd, Label target) {
    fixups_.push_back({Fix::MovwAbs, code_.size(), target, rd});
    t32(0, 0);
}
void ThumbAsm::movt_label(unsigned rd, Label target) {
    fixups_.push_back({Fix::MovtAbs, code_.size(), target, rd});
    t32(0, 0);
}

// Works on a copy, so it can be called again, also after more code was emitted. A label that no
// fixup uses may stay unbound.
std::vector<std::uint8_t> ThumbAsm::finish() const {
    std::vector<std::uint16_t> code = code_;
    auto fail = [](const char *what, std::int64_t offset) {
        throw std::logic_error(fmt::format("ThumbAsm: {} offset {} out of range", what, offset));
    };
    for (const Fixup &f : fixups_) {
        if (labels_.at(f.target) == kUnbound) throw std::logic_error("ThumbAsm: unbound label");
        const std::int64_t address = origin_ + 2 * static_cast<std::int64_t>(f.at);
        const std::int64_t target = origin_ + 2 * labels_[f.target];
        // The PC reads as the instruction's address plus 4, so a branch to itself has offset -4
        // and encodes as E7FE.
        const std::int64_t off = target - (address + 4);           // from the PC
        // Literal loads round the PC down to a word first: from an instruction at 0x08010002, a
        // literal at 0x08010008 is 4 bytes away, not 2.
        const std::int64_t lit = target - ((address + 4) & ~3ll);  // from Align(PC, 4)
        std::uint16_t &h1 = code[f.at];
        switch (f.kind) {
            case Fix::B16:
                // AL needs its own encoding: in the conditional form, condition value 14 is a
                // different instruction. It also reaches further.
                if (f.extra == AL) {
                    if (off < -2048 || off > 2046) fail("B", off);
                    h1 = h(0xE000 | ((off >> 1) & 0x7FF));
                } else {
                    if (off < -256 || off > 254) fail("B<c>", off);
                    h1 = h(0xD000 | f.extra << 8 | ((off >> 1) & 0xFF));
                }
                break;
            case Fix::B32:
            case Fix::Bl: {
                const unsigned s = off < 0;
                std::uint16_t &h2 = code[f.at + 1];
                if (f.kind == Fix::B32 && f.extra != AL) {
                    if (off < -(1 << 20) || off >= (1 << 20)) fail("B<c>.W", off);
                    // In the conditional form J1 and J2 are plain offset bits 18 and 19, without
                    // the sign mixing used below.
                    const unsigned j1 = (off >> 18) & 1, j2 = (off >> 19) & 1;
                    h1 = h(0xF000 | s << 10 | f.extra << 6 | ((off >> 12) & 0x3F));
                    h2 = h(0x8000 | j1 << 13 | j2 << 11 | ((off >> 1) & 0x7FF));
                } else {
                    if (off < -(1 << 24) || off >= (1 << 24)) fail("B.W/BL", off);
                    const unsigned i1 = (off >> 23) & 1, i2 = (off >> 22) & 1;
                    // J1 and J2 hold offset bits 23 and 22 inverted and XORed with the sign. Near
                    // targets in either direction therefore give 1 for both: forward !0 ^ 0,
                    // backward !1 ^ 1.
                    const unsigned j1 = !i1 ^ s, j2 = !i2 ^ s;
                    h1 = h(0xF000 | s << 10 | ((off >> 12) & 0x3FF));
                    h2 = h((f.kind == Fix::Bl ? 0xD000 : 0x9000) | j1 << 13 | j2 << 11 |
                           ((off >> 1) & 0x7FF));
                }
                break;
            }
            case Fix::Cbz:
                // CBZ reaches forward only. An offset of 70 puts 1 in bit 9 and 3 in bits 7:3.
                if (off < 0 || off > 126) fail("CBZ", off);
                h1 = h(h1 | ((off >> 6) & 1) << 9 | ((off >> 1) & 31) << 3);
                break;
            case Fix::Lit16:
            case Fix::Adr16:
                // The offset is stored in words without a sign, so the target must lie ahead and
                // be word-aligned.
                if (lit < 0 || lit > 1020 || lit % 4) fail("literal", lit);
                h1 = h(h1 | (lit >> 2));
                break;
            case Fix::Lit32: {
                const std::int64_t at = lit + f.extra;
                if (at < -4095 || at > 4095) fail("LDR.W literal", at);
                // The offset is stored as a magnitude with bit 7 of the first halfword meaning
                // add: -8 leaves that bit clear and stores 8.
                if (at >= 0) h1 = h(h1 | 1u << 7);
                code[f.at + 1] = h(code[f.at + 1] | (at < 0 ? -at : at));
                break;
            }
            case Fix::MovwAbs:
            case Fix::MovtAbs: {
                // Bit 0 marks Thumb state for BX and BLX. A target at 0x08010010 gives 0x0011 for
                // the low half and 0x0801 for the high one.
                const std::uint32_t value = static_cast<std::uint32_t>(target) | 1u;
                const unsigned imm16 = f.kind == Fix::MovwAbs ? value & 0xFFFF : value >> 16;
                // A scratch assembler reuses the movw and movt encoders, and its two halfwords
                // replace the placeholder. Its origin plays no part.
                ThumbAsm one(0);
                if (f.kind == Fix::MovwAbs)
                    one.movw(f.extra, imm16);
                else
                    one.movt(f.extra, imm16);
                h1 = one.code_[0];
                code[f.at + 1] = one.code_[1];
                break;
            }
        }
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(2 * code.size());
    // Thumb code is stored as little-endian halfwords, the first halfword of a 32-bit instruction
    // leading: F380 8808 becomes 80 F3 08 88.
    for (std::uint16_t v : code) {
        bytes.push_back(static_cast<std::uint8_t>(v));
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    return bytes;
}

}  // namespace corvale::sim::test
