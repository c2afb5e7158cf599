/*
 * Turns Thumb code in flash and RAM into instruction descriptions and blocks. Capstone's output
 * goes through describe into two tables with one slot per halfword; decode_block then walks the
 * slots, sums costs, proves alignments and, for suitable flash blocks, adds the ops the board's
 * engine runs. Blocks are cached by start and size: known looks one up, and decode_block decodes
 * afresh and replaces what was stored. Block steps point into the tables and recent_ points into
 * blocks_, so clear empties them together. RAM blocks keep a copy of their bytes, by which known
 * notices rewritten code.
 */
#include "cpu/decoder.h"

#include <algorithm>
#include <bit>
#include <optional>

#include <capstone/capstone.h>
#include <unicorn/unicorn.h>

#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "chip/memory_map.h"
#include "cpu/fixed_to_float.h"
#include "cpu/stack_pointer.h"
#include "cpu/timing.h"

namespace corvale::sim {
namespace {

constexpr std::uint32_t kFlashBase = chip::kFlash.base;
constexpr std::uint32_t kRamBase = chip::kSram.base;

bool is_one_of(unsigned id, std::initializer_list<unsigned> ids) {
    for (unsigned x : ids)
        if (x == id) return true;
    return false;
}

// Which alignment check a single load or store needs (Insn::kAligned, kUnalignable): none where
// its address is aligned whatever the registers hold (an SP or PC base with an aligned offset).
void mark_alignment(unsigned id, std::uint32_t address, Insn &out) {
    // The exclusives and the doubled forms fault on a misaligned address whatever the
    // configuration, hence kAligned; plain loads and stores fault only when the core is set to
    // trap them, hence kUnalignable.
    const bool exclusive =
        is_one_of(id, {ARM_INS_LDREX, ARM_INS_STREX, ARM_INS_LDREXH, ARM_INS_STREXH});
    const bool doubled = is_one_of(id, {ARM_INS_LDRD, ARM_INS_STRD, ARM_INS_VLDR, ARM_INS_VSTR});
    // LDRD and a double-precision VLDR move 8 bytes but need only word alignment, so LDRD r0, r1,
    // [sp, #4] passes without a check.
    const unsigned align = doubled ? 4 : out.width;
    if (align < 2) return;
    if (!out.index && out.base == UC_ARM_REG_SP && out.disp % static_cast<int>(align) == 0) return;
    // PC reads as the instruction's address plus 4, rounded down to a word. At address 0x102 with
    // displacement 8: 0x106 rounds to 0x104, and 0x10C is a multiple of 4, so no check is needed.
    if (!out.index && out.base == UC_ARM_REG_PC &&
        (((address + 4) & ~3u) + static_cast<std::uint32_t>(out.disp)) % align == 0)
        return;
    out.flags |= exclusive || doubled ? Insn::kAligned : Insn::kUnalignable;
}

// Insn::kSpAlign for a write to SP as the destination but by ADD or SUB of SP and a multiple of 4
// (and MSR, which the board performs itself).
void mark_stack_alignment(unsigned id, const cs_arm &arm, Insn &out) {
    // Leaves at once unless operand 0 is SP and is written. PUSH, POP and their floating-point
    // forms move SP by whole words, so they cannot misalign it.
    if (arm.op_count == 0 || arm.operands[0].type != ARM_OP_REG ||
        arm.operands[0].reg != ARM_REG_SP || !(arm.operands[0].access & CS_AC_WRITE) ||
        is_one_of(id, {ARM_INS_MSR, ARM_INS_PUSH, ARM_INS_POP, ARM_INS_VPUSH, ARM_INS_VPOP}))
        return;
    if (is_one_of(id, {ARM_INS_ADD, ARM_INS_SUB, ARM_INS_ADDW, ARM_INS_SUBW})) {
        // Each operand must be SP itself or an immediate that is a multiple of 4. ADD sp, sp, #8
        // keeps SP aligned and gets no flag; ADD sp, r7 depends on r7, and SUBW sp, sp, #6 breaks
        // the alignment, so both are flagged.
        bool aligned = true;
        for (unsigned i = 0; i < arm.op_count; ++i) {
            const cs_arm_op &op = arm.operands[i];
            if (op.type == ARM_OP_IMM)
                aligned = aligned && op.imm % 4 == 0;
            else
                aligned = aligned && op.type == ARM_OP_REG && op.reg == ARM_REG_SP;
        }
        if (aligned) return;
    }
    out.flags |= Insn::kSpAlign;
}

// Fills a slot from one Capstone instruction. Flags are OR-ed in and fields left at their defaults
// where they do not apply, so out must be a fresh Insn; the handle needs Capstone's detail option
// on, or in.detail is not there to read.
void describe(csh handle, const cs_insn &in, Insn &out) {
    const cs_arm &arm = in.detail->arm;
    out.size = static_cast<std::uint8_t>(in.size);
    out.cost = static_cast<std::uint8_t>(timing::instruction_cycles(in));
    out.cond = static_cast<std::uint8_t>(arm.cc);
    const unsigned id = in.id;

    if (in.mnemonic[0] == 'v') out.flags |= Insn::kFp;
    // Both tests look at two halfwords, which a 16-bit instruction does not have.
    if (in.size == 4 && is_fixed_to_float(in.bytes)) out.flags |= Insn::kFixedToFloat;
    if (in.size == 4 && is_stack_pointer_msr(in.bytes)) out.flags |= Insn::kStackMsr;
    // decode_block keeps a block with any kSystem instruction away from the board's engine, so an
    // instruction added here changes who runs its whole block.
    if (is_one_of(id, {ARM_INS_SVC, ARM_INS_BKPT, ARM_INS_UDF, ARM_INS_MSR, ARM_INS_CPS,
                       ARM_INS_WFI, ARM_INS_WFE, ARM_INS_SEV}))
        out.flags |= Insn::kSystem;
    if (is_one_of(id, {ARM_INS_WFI, ARM_INS_WFE, ARM_INS_SEV})) out.flags |= Insn::kSleep;
    if (is_one_of(id, {ARM_INS_MSR, ARM_INS_CPS})) out.flags |= Insn::kMask;

    cs_regs read, written;
    std::uint8_t nread = 0, nwritten = 0;
    // Covers implicit register writes as well as operands, such as LR in BL.
    if (cs_regs_access(handle, &in, read, &nread, written, &nwritten) == CS_ERR_OK) {
        for (unsigned i = 0; i < nwritten; ++i) {
            if (written[i] == ARM_REG_PC) out.flags |= Insn::kBranch;
            if (written[i] == ARM_REG_SP) out.flags |= Insn::kSpWrite;
            const int id = unicorn_register(written[i]);
            // Bit n of writes stands for rn, with SP, LR and PC as 13, 14 and 15. Their Unicorn
            // ids do not follow on from r12's, so they are mapped one by one; unicorn_register
            // gives 0 for flags and floating-point registers, which set no bit.
            if (id >= UC_ARM_REG_R0 && id <= UC_ARM_REG_R12)
                out.writes |= static_cast<std::uint16_t>(1u << (id - UC_ARM_REG_R0));
            else if (id == UC_ARM_REG_SP || id == UC_ARM_REG_LR || id == UC_ARM_REG_PC)
                out.writes |= static_cast<std::uint16_t>(1u << (id == UC_ARM_REG_SP   ? 13
                                                                : id == UC_ARM_REG_LR ? 14
                                                                                      : 15));
        }
    }
    // The branch flag is the union of several tests: register writes above, Capstone's groups and
    // the named instructions here, and PC among the operands below. An instruction needs to
    // satisfy just one of them.
    if (cs_insn_group(handle, &in, CS_GRP_JUMP) || cs_insn_group(handle, &in, CS_GRP_CALL) ||
        cs_insn_group(handle, &in, CS_GRP_RET) ||
        is_one_of(id, {ARM_INS_B, ARM_INS_BL, ARM_INS_BX, ARM_INS_BLX, ARM_INS_CBZ, ARM_INS_CBNZ,
                       ARM_INS_TBB, ARM_INS_TBH}))
        out.flags |= Insn::kBranch;
    for (unsigned i = 0; i < arm.op_count; ++i) {
        const cs_arm_op &op = arm.operands[i];
        if (op.type != ARM_OP_REG) continue;
        // In POP and LDM, PC may stand anywhere in the register list. For LDR, MOV and ADD the
        // position matters: MOV pc, r3 branches, while MOV r3, pc merely reads PC as operand 1.
        if (op.reg == ARM_REG_PC &&
            (is_one_of(id, {ARM_INS_POP, ARM_INS_LDM, ARM_INS_LDMDB}) ||
             (i == 0 && is_one_of(id, {ARM_INS_LDR, ARM_INS_MOV, ARM_INS_ADD}))))
            out.flags |= Insn::kBranch;
        if (op.reg == ARM_REG_SP && i == 0 && (op.access & CS_AC_WRITE))
            out.flags |= Insn::kSpWrite;
    }
    if (is_one_of(id, {ARM_INS_PUSH, ARM_INS_POP, ARM_INS_VPUSH, ARM_INS_VPOP}))
        out.flags |= Insn::kSpWrite;
    mark_stack_alignment(id, arm, out);
    // Capstone gives a branch's target as an absolute address, so a branch to itself is one whose
    // immediate equals its own address. A conditional one does not count, since it may fall
    // through.
    if (id == ARM_INS_B && (arm.cc == ARM_CC_AL || arm.cc == ARM_CC_INVALID) && arm.op_count == 1 &&
        arm.operands[0].type == ARM_OP_IMM &&
        static_cast<std::uint32_t>(arm.operands[0].imm) == in.address)
        out.flags |= Insn::kSelfLoop;

    // Data accesses.
    const bool store =
        is_one_of(id, {ARM_INS_STR, ARM_INS_STRB, ARM_INS_STRH, ARM_INS_STRT, ARM_INS_STRBT,
                       ARM_INS_STRHT, ARM_INS_STREX, ARM_INS_STREXB, ARM_INS_STREXH, ARM_INS_STRD,
                       ARM_INS_STM, ARM_INS_STMDB, ARM_INS_PUSH, ARM_INS_VSTR, ARM_INS_VPUSH,
                       ARM_INS_VSTMIA, ARM_INS_VSTMDB});
    const bool load = is_one_of(
        id, {ARM_INS_LDR,    ARM_INS_LDRB,   ARM_INS_LDRH,   ARM_INS_LDRSB,  ARM_INS_LDRSH,
             ARM_INS_LDRT,   ARM_INS_LDRBT,  ARM_INS_LDRHT,  ARM_INS_LDRSBT, ARM_INS_LDRSHT,
             ARM_INS_LDREX,  ARM_INS_LDREXB, ARM_INS_LDREXH, ARM_INS_LDRD,   ARM_INS_LDM,
             ARM_INS_LDMDB,  ARM_INS_POP,    ARM_INS_VLDR,   ARM_INS_VPOP,   ARM_INS_VLDMIA,
             ARM_INS_VLDMDB, ARM_INS_TBB,    ARM_INS_TBH});
    if (store) out.flags |= Insn::kStore;
    if (load) out.flags |= Insn::kLoad;
    if (is_one_of(id, {ARM_INS_UDIV, ARM_INS_SDIV}) && arm.op_count >= 2) {
        out.flags |= Insn::kDivide;
        // A division borrows index for its divisor, the last operand in both the two- and
        // three-operand forms: r2 in UDIV r0, r1, r2. It is no memory access, so the function
        // returns just below and index must be read together with kDivide.
        out.index = unicorn_register(arm.operands[arm.op_count - 1].reg);
    }
    if (!store && !load) return;

    if (is_one_of(id, {ARM_INS_PUSH, ARM_INS_POP, ARM_INS_VPUSH, ARM_INS_VPOP, ARM_INS_LDM,
                       ARM_INS_LDMDB, ARM_INS_STM, ARM_INS_STMDB, ARM_INS_VLDMIA, ARM_INS_VLDMDB,
                       ARM_INS_VSTMIA, ARM_INS_VSTMDB})) {
        const bool stack = is_one_of(id, {ARM_INS_PUSH, ARM_INS_POP, ARM_INS_VPUSH, ARM_INS_VPOP});
        const bool descending = is_one_of(id, {ARM_INS_PUSH, ARM_INS_VPUSH, ARM_INS_LDMDB,
                                               ARM_INS_STMDB, ARM_INS_VLDMDB, ARM_INS_VSTMDB});
        // For a descending transfer the lowest address touched is the base minus count times
        // width; prove_aligned relies on this.
        out.mem = descending ? Insn::Mem::Descending : Insn::Mem::Ascending;
        out.base = stack ? UC_ARM_REG_SP : unicorn_register(arm.operands[0].reg);
        unsigned regs = 0, width = 4;
        // PUSH and POP have no base operand, so their list starts at operand 0; the others have
        // the base there and the list from 1. width is per register: VPUSH {d8, d9} gives count 2
        // and width 8, PUSH {r4, lr} count 2 and width 4.
        for (unsigned i = stack ? 0 : 1; i < arm.op_count; ++i) {
            if (arm.operands[i].type != ARM_OP_REG) continue;
            ++regs;
            if (arm.operands[i].reg >= ARM_REG_D0 && arm.operands[i].reg <= ARM_REG_D31) width = 8;
        }
        out.count = static_cast<std::uint8_t>(regs);
        out.width = static_cast<std::uint8_t>(width);
        // SP is word-aligned (its bits 1:0 are zero): PUSH, POP, VPUSH and VPOP always are.
        if (out.base != UC_ARM_REG_SP) out.flags |= Insn::kAligned;
        return;
    }
    for (unsigned i = 0; i < arm.op_count; ++i) {
        const cs_arm_op &op = arm.operands[i];
        if (op.type != ARM_OP_MEM) continue;
        out.mem = Insn::Mem::Single;
        out.base = unicorn_register(op.mem.base);
        // Becomes 0 when there is no index register, which is what the tests of !index rely on.
        out.index = unicorn_register(op.mem.index);
        out.disp = op.mem.disp;
        // Capstone 4 gives the index's shift of a Thumb-2 form ([r7, r6, lsl #2]) as the
        // operand's shift, leaving mem.lshift 0.
        out.shift = static_cast<std::uint8_t>(op.mem.lshift                  ? op.mem.lshift
                                              : op.shift.type == ARM_SFT_LSL ? op.shift.value
                                                                             : 0);
        out.subtract = op.mem.scale < 0 || op.subtracted;
        // An operand after the memory one is the post-increment: LDR r0, [r1], #4 accesses r1
        // itself, whereas LDR r0, [r1, #4]! has the memory operand last and accesses r1 + 4.
        out.post_index = arm.writeback && i + 1 < arm.op_count;
        break;
    }
    // For these single accesses width is the bytes moved in all, not per register: LDRD's two
    // words make 8. TBB and TBH count as loads of the byte or halfword they read from their table.
    switch (id) {
        case ARM_INS_LDRB:
        case ARM_INS_STRB:
        case ARM_INS_LDRSB:
        case ARM_INS_LDRBT:
        case ARM_INS_STRBT:
        case ARM_INS_LDRSBT:
        case ARM_INS_LDREXB:
        case ARM_INS_STREXB:
        case ARM_INS_TBB:
            out.width = 1;
            break;
        case ARM_INS_LDRH:
        case ARM_INS_STRH:
        case ARM_INS_LDRSH:
        case ARM_INS_LDRHT:
        case ARM_INS_STRHT:
        case ARM_INS_LDRSHT:
        case ARM_INS_LDREXH:
        case ARM_INS_STREXH:
        case ARM_INS_TBH:
            out.width = 2;
            break;
        case ARM_INS_LDRD:
        case ARM_INS_STRD:
            out.width = 8;
            break;
        case ARM_INS_VLDR:
        case ARM_INS_VSTR:
            out.width =
                (arm.operands[0].reg >= ARM_REG_D0 && arm.operands[0].reg <= ARM_REG_D31) ? 8 : 4;
            break;
        default:
            out.width = 4;
    }
    // Comes last because it reads the base, index, displacement and width set above.
    mark_alignment(id, static_cast<std::uint32_t>(in.address), out);
}

// r0-r12 as 0-12, -1 for any other Unicorn id.
int core_index(int id) {
    return id >= UC_ARM_REG_R0 && id <= UC_ARM_REG_R12 ? id - UC_ARM_REG_R0 : -1;
}

}  // namespace

// The most common base of a load or store is an address loaded from the literal pool just
// before (a global's): such an access is as aligned as that constant says, and needs no check.
void Decoder::prove_aligned(Block &b) const {
    // What each of r0-r12 holds at this point, where a literal load earlier in the same block
    // shows it. It starts empty: nothing is assumed about the registers on entry.
    std::array<std::optional<std::uint32_t>, 13> known{};
    for (Block::Step &s : b.steps) {
        const Insn &in = *s.insn;
        const int base = core_index(in.base);
        if (in.has(Insn::kAligned | Insn::kUnalignable) && base >= 0 && !in.index && known[base]) {
            // Works out the lowest address accessed. With r3 known as 0x20000100, STR r0, [r3, #6]
            // gives 0x20000106, not a multiple of 4, so the check stays; STMDB r3!, {r0-r2} starts
            // 12 lower, at 0x200000F4, and is proved. A post-indexed access uses the base
            // unchanged.
            std::uint32_t lo = *known[base];
            if (in.mem == Insn::Mem::Single && !in.post_index)
                lo += static_cast<std::uint32_t>(in.disp);
            else if (in.mem == Insn::Mem::Descending)
                lo -= std::uint32_t{in.count} * in.width;
            s.aligned = lo % in.alignment() == 0;
        }
        // The load must be certain to happen, so a condition rules it out (0 and 15 are Capstone's
        // codes for none and AL). Exactly one core register written also rules out a VLDR, which
        // has the same base and width but writes none.
        const bool literal = in.has(Insn::kLoad) && in.mem == Insn::Mem::Single &&
                             in.base == UC_ARM_REG_PC && !in.index && in.width == 4 &&
                             (in.cond == 0 || in.cond >= 15) && std::popcount(in.writes) == 1;
        // After the check and before the new value is recorded: LDR r3, [r3] must be judged by the
        // old r3, and a literal load must not erase what it has just loaded. A conditional write
        // forgets the register too, since it may have happened.
        for (unsigned r = 0; r < known.size(); ++r)
            if (in.writes & (1u << r)) known[r].reset();
        if (literal) {
            const std::uint32_t at = ((s.address + 4) & ~3u) + static_cast<std::uint32_t>(in.disp);
            const std::uint8_t *word = code(at, 4);
            const int rd = std::countr_zero(in.writes);
            // No word where the address lies outside flash and RAM. SP, LR and PC have no entry in
            // known.
            if (word && rd < 13) {
                std::uint32_t value = 0;
                std::memcpy(&value, word, 4);
                known[static_cast<unsigned>(rd)] = value;
            }
        }
    }
}

// Maps a Capstone register id to Unicorn's. Both number r0-r12 consecutively, so an offset does
// for those. Anything else but SP, LR and PC, including Capstone's id for no register, gives 0,
// which callers read as none.
int unicorn_register(int reg) {
    if (reg >= ARM_REG_R0 && reg <= ARM_REG_R12) return UC_ARM_REG_R0 + (reg - ARM_REG_R0);
    switch (reg) {
        case ARM_REG_SP:
            return UC_ARM_REG_SP;
        case ARM_REG_LR:
            return UC_ARM_REG_LR;
        case ARM_REG_PC:
            return UC_ARM_REG_PC;
        default:
            return 0;
    }
}

// Keeps the flash and RAM pointers without copying, so both memories must outlive the decoder and
// later writes to them are seen. Thumb instructions start on halfwords, hence one slot per 2
// bytes: 512 KiB of flash makes 262144 slots.
Decoder::Decoder(const std::uint8_t *flash, std::uint32_t flash_size, const std::uint8_t *ram,
                 std::uint32_t ram_size)
    : flash_(flash),
      ram_(ram),
      flash_size_(flash_size),
      ram_size_(ram_size),
      flash_table_(flash_size / 2),
      ram_table_(ram_size / 2) {
    csh h = 0;
    if (cs_open(CS_ARCH_ARM, static_cast<cs_mode>(CS_MODE_THUMB | CS_MODE_MCLASS), &h) != CS_ERR_OK)
        throw std::runtime_error("Capstone cannot open an Arm Thumb disassembler");
    // Without details describe would have no operands, and cs_regs_access would fail.
    cs_option(h, CS_OPT_DETAIL, CS_OPT_ON);
    handle_ = h;
}

// cs_close takes a pointer and zeroes the handle behind it, so it gets a local copy.
Decoder::~Decoder() {
    csh h = handle_;
    cs_close(&h);
}

// Forgets everything decoded. Needed when flash contents change, because known compares bytes for
// RAM blocks only.
void Decoder::clear() {
    if (fresh_) return;  // the tables are as constructed (megabytes not written again)
    fresh_ = true;
    ram_code_ = false;
    std::fill(flash_table_.begin(), flash_table_.end(), Insn{});
    std::fill(ram_table_.begin(), ram_table_.end(), Insn{});
    blocks_.clear();
    in_it_blocks_.clear();
    // These point at elements of blocks_, just destroyed; a leftover one would be followed by the
    // next known.
    recent_.fill(nullptr);
}

// Gives both views of flash one address, so they share slots: 0x200 becomes kFlashBase + 0x200.
// Other addresses pass unchanged.
std::uint32_t Decoder::normalize(std::uint32_t address) const {
    return address < flash_size_ ? address + kFlashBase : address;  // the alias at 0
}

// The slot for the halfword at an address, or null outside flash and RAM. The unsigned differences
// wrap for addresses below a base and so fail the same comparison.
Insn *Decoder::slot(std::uint32_t address) {
    address = normalize(address);
    if (address - kFlashBase < flash_size_) return &flash_table_[(address - kFlashBase) / 2];
    if (address - kRamBase < ram_size_) return &ram_table_[(address - kRamBase) / 2];
    return nullptr;
}

// The whole range must fit in one memory, else null. Comparing size with what remains after the
// offset avoids a sum that could overflow: 4 bytes asked for at the last halfword of flash give
// null, 2 bytes succeed.
const std::uint8_t *Decoder::code(std::uint32_t address, std::uint32_t size) const {
    if (address < flash_size_) address += kFlashBase;
    if (address - kFlashBase < flash_size_ && size <= flash_size_ - (address - kFlashBase))
        return flash_ + (address - kFlashBase);
    if (address - kRamBase < ram_size_ && size <= ram_size_ - (address - kRamBase))
        return ram_ + (address - kRamBase);
    return nullptr;
}

// Fills the slots of a range, overwriting what they held. If the range does not lie wholly in
// flash or RAM, the slots stay as they are.
void Decoder::decode_range(std::uint32_t start, std::uint32_t size, unsigned itstate) {
    fresh_ = false;
    if (start - kRamBase < ram_size_) ram_code_ = true;
    const std::uint8_t *bytes = code(start, size);
    if (!bytes) return;
    csh h = handle_;
    cs_insn *insns = nullptr;
    std::size_t n = 0, first = 0;
    if (itstate & 0xF) {
        // Capstone keeps IT state only within one call: the range goes behind an IT instruction
        // that starts the same ITSTATE (IT firstcond:mask is ITSTATE at its first instruction).
        std::vector<std::uint8_t> behind_it(size + 2);
        // Low byte first, as Thumb halfwords lie in memory: ITSTATE 0x08 becomes the bytes 08 BF,
        // IT EQ covering one instruction.
        behind_it[0] = static_cast<std::uint8_t>(itstate);
        behind_it[1] = 0xBF;
        std::memcpy(behind_it.data() + 2, bytes, size);
        // Starting 2 bytes early gives the real instructions their true addresses, on which branch
        // targets depend. first = 1 then skips the added IT.
        n = cs_disasm(h, behind_it.data(), size + 2, start - 2, 0, &insns);
        first = 1;
        if (n == 0 || insns[0].address != start - 2) {  // not an IT Capstone takes: as it stands
            if (insns) cs_free(insns, n);
            insns = nullptr;
            itstate = 0;
        }
    }
    // Also reached from the fallback above, which clears itstate for this purpose.
    if ((itstate & 0xF) == 0) {
        n = cs_disasm(h, bytes, size, start, 0, &insns);
        first = 0;
    }
    std::uint32_t at = start;
    for (std::size_t i = first; i < n; ++i) {
        Insn *s = slot(static_cast<std::uint32_t>(insns[i].address));
        if (!s) continue;
        *s = Insn{};
        describe(h, insns[i], *s);
        s->address = normalize(static_cast<std::uint32_t>(insns[i].address));
        // Capstone stops at the first instruction it refuses, so after the loop at marks where the
        // placeholders begin, or the end of the range.
        at = static_cast<std::uint32_t>(insns[i].address) + s->size;
    }
    if (insns) cs_free(insns, n);
    // Whatever Capstone refused (an instruction this core does not have): 2-byte placeholders.
    for (; at < start + size; at += 2) {
        Insn *s = slot(at);
        if (!s) break;
        *s = Insn{};
        s->address = normalize(at);
        // A size other than 0 marks the slot as decoded for at, and the flags keep the block off
        // the engine.
        s->size = 2;
        s->flags = Insn::kInvalid | Insn::kSystem;
    }
}

const Insn *Decoder::at(std::uint32_t address) {
    Insn *s = slot(address);
    if (!s) return nullptr;
    // Size 0 marks a slot not yet decoded. Four bytes hold the longest Thumb instruction; where
    // they cannot be read the slot stays empty and the result is null.
    if (s->size == 0 || s->address != normalize(address)) {
        decode_range(address, 4);
        if (s->size == 0) return nullptr;
    }
    return s;
}

const Block *Decoder::known(std::uint32_t start, std::uint32_t size) {
    const std::uint64_t key = (static_cast<std::uint64_t>(start) << 32) | size;
    // A small direct-mapped cache in front of blocks_, indexed by halfword address; the mask needs
    // its size to be a power of two. Being a reference, recent updates the entry when the map
    // supplies the block.
    Block *&recent = recent_[(start >> 1) & (recent_.size() - 1)];
    const bool in_ram = start - kRamBase < ram_size_;
    // Two blocks can share an entry, so start and size are both checked. A RAM block must also
    // still match its saved bytes; if the code was rewritten the answer is null and the caller has
    // to decode it again.
    if (recent && recent->start == start && recent->end - recent->start == size &&
        (!in_ram || std::memcmp(recent->bytes.data(), code(start, size), size) == 0))
        return recent;
    auto it = blocks_.find(key);
    if (it != blocks_.end() &&
        (!in_ram || std::memcmp(it->second.bytes.data(), code(start, size), size) == 0)) {
        recent = &it->second;
        return recent;
    }
    return nullptr;
}

const Block &Decoder::decode_block(std::uint32_t start, std::uint32_t size, unsigned itstate) {
    const std::uint64_t key = (static_cast<std::uint64_t>(start) << 32) | size;
    Block *&recent = recent_[(start >> 1) & (recent_.size() - 1)];
    const bool in_ram = start - kRamBase < ram_size_;
    // Must precede the walk: at then finds the slots filled with the conditions this ITSTATE
    // gives.
    decode_range(start, size, itstate);
    Block b;
    b.start = start;
    b.end = start + size;
    for (std::uint32_t a = start; a < b.end;) {
        const Insn *in = at(a);
        if (!in) break;
        // Each step records the cost and count before it, so a cut there knows what has run. Costs
        // 1, 2, 1 give 0, 1, 3 and a block cost of 4.
        b.steps.push_back(Block::Step{a, b.cost, b.count, false, in});
        b.cost += in->cost;
        b.count += 1;
        b.flags |= in->flags;
        if (a == start && in->has(Insn::kSelfLoop)) b.self_loop = true;
        if (a + in->size >= b.end) b.ends_in_branch = in->has(Insn::kBranch);
        a += in->size;
    }
    prove_aligned(b);
    // From the end backwards: how many loads (stores) lie ahead of each step, and the first.
    for (const std::uint16_t kind : {Insn::kLoad, Insn::kStore}) {
        unsigned ahead = 0;
        std::int32_t first = -1;
        for (std::size_t k = b.steps.size(); k-- > 0;) {
            const Insn &in = *b.steps[k].insn;
            if (in.has(kind)) {
                ++ahead;
                first = static_cast<std::int32_t>(k);
            }
            // first is -1 while nothing of this kind lies ahead; max keeps the index valid, and
            // ahead == 0 then makes the result -1. For load, add, load the three steps get
            // sole_load -1, 2, 2, as a step counts itself.
            const Insn &sole = *b.steps[static_cast<std::size_t>(std::max(first, 0))].insn;
            const bool single = ahead == 1 && sole.mem == Insn::Mem::Single && sole.width != 8;
            (kind == Insn::kLoad ? b.steps[k].sole_load : b.steps[k].sole_store) =
                single ? first : -1;
        }
    }
    // Only flash blocks qualify, since ops are made once and flash is taken as unchanged until
    // clear. A self-loop or any system, invalid or SP-misaligning instruction rules the block out.
    if (start - kFlashBase < flash_size_ && !b.self_loop &&
        !(b.flags & (Insn::kSystem | Insn::kInvalid | Insn::kSpAlign))) {
        b.runnable = !b.steps.empty();
        unsigned it_left = 0;  // instructions of an IT block still to come
        for (std::size_t k = 0; k < b.steps.size() && b.runnable; ++k) {
            const Block::Step &s = b.steps[k];
            const std::uint32_t left = b.end - s.address;
            Op op;
            const unsigned n = decode_op(code(s.address, std::min(left, 4u)), left, s.address, op);
            const bool branch =
                op.kind == Op::Kind::Branch || op.kind == Op::Kind::CompareBranch ||
                op.kind == Op::Kind::BranchLink || op.kind == Op::Kind::BranchExchange ||
                op.kind == Op::Kind::TableBranch || (op.kind == Op::Kind::Load && op.rd == 15) ||
                (op.kind == Op::Kind::LoadMultiple && (op.list & 0x8000));
            const bool last = k + 1 == b.steps.size();
            // An IT block must end within the block: the engine carries no ITSTATE from one
            // block to the next (one Unicorn starts inside an IT block is entered_in_it's).
            if (op.kind == Op::Kind::It) {
                // The lowest set bit of the mask gives the length: 1000 covers 1 instruction, 0100
                // covers 2, 0001 covers 4. An IT at step 2 covering 2 needs step 4 to exist, so a
                // block of 4 steps is refused.
                const unsigned covered = 4u - static_cast<unsigned>(__builtin_ctz(op.imm & 0xF));
                if (k + covered >= b.steps.size()) b.runnable = false;
            }
            // decode_op and Capstone must agree on the length, or ops would drift from the steps.
            // A branch before the last step would leave the block in its middle.
            if (op.kind == Op::Kind::Invalid || n != s.insn->size || (branch && !last)) {
                b.runnable = false;
            }
            b.ops.push_back(op);
            // Inside an IT block an instruction may be skipped, and a flag-setting 16-bit form
            // does not set flags: the general path runs those.
            FastOp fast = it_left ? FastOp{} : specialise(op, flash_, kFlashBase, flash_size_);
            fast.pc = s.address;
            fast.cost_before = static_cast<std::uint16_t>(s.cost_before);
            fast.count_before = static_cast<std::uint16_t>(s.count_before);
            if (s.cost_before > 0xFFFF || s.count_before > 0xFFFF) fast = FastOp{};  // too long
            b.fast.push_back(fast);
            // Counted down before an IT sets it, so the IT itself is not counted: after one
            // covering 2, exactly the next two steps take the general path.
            if (it_left) --it_left;
            if (op.kind == Op::Kind::It)
                it_left = 4u - static_cast<unsigned>(__builtin_ctz(op.imm & 0xF));
        }
        if (!b.runnable) {
            // The loop may have stopped midway; a block has either one op and one fast op per step
            // or none.
            b.ops.clear();
            b.fast.clear();
        } else if (b.fast.size() >= 2 && b.fast.back().code == FastOp::Code::Bcc) {
            FastOp &last = b.fast[b.fast.size() - 2];
            using C = FastOp::Code;
            // Marks a compare or flag-setting operation that directly precedes the closing
            // conditional branch.
            last.then_bcc = last.code == C::CmpImm || last.code == C::CmpReg ||
                            last.code == C::MovsShift || last.code == C::AluImmS ||
                            last.code == C::AluRegS;
        }
    }
    if (in_ram) {
        const std::uint8_t *bytes = code(start, size);
        if (bytes) b.bytes.assign(bytes, bytes + size);
    }
    // Assigning over an existing entry changes the block that earlier callers may still refer to,
    // including its steps and ops.
    Block &stored = blocks_[key] = std::move(b);
    recent = &stored;
    return stored;
}

// A variant of a runnable block for entry with `remaining` instructions of an IT block still to
// run. Null if there are none, or if they would reach past the block's end, because the engine
// cannot carry ITSTATE onward.
const Block *Decoder::entered_in_it(const Block &b, unsigned remaining) {
    if (!b.runnable || remaining == 0 || remaining > b.steps.size()) return nullptr;
    const std::uint64_t key = (static_cast<std::uint64_t>(b.start) << 32) | (b.end - b.start);
    auto it = in_it_blocks_.find(key);
    if (it != in_it_blocks_.end()) return &it->second;
    Block entered = b;
    entered.successors = {};
    entered.visits = 0;
    // The first four steps turn general whatever `remaining` is, so one variant serves every value
    // and the key can leave it out. Position, cost and count are kept, as a cut still needs them.
    entered.short_runs = 0;
    // An IT block holds at most four instructions; no IT instruction can be among them.
    for (std::size_t k = 0; k < std::min<std::size_t>(4, entered.fast.size()); ++k) {
        const FastOp &was = entered.fast[k];
        FastOp general;
        general.pc = was.pc;
        general.cost_before = was.cost_before;
        general.count_before = was.count_before;
        entered.fast[k] = general;
    }
    return &(in_it_blocks_[key] = std::move(entered));
}

// Sums cost and count over the instructions that start in [from, to); one that crosses `to` counts
// in full. An empty range gives zeros, and an address without an instruction ends the sum early.
void Decoder::span(std::uint32_t from, std::uint32_t to, std::uint32_t &cost,
                   std::uint32_t &count) {
    cost = 0;
    count = 0;
    for (std::uint32_t a = from; a < to;) {
        const Insn *in = at(a);
        if (!in) break;
        cost += in->cost;
        count += 1;
        a += in->size;
    }
}

// Stops at the first match. Reaching an address without an instruction answers false, the same as
// finding no match.
bool Decoder::any(std::uint32_t from, std::uint32_t to, std::uint16_t mask) {
    for (std::uint32_t a = from; a < to;) {
        const Insn *in = at(a);
        if (!in) return false;
        if (in->has(mask)) return true;
        a += in->size;
    }
    return false;
}

std::string Decoder::disassemble(std::uint32_t address) {
    const std::uint8_t *bytes = code(address, 4);
    // The last halfword of a memory has just 2 bytes to read, enough for a 16-bit instruction.
    if (!bytes) bytes = code(address, 2);
    if (!bytes) return "(no code here)";
    csh h = handle_;
    cs_insn *insn = nullptr;
    // Decodes one instruction by itself and leaves the tables alone; with no IT before it in the
    // call, its text carries no IT condition.
    const std::size_t n = cs_disasm(h, bytes, code(address, 4) ? 4 : 2, address, 1, &insn);
    std::string text = n ? std::string(insn[0].mnemonic) + " " + insn[0].op_str : "(undecodable)";
    if (insn) cs_free(insn, n);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace corvale::sim
