/*
 * Answers the guest's reads and writes of the system control registers. An access is first cut
 * down to a word offset, a shifted value and a mask of the bytes written; read_word() and
 * write_word() then pick the register. Pending and active state, priorities and the priority
 * grouping live in the shared ExceptionState, so those registers are put together on a read and
 * taken apart on a write; the rest are plain fields masked to their implemented bits.
 * ExceptionState must be brought to the access's cycle with sample_at() before pending bits are
 * read or changed. Misuse is reported, and in most cases the access still takes effect.
 */
#include "periph/scb.h"

#include "periph/bus_lanes.h"

namespace corvale::sim {

namespace {
// ICSR (ARMv7-M B3.2.4)
constexpr std::uint32_t kRetToBase = 1u << 11, kVectPendingShift = 12, kIsrPending = 1u << 22,
                        kPendStClr = 1u << 25, kPendStSet = 1u << 26, kPendSvClr = 1u << 27,
                        kPendSvSet = 1u << 28, kNmiPendSet = 1u << 31;
// AIRCR (B3.2.6)
constexpr std::uint32_t kVectKeyWrite = 0x05FA, kVectKeyRead = 0xFA05'0000, kVectReset = 1u << 0,
                        kVectClrActive = 1u << 1, kSysResetReq = 1u << 2;
constexpr std::uint32_t kScrWritable = 0x16;  // SLEEPONEXIT, SLEEPDEEP, SEVONPEND
constexpr std::uint32_t kScrSleepDeep = 1u << 2;
// CCR: NONBASETHRDENA, USERSETMPEND, UNALIGN_TRP, DIV_0_TRP, BFHFNMIGN, STKALIGN
constexpr std::uint32_t kCcrWritable = 0x031B, kCcrReset = 0x0200;
// FPCCR (B3.2.20): LSPACT, USER, THREAD, HFRDY, MMRDY, BFRDY, MONRDY, LSPEN, ASPEN.
constexpr std::uint32_t kFpccrWritable = 0xC000'017B;
constexpr std::uint32_t kFpdscrWritable = 0x07C0'0000;  // AHP, DN, FZ, RMode
// Limits on both sides of the fault status: record_fault() cannot set CFSR or HFSR bits outside
// these masks, and a guest write clears only bits inside them.
constexpr std::uint32_t kCfsrValid = 0x030F'BFBB, kHfsrValid = 0xC000'0002, kDfsrValid = 0x1F;
constexpr std::uint32_t kMmarValid = 1u << 7, kBfarValid = 1u << 15;
constexpr std::uint32_t kVtorWritable = 0x3FFF'FF80;  // TBLOFF, bits 29:7
// Stricter than the bits VTOR can hold: bits 8:7 are stored, but a table address that uses them is
// reported.
constexpr std::uint32_t kVtorAlign = 0x200;           // 102 vectors round up to 512 bytes
constexpr std::uint32_t kCpacrCp10Cp11 = 0x00F0'0000;

// Feature registers of the Cortex-M4 with FPU (Cortex-M4 TRM, r0p1).
std::uint32_t feature_register(std::uint32_t offset) {
    switch (offset) {
        case Scb::ID_PFR0:
            return 0x0000'0030;
        case Scb::ID_PFR1:
            return 0x0000'0200;
        case Scb::ID_DFR0:
            return 0x0010'0000;
        case Scb::ID_AFR0:
            return 0x0000'0000;
        case Scb::ID_MMFR0:
            return 0x0010'0030;
        case Scb::ID_MMFR1:
            return 0x0000'0000;
        case Scb::ID_MMFR2:
            return 0x0100'0000;
        case Scb::ID_MMFR3:
            return 0x0000'0000;
        case Scb::ID_ISAR0:
            return 0x0110'1110;
        case Scb::ID_ISAR1:
            return 0x0211'1000;
        case Scb::ID_ISAR2:
            return 0x2111'2231;
        case Scb::ID_ISAR3:
            return 0x0111'1110;
        case Scb::ID_ISAR4:
            return 0x0131'0132;
        default:
            return 0;
    }
}

// A plain range test works because the identification registers fill 0x40 to 0x70 without a gap. A
// register added between them would become read-only and be answered by feature_register().
bool is_feature_register(std::uint32_t offset) {
    return offset >= Scb::ID_PFR0 && offset <= Scb::ID_ISAR4;
}

}  // namespace
// The reset() here also resets the shared ExceptionState, so anything set in it before an Scb is
// constructed is lost.
Scb::Scb(DiagnosticSink diag, ExceptionState &exceptions)
    : report_(std::move(diag), "SCB", kBase), exceptions_(exceptions) {
    reset();
}

void Scb::reset() {
    vtor_ = scr_ = 0;
    // Changes CCR without calling on_ccr_write, which runs only for a guest write.
    ccr_ = kCcrReset;
    cfsr_ = hfsr_ = dfsr_ = mmfar_ = bfar_ = 0;
    cpacr_ = 0;
    // Automatic and lazy FP stacking are both on after reset, with LSPACT clear.
    fpccr_ = kFpccrAspen | kFpccrLspen;
    fpcar_ = fpdscr_ = 0;
    exceptions_.reset();  // with the processor, as the NVIC
}

// Replaces LSPACT alone, leaving the guest's other FPCCR bits as they are. The address is stored
// even when lspact is false, and is rounded down to 8 bytes as for a guest write: 0x20001234
// becomes 0x20001230.
void Scb::set_lazy_state(bool lspact, std::uint32_t fpcar) {
    fpccr_ = (fpccr_ & ~kFpccrLspact) | (lspact ? kFpccrLspact : 0u);
    fpcar_ = fpcar & ~7u;
}

// Builds SHPR1 to SHPR3 (index 0 to 2) from the priority bytes of four exceptions in a row, the
// lowest number in the lowest byte. For index 2 and i = 3 that is exception 4 + 8 + 3 = 15,
// SysTick, in bits 31:24.
std::uint32_t Scb::shpr(unsigned index) const {
    std::uint32_t word = 0;
    for (unsigned i = 0; i < 4; ++i)
        word |= std::uint32_t{exceptions_.priority_byte(4 + 4 * index + i)} << (8 * i);
    return word;
}

// Sets all four priorities, so for a byte or half-word write the caller must first merge in the
// bytes that were not written.
void Scb::write_shpr(unsigned index, std::uint32_t value) {
    for (unsigned i = 0; i < 4; ++i)
        exceptions_.set_priority_byte(4 + 4 * index + i,
                                      static_cast<std::uint8_t>(value >> (8 * i)));
}

// Composed afresh on each read. With PendSV (14) the only active exception and SysTick (15) the
// only pending one, the parts are 0x00E, RETTOBASE 0x800, VECTPENDING 15 << 12 = 0xF000 and
// PENDSTSET 0x04000000, together 0x0400F80E.
std::uint32_t Scb::icsr(Cycle now) const {
    // Must come first: the pending tests below are meant for the cycle of the read.
    exceptions_.sample_at(now);
    const unsigned active = exceptions_.current();
    std::uint32_t v = active;
    // In a handler, no other exception active than the one running.
    if (active != 0 && exceptions_.active_count() <= 1) v |= kRetToBase;
    // VECTPENDING: the pending enabled exception of highest priority, masks aside.
    v |= (exceptions_.highest_pending() & 0x1FFu) << kVectPendingShift;
    if (exceptions_.any_irq_pending()) v |= kIsrPending;
    if (exceptions_.pending(ExceptionState::kSysTick)) v |= kPendStSet;
    if (exceptions_.pending(ExceptionState::kPendSv)) v |= kPendSvSet;
    if (exceptions_.pending(ExceptionState::kNmi)) v |= kNmiPendSet;
    return v;
}

// Exceptions 1 to 3 and the interrupts from 16 up have no SHPR byte; the 0 returned for them is
// not their priority.
std::uint8_t Scb::priority(unsigned exception_number) const {
    if (exception_number < 4 || exception_number > 15) return 0;
    return exceptions_.priority_byte(exception_number);
}

// Status bits pile up over several faults until the guest clears them, while a new address
// replaces the old one. The valid bit is set here along with the address, so the caller need not
// pass it; without an address, the earlier address and its valid bit stay.
void Scb::record_fault(std::uint32_t cfsr_bits, std::uint32_t hfsr_bits,
                       std::optional<std::uint32_t> bfar, std::optional<std::uint32_t> mmfar) {
    cfsr_ |= cfsr_bits & kCfsrValid;
    hfsr_ |= hfsr_bits & kHfsrValid;
    if (bfar) {
        bfar_ = *bfar;
        cfsr_ |= kBfarValid;
    }
    if (mmfar) {
        mmfar_ = *mmfar;
        cfsr_ |= kMmarValid;
    }
}

// Expects a word offset: a raw byte offset such as 0x1F would not match SHPR2 (0x1C).
bool Scb::byte_accessible(std::uint32_t offset) {
    return offset == SHPR1 || offset == SHPR2 || offset == SHPR3 || offset == CFSR;
}

std::uint32_t Scb::read(std::uint32_t offset, unsigned size, const AccessContext &ctx) {
    const std::uint32_t off = word_offset(offset);
    // Only a report: the read goes on and returns the addressed bytes. The unrounded offset is
    // passed so that the report shows the address the guest used.
    if (size != 4 && !byte_accessible(off)) {
        report_.guest_error(ctx, offset, "register is word accessible only");
    }
    return lane_read(read_word(off, ctx), offset, size);
}

std::uint32_t Scb::read_word(std::uint32_t offset, const AccessContext &ctx) {
    if (is_feature_register(offset)) return feature_register(offset);
    switch (offset) {
        case CPUID:
            return kCpuid;
        case ICSR:
            return icsr(ctx.cycle);
        case VTOR:
            return vtor_;
        case AIRCR:
            // The key reads back as 0xFA05, not as the 0x05FA a write needs, so writing back a
            // value just read is refused. With PRIGROUP 3 the register reads 0xFA050300.
            return kVectKeyRead | (exceptions_.prigroup() << 8);
        case SCR:
            return scr_;
        case CCR:
            return ccr_;
        case SHPR1:
        case SHPR2:
        case SHPR3:
            return shpr((offset - SHPR1) / 4);
        case SHCSR:
            exceptions_.sample_at(ctx.cycle);
            return exceptions_.shcsr();
        case CFSR:
            return cfsr_;
        case HFSR:
            return hfsr_;
        case DFSR:
            return dfsr_;
        case MMFAR:
            return mmfar_;
        case BFAR:
            return bfar_;
        case AFSR:
            return 0;  // no auxiliary fault inputs on this chip
        case CPACR:
            return cpacr_;
        case FPCCR:
            return fpccr_;
        case FPCAR:
            return fpcar_;
        case FPDSCR:
            return fpdscr_;
        default:
            report_.no_register(ctx, offset, false);
            return 0;
    }
}

void Scb::write(std::uint32_t offset, unsigned size, std::uint32_t value,
                const AccessContext &ctx) {
    const std::uint32_t off = word_offset(offset);
    if (size != 4 && !byte_accessible(off)) {
        report_.guest_error(ctx, offset, "register is word accessible only");
    }
    // Moves the value to its place in the word: byte 0x40 written at offset 0x1F becomes
    // 0x40000000 for SHPR2.
    write_word(off, value << (8 * (offset & 3u)), lanes_written(offset, size), ctx);
}

void Scb::write_word(std::uint32_t offset, std::uint32_t value, std::uint32_t lanes,
                     const AccessContext &ctx) {
    // Bytes not written become 0, which matters where value is used directly. In ICSR and the
    // write-1-to-clear registers a 0 does nothing, so byte 0x02 written at 0x29 clears CFSR bit 9
    // and leaves the neighbouring bytes alone. Registers that store what is written use merged()
    // instead, which keeps the old bytes.
    value &= lanes;
    auto merged = [&](std::uint32_t old) { return (old & ~lanes) | value; };
    if (offset == CPUID || is_feature_register(offset)) {
        report_.guest_error(ctx, offset, "identification register is read-only; write ignored");
        return;
    }
    switch (offset) {
        case ICSR:
            write_icsr(value, ctx);
            break;
        case VTOR: {
            const std::uint32_t v = merged(vtor_);
            // Tests bits 31:30 only; bits 6:0 are left out because the alignment test below covers
            // them.
            if (v & ~kVtorWritable & ~0x7Fu) {
                report_.guest_error(ctx, offset, "VTOR bits 31:30 are reserved");
            }
            if (v & (kVtorAlign - 1)) {
                report_.guest_error(ctx, offset, "vector table not aligned to 512 bytes");
            }
            // Stored even after a report: 0x08000100 is reported as misaligned, yet kept
            // unchanged.
            vtor_ = v & kVtorWritable;
            break;
        }
        case AIRCR:
            // Merging with the read key makes a partial write fail unless it covers the whole
            // upper half-word: a half-word write to bits 15:0 leaves 0xFA05 on top and is ignored.
            write_aircr(merged(kVectKeyRead | (exceptions_.prigroup() << 8)), ctx);
            break;
        case SCR: {
            const std::uint32_t v = merged(scr_) & kScrWritable;
            // Reported only when the bit goes from 0 to 1, so firmware that rewrites SCR with it
            // set is not reported each time.
            if ((v & kScrSleepDeep) && !(scr_ & kScrSleepDeep)) {
                // RM0383 5.3: the chip would stop its clocks (Stop) or power down (Standby).
                report_.not_modelled(ctx, offset,
                                     "SCR SLEEPDEEP (Stop and Standby modes): WFI and WFE sleep as "
                                     "in Sleep mode, with every clock running");
            }
            scr_ = v;
            break;
        }
        case CCR:
            ccr_ = merged(ccr_) & kCcrWritable;
            // Called after ccr_ is stored, so that ccr() already gives the new value, and on each
            // write even if nothing changed.
            if (on_ccr_write) on_ccr_write();
            break;
        case SHPR1:
        case SHPR2:
        case SHPR3: {
            const unsigned i = (offset - SHPR1) / 4;
            write_shpr(i, merged(shpr(i)));
            break;
        }
        case SHCSR:
            // Sampling comes before the merge because the bytes not written are filled from the
            // current state and written back.
            exceptions_.sample_at(ctx.cycle);
            exceptions_.write_shcsr(merged(exceptions_.shcsr()));
            break;
        case CFSR:
            cfsr_ &= ~(value & kCfsrValid);
            break;  // write 1 to clear
        case HFSR:
            hfsr_ &= ~(value & kHfsrValid);
            break;
        case DFSR:
            dfsr_ &= ~(value & kDfsrValid);
            break;
        case MMFAR:
            mmfar_ = merged(mmfar_);
            break;
        case BFAR:
            bfar_ = merged(bfar_);
            break;
        case AFSR:
            break;  // write 1 to clear; nothing is ever set
        case CPACR:
            write_cpacr(merged(cpacr_), ctx);
            break;
        case FPCCR:
            fpccr_ = merged(fpccr_) & kFpccrWritable;
            break;
        case FPCAR:
            fpcar_ = merged(fpcar_) & ~7u;
            break;
        case FPDSCR:
            fpdscr_ = merged(fpdscr_) & kFpdscrWritable;
            break;
        default:
            report_.no_register(ctx, offset, true);
            break;
    }
}

// Takes the written bits alone, without old state merged in: a 0 means no action. A set and a
// clear written together are reported, and neither is carried out.
void Scb::write_icsr(std::uint32_t value, const AccessContext &ctx) {
    exceptions_.sample_at(ctx.cycle);
    if (value & kNmiPendSet) exceptions_.set_pending(ExceptionState::kNmi);
    if ((value & kPendSvSet) && (value & kPendSvClr)) {
        report_.guest_error(ctx, ICSR, "PENDSVSET and PENDSVCLR written together");
    } else if (value & kPendSvSet) {
        exceptions_.set_pending(ExceptionState::kPendSv);
    } else if (value & kPendSvClr) {
        exceptions_.clear_pending(ExceptionState::kPendSv);
    }
    if ((value & kPendStSet) && (value & kPendStClr)) {
        report_.guest_error(ctx, ICSR, "PENDSTSET and PENDSTCLR written together");
    } else if (value & kPendStSet) {
        exceptions_.set_pending(ExceptionState::kSysTick);
    } else if (value & kPendStClr) {
        exceptions_.clear_pending(ExceptionState::kSysTick);
    }
}

void Scb::write_aircr(std::uint32_t value, const AccessContext &ctx) {
    // Without the key nothing below happens, neither the new grouping nor a reset.
    if ((value >> 16) != kVectKeyWrite) {
        report_.guest_error(ctx, AIRCR, "write without VECTKEY 0x05FA ignored");
        return;
    }
    exceptions_.set_prigroup((value >> 8) & 7);
    if (value & kVectReset) {
        report_.not_modelled(ctx, AIRCR, "VECTRESET (debug use only)");
    }
    if (value & kVectClrActive) {
        report_.guest_error(ctx, AIRCR, "VECTCLRACTIVE is for debug use; unpredictable otherwise");
        exceptions_.clear_all_active();
    }
    // Handled last, so nothing here touches state after the board has been told. Without a
    // callback the request is only reported and the guest runs on.
    if (value & kSysResetReq) {
        if (on_reset_request) {
            on_reset_request(ctx.cycle);
        } else {
            report_.not_modelled(ctx, AIRCR, "system reset request (SYSRESETREQ)");
        }
    }
}

// Both checks only report, and one write can fail both: 0x00200000 gives CP10 = 2 and CP11 = 0.
// The two fields are stored as written, so a reader of cpacr() can meet the reserved value or
// unequal fields.
void Scb::write_cpacr(std::uint32_t value, const AccessContext &ctx) {
    const unsigned cp10 = (value >> 20) & 3, cp11 = (value >> 22) & 3;
    if (cp10 == 2 || cp11 == 2) {
        report_.guest_error(ctx, CPACR, "coprocessor access value 10 is reserved");
    }
    if (cp10 != cp11) {
        report_.guest_error(ctx, CPACR, "CP10 and CP11 differ; the FPU's access is unpredictable");
    }
    cpacr_ = value & kCpacrCp10Cp11;  // the other coprocessor fields are RAZ/WI
}

}  // namespace corvale::sim
