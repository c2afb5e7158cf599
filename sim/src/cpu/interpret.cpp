// Hot flash code run by the board itself.
//
// Every block Unicorn enters costs a block hook, and every register access its slow memory
// path; in a transfer loop (poll SPI1 SR, write DR, next byte) that is most of the board's time.
// So when Unicorn is about to enter a block it has entered often, whose instructions are all of
// the plain kind the board can run (cpu/thumb_ops.h), Unicorn stops and the board runs the code
// itself, block by block along the successors Unicorn has already shown it, with the same
// accounting: each block charged its cost and the branch refill, each register access made at
// its instruction's PC and cycle through the same models, fast-forward and log, and the same
// checks at each block's start (a stop request, the cycle budget, a run condition). It hands
// back to Unicorn at a block it has not seen follow, at an instruction it cannot run
// (a bus error, a write to flash, a return to an exception or an ARM address), or when a stop is
// due, with the registers written back: the trace, cycle and instruction counts are those
// Unicorn would have given.
//
// Each op runs in its fast form (FastOp) when it has one, and from its Op otherwise (IT blocks
// among others). Stores mark side effects as they run, so fast-forward need not look for store
// instructions between two reads. FP registers are read from Unicorn at the first FP transfer
// of a run and written back only if changed.
#include <fmt/format.h>

#include <bit>
#include <climits>
#include <cstring>

#include "board/board_impl.h"
#include "cpu/alu.h"
#include "cpu/conditions.h"
#include "cpu/timing.h"

namespace corvale::sim {
namespace {

// A block Unicorn has entered this often is hot; but stopping Unicorn and starting it again
// costs about as much as a few hundred blocks, so a block from which the board ran fewer than
// kWorthwhile blocks before handing back, kShortRunsAllowed times, is left to Unicorn from then on.
constexpr std::uint32_t kHotAfter = 32;
constexpr std::uint64_t kWorthwhile = 256;
constexpr std::uint8_t kShortRunsAllowed = 255;

[[gnu::always_inline]] inline std::uint32_t shift_c(std::uint32_t value, Op::Shift type,
                                                    unsigned amount, bool &carry) {
    if (type == Op::Shift::Rrx) {
        const std::uint32_t r = (std::uint32_t{carry} << 31) | (value >> 1);
        carry = value & 1;
        return r;
    }
    if (amount == 0) return value;
    switch (type) {
        case Op::Shift::Lsl:
            if (amount < 32) {
                carry = (value >> (32 - amount)) & 1;
                return value << amount;
            }
            carry = amount == 32 && (value & 1);
            return 0;
        case Op::Shift::Lsr:
            if (amount < 32) {
                carry = (value >> (amount - 1)) & 1;
                return value >> amount;
            }
            carry = amount == 32 && (value >> 31);
            return 0;
        case Op::Shift::Asr:
            if (amount < 32) {
                carry = (value >> (amount - 1)) & 1;
                return static_cast<std::uint32_t>(static_cast<std::int32_t>(value) >>
                                                  static_cast<int>(amount));
            }
            carry = value >> 31;
            return carry ? 0xFFFF'FFFFu : 0;
        default: {
            const std::uint32_t r = std::rotr(value, static_cast<int>(amount % 32));
            carry = r >> 31;
            return r;
        }
    }
}

std::uint32_t sign_extend_bits(std::uint32_t value, std::uint32_t bits) {
    if (bits >= 32) return value;
    const std::uint32_t m = 1u << (bits - 1);
    return (value ^ m) - m;
}

inline bool passes(std::uint8_t cond, const BoardCore::Cpu &s) {
    const unsigned f = (unsigned{s.n} << 3) | (unsigned{s.z} << 2) | (unsigned{s.c} << 1) | s.v;
    return condition_holds(cond, f);
}

// Where a branch may go for the board to follow it: Thumb code below the system area.
bool plain_target(std::uint32_t value) {
    return (value & 1) != 0 && value < 0xE000'0000u;
}

}  // namespace

bool BoardCore::may_interpret(const Block &next) const {
    if (!next.runnable || !options.run_hot_code) return false;
    if (++next.visits < kHotAfter || next.short_runs >= kShortRunsAllowed ||
        (debug && debug->active))
        return false;
    // Under CCR.UNALIGN_TRP every halfword and word access needs its alignment checked, which
    // the board's engine leaves to Unicorn's check hooks rather than pay for in its fast path.
    return (parts.scb().ccr() & kCcrUnalignTrp) == 0;
}

void HotEngine::run_pass(std::uint32_t, std::uint64_t) {
    b_.interpret(b_.request.interpret_from());
}

void BoardCore::interpret(const Block &first) {
    Cpu cpu;
    const Block *start = &first;
    std::uint8_t entry_it = 0;  // ITSTATE at the first block's start
    {
        cpu.r = read_core_registers();      // xPSR in r[15] until the PC goes there
        if (cpu.r[13] & 3u) [[unlikely]] {  // a write to SP Unicorn ran last (stack_pointer.h)
            cpu.r[13] &= ~3u;
            set_reg(UC_ARM_REG_SP, cpu.r[13]);
        }
        const std::uint32_t xpsr = cpu.r[15];
        cpu.n = xpsr >> 31, cpu.z = (xpsr >> 30) & 1, cpu.c = (xpsr >> 29) & 1,
        cpu.v = (xpsr >> 28) & 1;
        cpu.xpsr_rest = xpsr & 0x0FFF'FFFFu & ~kXpsrIt;
        cpu.r[15] = first.start;
        // A block that starts inside an IT block (Unicorn translates none across a 1 KB
        // boundary) runs with the ITSTATE it starts in; one the IT block reaches past is
        // Unicorn's, now and from then on.
        if ((xpsr & kXpsrIt) != 0) {
            entry_it = static_cast<std::uint8_t>(itstate_of(xpsr));
            const unsigned remaining =
                (entry_it & 0xF) ? 4u - static_cast<unsigned>(__builtin_ctz(entry_it & 0xFu)) : 0;
            start = decoder->entered_in_it(first, remaining);
            if (!start) {
                first.short_runs = kShortRunsAllowed;
                no_interpret_at = first.start;
                set_reg(UC_ARM_REG_PC, first.start | 1u);
                return;
            }
        }
    }
    live = &cpu;
    std::uint32_t ram_lo = 0xFFFF'FFFFu, ram_hi = 0;  // RAM written, for code there
    const Block::Step *step = nullptr;                // the instruction running

    // The memory-access checks of every path, written once: the bytes of an access wholly in RAM
    // or in flash (nullptr if not), and the register region of one (nullptr if unaligned or no
    // model is there). An access none of them takes (a bus error, a write to flash, an access
    // that must be aligned and is not) is handed to Unicorn, which faults on it as the chip does.
    auto in_ram = [&](std::uint32_t address, std::uint32_t n) -> std::uint8_t * {
        const std::uint32_t off = address - kRamBase;
        return off < kRamSize && n <= kRamSize - off ? ram.data() + off : nullptr;
    };
    auto in_flash = [&](std::uint32_t address, std::uint32_t n) -> const std::uint8_t * {
        const std::uint32_t off = address - kFlashBase;
        return off < kFlashSize && n <= kFlashSize - off ? flash.data() + off : nullptr;
    };
    auto in_register = [&](std::uint32_t address, unsigned width) {
        return (address & (width - 1)) == 0 ? access.region_at(address, width) : nullptr;
    };
    // LDRD, STRD, LDM, STM and the FP transfers: word-aligned, in RAM (or flash, to load).
    auto words = [&](std::uint32_t address, std::uint32_t n, bool load) -> std::uint8_t * {
        if (address % 4 != 0) return nullptr;
        if (std::uint8_t *m = in_ram(address, n)) return m;
        return load ? const_cast<std::uint8_t *>(in_flash(address, n)) : nullptr;
    };

    auto read = [&](std::uint32_t address, unsigned width, std::uint32_t pc, std::uint32_t &value) {
        value = 0;
        if (const std::uint8_t *m = in_flash(address, width)) {
            std::memcpy(&value, m, width);
        } else if (address < kFlashSize && width <= kFlashSize - address) {  // the alias at 0
            std::memcpy(&value, flash.data() + address, width);
        } else if (const std::uint8_t *m = in_ram(address, width)) {
            std::memcpy(&value, m, width);
        } else {
            const Region *r = in_register(address, width);
            if (!r) return false;
            value = mmio_read_at(*r, {pc, tally.block_cycle() + step->cost_before},
                                 tally.block_instructions() + step->count_before, address, width);
        }
        return true;
    };
    auto write = [&](std::uint32_t address, unsigned width, std::uint32_t pc, std::uint32_t value) {
        if (std::uint8_t *m = in_ram(address, width)) {
            std::memcpy(m, &value, width);
            ram_lo = std::min(ram_lo, address);
            watch.side_effect();
            ram_hi = std::max(ram_hi, address + width);
            return true;
        }
        const Region *r = in_register(address, width);
        if (!r) return false;  // flash (write-protected) or unmapped: Unicorn faults
        mmio_write_at(*r, {pc, tally.block_cycle() + step->cost_before},
                      tally.block_instructions() + step->count_before, address, width, value);
        return true;
    };
    // The FP registers, on first use: only while CPACR grants the FPU (else Unicorn takes the
    // NOCP fault), CONTROL.FPCA is already set (else Unicorn sets it, for the stacking) and no
    // lazy FP stacking is pending (the block boundary saves the registers first): the traps of
    // trap_at() for FP instructions never apply to what the board runs.
    auto fp_ready = [&] {
        if (cpu.fp_loaded) return true;
        if (!fp_enabled || (reg(UC_ARM_REG_CONTROL) & 4u) == 0 ||
            (parts.scb().fpccr() & Scb::kFpccrLspact) != 0)
            return false;
        std::array<void *, 32> pointers{};
        for (std::size_t i = 0; i < pointers.size(); ++i) pointers[i] = &cpu.s[i];
        uc_reg_read_batch(uc, const_cast<int *>(kFpRegisterIds.data()), pointers.data(), 32);
        cpu.fp_loaded = true;
        return true;
    };
    auto operand2 = [&](const Op &op, bool &carry) {
        if (op.rm == Op::kNone) {
            if (op.imm_carry_valid) carry = op.imm_carry;
            return op.imm;
        }
        const unsigned amount = op.rs != Op::kNone ? (cpu.r[op.rs] & 0xFF) : op.amount;
        return shift_c(cpu.r[op.rm], op.shift, amount, carry);
    };

    const Block *b = start;
    const std::uint64_t blocks_before = tally.interpreted_blocks();
    for (;;) {
        block = b;
        tally.start_block();
        // (search_from, effects_from and step_hint serve Unicorn's blocks only.)
        cpu.r[15] = b->start;
        tally.count_interpreted();

        std::uint32_t next = b->end;
        std::size_t k = 0;
        std::uint8_t it = entry_it;  // ITSTATE: IT blocks end within a block
        entry_it = 0;
        std::uint8_t it_at = 0;  // ITSTATE for the instruction on the general path
        bool bail = false;
        auto &r = cpu.r;
        const std::size_t count = b->fast.size();
        // The block's closing Bcc, run by the flag-setting op before it.
        auto take_bcc = [&](std::size_t &at) {
            const FastOp &branch = b->fast[++at];
            if (passes(branch.aux, cpu)) next = branch.imm;
        };
        for (; k < count; ++k) {
            {
                const FastOp &f = b->fast[k];
                switch (f.code) {
                    case FastOp::Code::General:
                        break;
                    case FastOp::Code::Nop:
                        continue;
                    case FastOp::Code::B:
                        next = f.imm;
                        continue;
                    case FastOp::Code::Bcc:
                        if (passes(f.aux, cpu)) next = f.imm;
                        continue;
                    case FastOp::Code::Cbz:
                        if (r[f.rn] == 0) next = f.imm;
                        continue;
                    case FastOp::Code::Cbnz:
                        if (r[f.rn] != 0) next = f.imm;
                        continue;
                    case FastOp::Code::Bx:
                        if (!plain_target(r[f.rm])) break;
                        next = r[f.rm] & ~1u;
                        continue;
                    case FastOp::Code::Ldr:
                    case FastOp::Code::Ldrs: {
                        const std::uint32_t base = r[f.rn];
                        const std::uint32_t address =
                            f.mode == FastOp::Mode::PostIndex ? base : base + f.imm;
                        std::uint32_t value = 0;
                        if (const std::uint8_t *m = in_ram(address, f.aux)) {
                            std::memcpy(&value, m, f.aux);
                        } else if (const std::uint8_t *fm = in_flash(address, f.aux)) {
                            std::memcpy(&value, fm, f.aux);
                        } else {
                            // A register: anything else (a fault) the general path reports.
                            const Region *rg = in_register(address, f.aux);
                            if (!rg) break;
                            value = mmio_read_at(*rg, {f.pc, tally.block_cycle() + f.cost_before},
                                                 tally.block_instructions() + f.count_before,
                                                 address, f.aux);
                        }
                        if (f.code == FastOp::Code::Ldrs)
                            value =
                                f.aux == 1
                                    ? static_cast<std::uint32_t>(static_cast<std::int8_t>(value))
                                    : static_cast<std::uint32_t>(static_cast<std::int16_t>(value));
                        if (f.mode != FastOp::Mode::Offset) r[f.rn] = base + f.imm;
                        r[f.rd] = value;
                        continue;
                    }
                    case FastOp::Code::Str: {
                        const std::uint32_t base = r[f.rn];
                        const std::uint32_t address =
                            f.mode == FastOp::Mode::PostIndex ? base : base + f.imm;
                        if (std::uint8_t *m = in_ram(address, f.aux)) {
                            std::memcpy(m, &r[f.rd], f.aux);
                            ram_lo = std::min(ram_lo, address);
                            ram_hi = std::max(ram_hi, address + f.aux);
                            watch.side_effect();
                        } else {
                            const Region *rg = in_register(address, f.aux);
                            if (!rg) break;
                            mmio_write_at(*rg, {f.pc, tally.block_cycle() + f.cost_before},
                                          tally.block_instructions() + f.count_before, address,
                                          f.aux, r[f.rd]);
                        }
                        if (f.mode != FastOp::Mode::Offset) r[f.rn] = base + f.imm;
                        continue;
                    }
                    case FastOp::Code::Const:
                        r[f.rd] = f.imm;
                        continue;
                    case FastOp::Code::MovReg:
                        r[f.rd] = r[f.rm];
                        continue;
                    case FastOp::Code::MovsShift: {
                        bool carry = cpu.c;
                        const std::uint32_t res =
                            shift_c(r[f.rm], static_cast<Op::Shift>(f.aux), f.imm, carry);
                        r[f.rd] = res;
                        cpu.n = res >> 31;
                        cpu.z = res == 0;
                        cpu.c = carry;
                        if (f.then_bcc) take_bcc(k);
                        continue;
                    }
                    case FastOp::Code::CmpImm:
                    case FastOp::Code::CmpReg: {
                        const std::uint32_t m = f.code == FastOp::Code::CmpImm ? f.imm : r[f.rm];
                        bool c = false, v = false;
                        const std::uint32_t res = add_with_carry(r[f.rn], ~m, true, c, v);
                        cpu.n = res >> 31;
                        cpu.z = res == 0;
                        cpu.c = c;
                        cpu.v = v;
                        if (f.then_bcc) take_bcc(k);
                        continue;
                    }
                    case FastOp::Code::AluImmS:
                    case FastOp::Code::AluRegS: {
                        const std::uint32_t m = f.code == FastOp::Code::AluImmS ? f.imm : r[f.rm];
                        bool c = f.carry ? f.carry == 2 : cpu.c, v = cpu.v, write_rd = true;
                        std::uint32_t res = 0;
                        with_alu_fn(static_cast<Op::Fn>(f.aux), [&]<Op::Fn F>() {
                            res = alu<F>(kAluReadsRn<F> ? r[f.rn] : 0, m, cpu.c, c, v);
                            write_rd = kAluWritesRd<F>;
                        });
                        if (write_rd) r[f.rd] = res;
                        cpu.n = res >> 31;
                        cpu.z = res == 0;
                        cpu.c = c;
                        cpu.v = v;
                        if (f.then_bcc) take_bcc(k);
                        continue;
                    }
                    case FastOp::Code::Bl:
                        r[14] = (f.pc + 4) | 1u;
                        next = f.imm;
                        continue;
                    case FastOp::Code::AluImm:
                    case FastOp::Code::AluReg:
                    case FastOp::Code::AluShift: {
                        bool unused_carry = false;
                        const std::uint32_t m =
                            f.code == FastOp::Code::AluImm ? f.imm
                            : f.code == FastOp::Code::AluReg
                                ? r[f.rm]
                                : shift_c(r[f.rm], static_cast<Op::Shift>(f.shift), f.amount,
                                          unused_carry);
                        std::uint32_t res = 0;
                        bool write_rd = true;
                        with_alu_fn(static_cast<Op::Fn>(f.aux), [&]<Op::Fn F>() {
                            bool c = false, v = false;
                            res = alu<F>(kAluReadsRn<F> ? r[f.rn] : 0, m, cpu.c, c, v);
                            write_rd = kAluWritesRd<F>;
                        });
                        if (write_rd) r[f.rd] = res;
                        continue;
                    }
                }
            }
            const bool in_it = it != 0;
            it_at = it;
            if (in_it) {
                const bool run = passes(static_cast<std::uint8_t>(it >> 4), cpu);
                it =
                    (it & 7) == 0 ? 0 : static_cast<std::uint8_t>((it & 0xE0) | ((it << 1) & 0x1F));
                if (!run) continue;
            }
            const Op &op = b->ops[k];
            step = &b->steps[k];
            const std::uint32_t at = step->address;
            switch (op.kind) {
                case Op::Kind::It:
                    it = static_cast<std::uint8_t>(op.imm);
                    break;
                case Op::Kind::Nop:
                    break;
                case Op::Kind::Alu: {
                    bool c = cpu.c, v = cpu.v;  // c: operand 2's shifter carry
                    const std::uint32_t a = op.rn == Op::kNone ? 0 : r[op.rn];
                    const std::uint32_t m = operand2(op, c);
                    std::uint32_t res = 0;
                    bool write_rd = true;
                    with_alu_fn(op.fn, [&]<Op::Fn F>() {
                        res = alu<F>(a, m, cpu.c, c, v);
                        write_rd = kAluWritesRd<F>;
                    });
                    if (write_rd) r[op.rd] = res;
                    if (op.set_flags && !(in_it && op.narrow && write_rd)) {
                        cpu.n = res >> 31;
                        cpu.z = res == 0;
                        cpu.c = c;
                        cpu.v = v;
                    }
                    break;
                }
                case Op::Kind::Load:
                case Op::Kind::Store: {
                    const std::uint32_t base = op.literal ? op.imm : r[op.rn];
                    const std::uint32_t offset = op.literal           ? 0
                                                 : op.rm != Op::kNone ? r[op.rm] << op.amount
                                                                      : op.imm;
                    const std::uint32_t offset_address = op.add ? base + offset : base - offset;
                    const std::uint32_t address = op.pre ? offset_address : base;
                    if (op.width == 8) {  // LDRD/STRD: RAM and flash only (of a register model
                                          // Unicorn makes two word accesses)
                        std::uint8_t *mem = words(address, 8, op.kind == Op::Kind::Load);
                        if (!mem) {
                            bail = true;
                            break;
                        }
                        if (op.kind == Op::Kind::Load) {
                            std::memcpy(&r[op.rd], mem, 4);
                            std::memcpy(&r[op.rt2], mem + 4, 4);
                        } else {
                            std::memcpy(mem, &r[op.rd], 4);
                            std::memcpy(mem + 4, &r[op.rt2], 4);
                            ram_lo = std::min(ram_lo, address);
                            watch.side_effect();
                            ram_hi = std::max(ram_hi, address + 8);
                        }
                        if (op.writeback) r[op.rn] = offset_address;
                        break;
                    }
                    if (op.kind == Op::Kind::Load) {
                        std::uint32_t value = 0;
                        if (!read(address, op.width, at, value)) {
                            bail = true;
                            break;
                        }
                        if (op.sign)
                            value =
                                op.width == 1
                                    ? static_cast<std::uint32_t>(static_cast<std::int8_t>(value))
                                    : static_cast<std::uint32_t>(static_cast<std::int16_t>(value));
                        if (op.rd == 15) {  // a return
                            if (!plain_target(value)) {
                                bail = true;
                                break;
                            }
                            next = value & ~1u;
                            if (op.writeback) r[op.rn] = offset_address;
                            break;
                        }
                        if (op.writeback) r[op.rn] = offset_address;
                        r[op.rd] = value;
                    } else {
                        if (!write(address, op.width, at, r[op.rd])) {
                            bail = true;
                            break;
                        }
                        if (op.writeback) r[op.rn] = offset_address;
                    }
                    break;
                }
                case Op::Kind::LoadMultiple:
                case Op::Kind::StoreMultiple: {
                    const unsigned n = static_cast<unsigned>(std::popcount(op.list));
                    const std::uint32_t base = r[op.rn];
                    const std::uint32_t lo = op.ascending ? base : base - 4 * n;
                    // Word-aligned and in RAM: anything else is Unicorn's to fault on or to
                    // send to a register model.
                    std::uint8_t *mem = words(lo, 4 * n, false);
                    if (!mem) {
                        bail = true;
                        break;
                    }
                    if (op.kind == Op::Kind::LoadMultiple) {
                        std::uint32_t values[16];
                        unsigned j = 0;
                        for (unsigned i = 0; i < 16; ++i)
                            if (op.list & (1u << i)) std::memcpy(&values[i], mem + 4 * j++, 4);
                        if ((op.list & 0x8000) && !plain_target(values[15])) {
                            bail = true;
                            break;
                        }
                        for (unsigned i = 0; i < 15; ++i)
                            if (op.list & (1u << i)) r[i] = values[i];
                        if (op.writeback) r[op.rn] = op.ascending ? base + 4 * n : lo;
                        if (op.list & 0x8000) next = values[15] & ~1u;
                    } else {
                        unsigned j = 0;
                        for (unsigned i = 0; i < 16; ++i)
                            if (op.list & (1u << i)) std::memcpy(mem + 4 * j++, &r[i], 4);
                        ram_lo = std::min(ram_lo, lo);
                        watch.side_effect();
                        ram_hi = std::max(ram_hi, lo + 4 * n);
                        if (op.writeback) r[op.rn] = op.ascending ? base + 4 * n : lo;
                    }
                    break;
                }
                case Op::Kind::Branch:
                    if (op.cond == 14 || passes(op.cond, cpu)) next = op.imm;
                    break;
                case Op::Kind::CompareBranch:
                    if ((r[op.rn] != 0) == op.nonzero) next = op.imm;
                    break;
                case Op::Kind::BranchLink:
                    if (op.rm != Op::kNone) {  // BLX Rm
                        if (!plain_target(r[op.rm])) {
                            bail = true;
                            break;
                        }
                        next = r[op.rm] & ~1u;
                        r[14] = (at + 2) | 1u;
                        break;
                    }
                    r[14] = (at + 4) | 1u;
                    next = op.imm;
                    break;
                case Op::Kind::TableBranch: {
                    const std::uint32_t base = op.rn == 15 ? op.imm : r[op.rn];
                    std::uint32_t entry = 0;
                    if (!read(base + r[op.rm] * op.width, op.width, at, entry)) {
                        bail = true;
                        break;
                    }
                    next = op.imm + 2 * entry;
                    break;
                }
                case Op::Kind::BitField: {
                    const std::uint32_t field = r[op.rn] >> op.amount;
                    const std::uint32_t mask = op.imm == 32 ? 0xFFFF'FFFFu : (1u << op.imm) - 1;
                    r[op.rd] = op.sign ? sign_extend_bits(field & mask, op.imm) : field & mask;
                    break;
                }
                case Op::Kind::Divide: {
                    const std::uint32_t d = r[op.rm];
                    if (d == 0) {  // the result or a trap, as CCR says: Unicorn's to do
                        bail = true;
                        break;
                    }
                    if (op.sign) {
                        const std::int32_t n = static_cast<std::int32_t>(r[op.rn]);
                        const std::int32_t m = static_cast<std::int32_t>(d);
                        r[op.rd] = (n == INT32_MIN && m == -1) ? static_cast<std::uint32_t>(n)
                                                               : static_cast<std::uint32_t>(n / m);
                    } else {
                        r[op.rd] = r[op.rn] / d;
                    }
                    break;
                }
                case Op::Kind::MultiplyLong: {
                    std::uint64_t p = op.sign
                                          ? static_cast<std::uint64_t>(
                                                std::int64_t{static_cast<std::int32_t>(r[op.rn])} *
                                                static_cast<std::int32_t>(r[op.rm]))
                                          : std::uint64_t{r[op.rn]} * r[op.rm];
                    if (op.add) p += (std::uint64_t{r[op.rt2]} << 32) | r[op.rd];
                    r[op.rd] = static_cast<std::uint32_t>(p);
                    r[op.rt2] = static_cast<std::uint32_t>(p >> 32);
                    break;
                }
                case Op::Kind::CountZeros:
                    r[op.rd] = static_cast<std::uint32_t>(std::countl_zero(r[op.rm]));
                    break;
                case Op::Kind::Reverse: {
                    const std::uint32_t x = r[op.rm];
                    if (op.width == 4) {
                        r[op.rd] = __builtin_bswap32(x);
                    } else if (!op.sign) {
                        r[op.rd] = ((x & 0x00FF00FFu) << 8) | ((x >> 8) & 0x00FF00FFu);
                    } else {
                        const std::uint16_t h =
                            static_cast<std::uint16_t>(((x & 0xFF) << 8) | ((x >> 8) & 0xFF));
                        r[op.rd] = static_cast<std::uint32_t>(static_cast<std::int16_t>(h));
                    }
                    break;
                }
                case Op::Kind::MultiplyAdd: {
                    const std::uint32_t p = r[op.rn] * r[op.rm];
                    r[op.rd] = op.sign ? r[op.rt2] - p : r[op.rt2] + p;
                    break;
                }
                case Op::Kind::AddBytes: {
                    std::uint32_t res = 0, ge = 0;
                    for (unsigned i = 0; i < 4; ++i) {
                        const std::uint32_t sum =
                            ((r[op.rn] >> (8 * i)) & 0xFF) + ((r[op.rm] >> (8 * i)) & 0xFF);
                        res |= (sum & 0xFF) << (8 * i);
                        if (sum > 0xFF) ge |= 1u << i;
                    }
                    r[op.rd] = res;
                    cpu.xpsr_rest = (cpu.xpsr_rest & ~0x000F'0000u) | (ge << 16);
                    break;
                }
                case Op::Kind::Select: {
                    const std::uint32_t ge = (cpu.xpsr_rest >> 16) & 15;
                    std::uint32_t mask = 0;
                    for (unsigned i = 0; i < 4; ++i)
                        if (ge & (1u << i)) mask |= 0xFFu << (8 * i);
                    r[op.rd] = (r[op.rn] & mask) | (r[op.rm] & ~mask);
                    break;
                }
                case Op::Kind::FpLoad:
                case Op::Kind::FpStore:
                case Op::Kind::FpLoadMultiple:
                case Op::Kind::FpStoreMultiple:
                case Op::Kind::FpToCore:
                case Op::Kind::FpFromCore:
                case Op::Kind::FpCopy: {
                    if (!fp_ready()) {
                        bail = true;
                        break;
                    }
                    watch.side_effect();  // FP state is outside what fast-forward compares
                    auto &sr = cpu.s;
                    if (op.kind == Op::Kind::FpToCore) {
                        r[op.rd] = sr[op.rs];
                        if (op.amount == 2) r[op.rt2] = sr[op.rs + 1u];
                        break;
                    }
                    cpu.fp_dirty = true;
                    if (op.kind == Op::Kind::FpFromCore) {
                        sr[op.rs] = r[op.rd];
                        if (op.amount == 2) sr[op.rs + 1u] = r[op.rt2];
                        break;
                    }
                    if (op.kind == Op::Kind::FpCopy) {
                        sr[op.rs] = sr[op.rm];
                        break;
                    }
                    // Memory: word by word, each through the same path as a core load or store.
                    const bool multiple =
                        op.kind == Op::Kind::FpLoadMultiple || op.kind == Op::Kind::FpStoreMultiple;
                    const bool load =
                        op.kind == Op::Kind::FpLoad || op.kind == Op::Kind::FpLoadMultiple;
                    const std::uint32_t n = op.amount;
                    std::uint32_t address = 0;
                    if (multiple)
                        address = op.ascending ? r[op.rn] : r[op.rn] - 4 * n;
                    else if (op.literal)
                        address = op.imm;
                    else
                        address = op.add ? r[op.rn] + op.imm : r[op.rn] - op.imm;
                    // All of it in RAM (or, to load, in flash): a register model or a fault is
                    // Unicorn's to do, as it does it.
                    std::uint8_t *mem = words(address, 4 * n, load);
                    if (!mem) {
                        bail = true;
                        break;
                    }
                    if (load) {
                        std::memcpy(&sr[op.rs], mem, 4 * n);
                    } else {
                        std::memcpy(mem, &sr[op.rs], 4 * n);
                        ram_lo = std::min(ram_lo, address);
                        ram_hi = std::max(ram_hi, address + 4 * n);
                    }
                    if (multiple && op.writeback)
                        r[op.rn] = op.ascending ? r[op.rn] + 4 * n : address;
                    break;
                }
                case Op::Kind::BranchExchange:
                    if (!plain_target(r[op.rm])) {
                        bail = true;
                        break;
                    }
                    next = r[op.rm] & ~1u;
                    break;
                case Op::Kind::Invalid:
                    bail = true;
                    break;
            }
            if (bail) break;
        }
        if (bail) {
            // Unicorn runs on from the instruction: what it does there (a fault, say) is its.
            const Block::Step &s = b->steps[k];
            tally.commit(s.cost_before, s.count_before);
            cpu.r[15] = s.address;
            // Inside an IT block Unicorn needs the ITSTATE: xPSR bits 26:25 and 15:10.
            if (it_at) cpu.xpsr_rest = with_itstate(cpu.xpsr_rest, it_at);
            no_interpret_at = s.address;
            block = nullptr;
            break;
        }

        // The block hook's commit, for this block, then its checks for the next.
        tally.commit(b->cost, b->count);
        if (b->ends_in_branch && next != b->end) tally.spend(timing::kBranchRefill);
        cpu.r[15] = next;
        if (b->flags & Insn::kSpWrite) check_stack();
        block = nullptr;

        const Block *following = b->successors[0];
        if (!following || following->start != next) {
            following = b->successors[1];
            if (!following || following->start != next) following = decoder->seen_at(next);
        }
        if (!following || !following->runnable || !request.none()) {
            handed_over_from = b;
            handed_over_to = next;
            break;
        }
        // The block hook's checks, the same routine at the same cycle.
        if (boundary<true>(next, *following)) break;
        b = following;
    }

    if (tally.interpreted_blocks() - blocks_before < kWorthwhile && first.short_runs < 255)
        ++first.short_runs;
    live = nullptr;
    // r0-r12, SP and LR in one batch; xPSR through set_reg, which writes its GE bits too.
    std::array<void *, 15> pointers{};
    for (std::size_t i = 0; i < pointers.size(); ++i) pointers[i] = &cpu.r[i];
    uc_reg_write_batch(uc, const_cast<int *>(kCoreRegisterIds.data()), pointers.data(), 15);
    set_reg(UC_ARM_REG_XPSR, cpu.xpsr());
    if (cpu.fp_dirty) {
        std::array<void *, 32> fp{};
        for (std::size_t i = 0; i < fp.size(); ++i) fp[i] = &cpu.s[i];
        uc_reg_write_batch(uc, const_cast<int *>(kFpRegisterIds.data()), fp.data(), 32);
    }
    set_reg(UC_ARM_REG_PC, cpu.r[15] | 1u);  // bit 0 of a PC write is the Thumb state
    if (ram_lo < ram_hi && decoder->has_ram_code()) {
        const RamWritePath::Active fast_stores(*ram_writes);
        uc_ctl_remove_cache(uc, ram_lo, ram_hi);
    }
}

}  // namespace corvale::sim
