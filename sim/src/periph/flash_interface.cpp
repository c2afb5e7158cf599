/*
 * Models the flash registers together with the erasing and programming they control. A write to CR
 * with STRT, or a processor store, is checked first, then changes memory_ at once, while busy_for
 * keeps BSY set until a later cycle. sync ends the operation when that cycle is reached, so reads,
 * writes and stores call it before they look at any register. Refused operations go through fail,
 * which sets error flags and leaves memory_ untouched. Two key sequences guard CR and OPTCR, and
 * both registers start locked.
 */
#include "periph/flash_interface.h"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "periph/bus_lanes.h"

namespace corvale::sim {

namespace {
// ACR (RM0383 3.8.1): LATENCY 3:0, PRFTEN 8, ICEN 9, DCEN 10, ICRST 11, DCRST 12.
constexpr std::uint32_t kAcrWritable = 0x1F0F, kIcEn = 1u << 9, kDcEn = 1u << 10, kIcRst = 1u << 11,
                        kDcRst = 1u << 12;
constexpr std::uint32_t kKey1 = 0x4567'0123, kKey2 = 0xCDEF'89AB;
constexpr std::uint32_t kOptKey1 = 0x0819'2A3B, kOptKey2 = 0x4C5D'6E7F;
// SR (3.8.4): EOP, OPERR, WRPERR, PGAERR, PGPERR, PGSERR, RDERR are write-1-to-clear; BSY 16.
constexpr std::uint32_t kSrClearable = 0x01F3;
// CR (3.8.5): PG 0, SER 1, MER 2, SNB 6:3, PSIZE 9:8, STRT 16, EOPIE 24, ERRIE 25, LOCK 31.
constexpr std::uint32_t kCrWritable = 0x8301'037F, kPg = 1u << 0, kSer = 1u << 1, kMer = 1u << 2,
                        kStrt = 1u << 16, kCrIrq = 3u << 24, kLock = 1u << 31;
constexpr std::uint32_t kCrReset = kLock;
// OPTCR (3.8.6): OPTLOCK 0, OPTSTRT 1, BOR_LEV 3:2, WDG_SW 5, nRST_STOP 6, nRST_STDBY 7,
// RDP 15:8, nWRP 27:16, SPRMOD 31.
constexpr std::uint32_t kOptcrWritable = 0x8FFF'FFEF, kOptLock = 1u << 0, kOptStrt = 1u << 1;
// Bit 0 is set, so OPTCR starts locked, and bits 27:16 are all set, so protected_sector is false
// for every sector.
constexpr std::uint32_t kOptcrReset = 0x0FFF'AAED;
}  // namespace

FlashInterface::FlashInterface(DiagnosticSink diag, const ClockTree *clocks,
                               std::span<std::uint8_t> memory)
    : report_(std::move(diag), "FLASH", kBase), clocks_(clocks), memory_(memory) {
    reset();
}

void FlashInterface::reset() {
    // Drops an operation under way, but its effect on memory_ stays, as that was applied when it
    // started.
    busy_until_ = kNever;
    acr_ = sr_ = 0;
    cr_ = kCrReset;
    optcr_ = kOptcrReset;
    key_step_ = optkey_step_ = 0;
    cr_locked_for_good_ = false;
}

unsigned FlashInterface::min_latency(std::uint64_t hclk_hz) {
    // The bounds are inclusive: 64 MHz needs 1 wait state, one hertz more needs 2.
    if (hclk_hz <= 30'000'000) return 0;
    if (hclk_hz <= 64'000'000) return 1;
    if (hclk_hz <= 90'000'000) return 2;
    return 3;
}

std::uint32_t FlashInterface::read(std::uint32_t offset, unsigned size, const AccessContext &ctx) {
    sync(ctx.cycle);
    return lane_read(read_word(word_offset(offset), ctx), offset, size);
}

std::uint32_t FlashInterface::read_word(std::uint32_t offset, const AccessContext &ctx) {
    switch (offset) {
        case ACR:
            return acr_;
        case KEYR:
        case OPTKEYR:
            return 0;  // write-only
        case SR:
            return sr_;
        case CR:
            return cr_;
        case OPTCR:
            return optcr_;
        default:
            report_.no_register(ctx, offset, false);
            return 0;
    }
}

void FlashInterface::write(std::uint32_t offset, unsigned size, std::uint32_t value,
                           const AccessContext &ctx) {
    sync(ctx.cycle);
    // Moves the value to its byte lanes: a byte 0x12 written at offset 0x11 becomes 0x1200 for the
    // word at 0x10, and merged() keeps the other bytes.
    write_word(word_offset(offset), value << (8 * (offset & 3u)), lanes_written(offset, size), ctx);
}

void FlashInterface::write_word(std::uint32_t offset, std::uint32_t value, std::uint32_t lanes,
                                const AccessContext &ctx) {
    value &= lanes;
    auto merged = [&](std::uint32_t old) { return (old & ~lanes) | value; };
    switch (offset) {
        case ACR:
            write_acr(merged(acr_), ctx);
            break;
        case KEYR:
        case OPTKEYR:
            if (lanes != 0xFFFF'FFFFu) {
                report_.guest_error(ctx, offset, "key registers take whole words");
            }
            // A narrower write is still compared as a whole word with zeros in the other lanes, so
            // half of the right key counts as a wrong one.
            offset == KEYR ? write_key(value, ctx) : write_optkey(value, ctx);
            break;
        case SR:
            // BSY is outside the mask, so firmware cannot end an operation by writing here.
            sr_ &= ~(value & kSrClearable);
            update_line();
            break;
        case CR:
            write_cr(merged(cr_), ctx);
            break;
        case OPTCR:
            write_optcr(merged(optcr_), ctx);
            break;
        default:
            report_.no_register(ctx, offset, true);
            break;
    }
}

void FlashInterface::write_acr(std::uint32_t value, const AccessContext &ctx) {
    if (value & ~kAcrWritable) report_.guest_error(ctx, ACR, "ACR reserved bits set");
    value &= kAcrWritable;
    // Both the old and the new enable bit count, so turning the cache off and setting ICRST must
    // take two writes. Only the reset bit is dropped; the rest of the value is stored.
    if ((value & kIcRst) && ((acr_ | value) & kIcEn)) {
        report_.guest_error(ctx, ACR, "ICRST set while the instruction cache is on; ignored");
        value &= ~kIcRst;
    }
    if ((value & kDcRst) && ((acr_ | value) & kDcEn)) {
        report_.guest_error(ctx, ACR, "DCRST set while the data cache is on; ignored");
        value &= ~kDcRst;
    }
    // Stored before the check, because latency() reads acr_. At 100 MHz, a LATENCY of 2 is below
    // the 3 needed and is reported.
    acr_ = value;
    if (clocks_ && latency() < min_latency(clocks_->hclk_hz())) {
        report_.guest_error(ctx, ACR, latency_problem(clocks_->hclk_hz()));
    }
}

std::string FlashInterface::latency_problem(std::uint64_t hclk_hz) const {
    // The division drops the fraction: 64.5 MHz is printed as 64 although it needs 2 wait states.
    return fmt::format(
        "HCLK {} MHz needs {} wait states (RM0383 3.4.1 at 2.7-3.6 V) but LATENCY is {}: the "
        "chip's flash reads would fail",
        hclk_hz / 1'000'000, min_latency(hclk_hz), latency());
}

void FlashInterface::write_key(std::uint32_t value, const AccessContext &ctx) {
    if (!(cr_ & kLock)) {
        report_.guest_error(ctx, KEYR, "KEYR written while CR is already unlocked");
        return;
    }
    const std::uint32_t expected = key_step_ == 0 ? kKey1 : kKey2;
    // Once a wrong key has been seen even the right ones fail here, and only reset() clears the
    // flag. Sending the second key first is enough to cause it.
    if (cr_locked_for_good_ || value != expected) {
        report_.guest_error(ctx, KEYR,
                            "wrong unlock sequence: bus error, CR stays locked until reset");
        cr_locked_for_good_ = true;
        key_step_ = 0;
        if (on_bus_error) on_bus_error();
        return;
    }
    if (++key_step_ == 2) {
        cr_ &= ~kLock;
        // Back to the first step, so that CR can be unlocked with both keys again after firmware
        // has set LOCK.
        key_step_ = 0;
    }
}

void FlashInterface::write_optkey(std::uint32_t value, const AccessContext &ctx) {
    if (!(optcr_ & kOptLock)) {
        report_.guest_error(ctx, OPTKEYR, "OPTKEYR written while OPTCR is already unlocked");
        return;
    }
    const std::uint32_t expected = optkey_step_ == 0 ? kOptKey1 : kOptKey2;
    if (value != expected) {
        report_.guest_error(ctx, OPTKEYR, "wrong option unlock sequence: bus error");
        optkey_step_ = 0;
        return;
    }
    if (++optkey_step_ == 2) {
        optcr_ &= ~kOptLock;
        optkey_step_ = 0;
    }
}

void FlashInterface::write_cr(std::uint32_t value, const AccessContext &ctx) {
    if (cr_ & kLock) {
        report_.guest_error(ctx, CR, "CR written while locked; ignored");
        return;
    }
    if (value & ~kCrWritable) report_.guest_error(ctx, CR, "CR reserved bits set");
    const bool strt = value & kStrt;
    // start() reads SER, MER, SNB and PSIZE from cr_, so the new value must be stored before it
    // runs.
    cr_ = value & kCrWritable & ~kStrt;  // STRT reads back 0 once the operation is under way
    if (((cr_ >> 8) & 3u) == 3u) report_.not_modelled(ctx, CR, "x64 parallelism (PSIZE 11)");
    if (strt) start(ctx);
    update_line();
}

std::uint32_t FlashInterface::sector_offset(unsigned n) {
    // Sector 4 fills the gap up to 0x20000, so the 128 KB sectors start there: sector 7 is at 3 *
    // 0x20000 = 0x60000.
    return n < 4 ? n * 0x4000 : n == 4 ? 0x1'0000 : (n - 4) * 0x2'0000;
}

std::uint32_t FlashInterface::sector_size(unsigned n) {
    return n < 4 ? 0x4000 : n == 4 ? 0x1'0000 : 0x2'0000;
}

unsigned FlashInterface::sector_of(std::uint32_t offset) {
    // Stops at the last sector, so an offset past the end gives 7. For example, 0x1C000 is below
    // sector 5's 0x20000 and gives 4.
    unsigned n = 0;
    while (n + 1 < kSectors && offset >= sector_offset(n + 1)) ++n;
    return n;
}

void FlashInterface::busy_for(Cycle now, std::uint64_t microseconds) {
    const std::uint64_t hz = clocks_ ? clocks_->hclk_hz() : 16'000'000;
    // An operation started while another runs is queued behind it in time, so its duration is
    // added to the current end.
    const Cycle from = busy_until_ != kNever && busy_until_ > now ? busy_until_ : now;
    // Whole megahertz and the remainder are counted apart so that the fraction is kept: 16 us at
    // 12.5 MHz is 192 + 8 = 200 cycles.
    busy_until_ =
        from + microseconds * (hz / 1'000'000) + microseconds * (hz % 1'000'000) / 1'000'000;
    sr_ |= kSrBsy;
    if (on_schedule) on_schedule();
}

void FlashInterface::fail(std::uint32_t flags) {
    sr_ |= flags;
    // OPERR is set only if ERRIE is on at the time of the error, so turning ERRIE on afterwards
    // raises no interrupt for it.
    if (cr_ & (1u << 25)) sr_ |= kSrOperr;  // ERRIE
    update_line();
}

void FlashInterface::update_line() {
    const bool eop = (sr_ & kSrEop) && (cr_ & (1u << 24));
    const bool err = (sr_ & kSrOperr) && (cr_ & (1u << 25));
    if (on_interrupt) on_interrupt(eop || err);
}

void FlashInterface::sync(Cycle now) {
    // busy_until_ is kNever while idle, so an idle interface returns here and an operation is
    // ended only once.
    if (busy_until_ > now) return;
    busy_until_ = kNever;
    sr_ &= ~kSrBsy;
    // EOPIE is looked at when the operation ends, not when it starts. Without it EOP stays clear,
    // and BSY is what shows the end.
    if (cr_ & (1u << 24)) sr_ |= kSrEop;  // EOPIE
    update_line();
}

void FlashInterface::erase(std::uint32_t offset, std::uint32_t size) {
    // A range that does not fit in memory_ is not filled, but on_memory_change is still called for
    // it.
    if (offset + size <= memory_.size())
        std::fill(memory_.begin() + offset, memory_.begin() + offset + size, 0xFF);
    if (on_memory_change) on_memory_change(offset, size);
}

void FlashInterface::start(const AccessContext &ctx) {
    // Typical durations in ms by PSIZE (x8, x16, x32): a 16, 64 or 128 KB sector, mass erase.
    static constexpr std::uint64_t kSectorMs[3][3] = {
        {400, 1200, 2000}, {300, 700, 1100}, {250, 550, 1000}};
    static constexpr std::uint64_t kMassMs[3] = {8000, 5500, 4000};
    // PSIZE 3 has no row in the tables and takes the x32 times.
    const unsigned p = std::min((cr_ >> 8) & 3u, 2u);
    const bool ser = cr_ & kSer, mer = cr_ & kMer;
    // ser == mer catches both cases at once: neither bit set, or both.
    if (ser == mer || (cr_ & kPg)) {
        report_.guest_error(ctx, CR, "STRT needs exactly one of SER and MER, without PG");
        fail(kSrPgserr);
        return;
    }
    if (mer) {
        // All sectors are checked before any is erased, so one protected sector refuses the whole
        // mass erase.
        for (unsigned n = 0; n < kSectors; ++n) {
            if (protected_sector(n)) {
                fail(kSrWrperr);
                return;
            }
        }
        erase(0, sector_offset(kSectors - 1) + sector_size(kSectors - 1));
        busy_for(ctx.cycle, kMassMs[p] * 1000);
        return;
    }
    const unsigned snb = (cr_ >> 3) & 0xFu;
    if (snb >= kSectors) {
        report_.guest_error(ctx, CR, "SNB " + std::to_string(snb) + ": the F411 has sectors 0-7");
        fail(kSrPgserr);
        return;
    }
    if (protected_sector(snb)) {
        fail(kSrWrperr);
        return;
    }
    erase(sector_offset(snb), sector_size(snb));
    const unsigned kind = snb < 4 ? 0 : snb == 4 ? 1 : 2;
    // Milliseconds to microseconds: sector 6 at x32 takes 1000 ms, which is 16,000,000 cycles at
    // 16 MHz.
    busy_for(ctx.cycle, kSectorMs[p][kind] * 1000);
}

void FlashInterface::store(std::uint32_t offset, unsigned size, std::uint32_t value,
                           const AccessContext &ctx) {
    sync(ctx.cycle);
    // The first check that fails decides the flag: a store of the wrong width while CR is locked
    // sets PGSERR, not PGPERR.
    if ((cr_ & kLock) || !(cr_ & kPg) || (cr_ & (kSer | kMer))) {
        fail(kSrPgserr);
        return;
    }
    if (size != psize_bytes()) {
        fail(kSrPgperr);
        return;
    }
    if (offset % size != 0) {
        fail(kSrPgaerr);
        return;
    }
    // Looking up the first byte is enough: the store is aligned by now, so it cannot cross a
    // sector boundary.
    if (protected_sector(sector_of(offset))) {
        fail(kSrWrperr);
        return;
    }
    if (offset + size <= memory_.size()) {
        // Lowest byte first, each ANDed into the cell: writing 0xF0 over 0x3C leaves 0x30.
        for (unsigned i = 0; i < size; ++i)
            memory_[offset + i] &= static_cast<std::uint8_t>(value >> (8 * i));
    }
    if (on_memory_change) on_memory_change(offset, size);
    busy_for(ctx.cycle, 16);
}

void FlashInterface::write_optcr(std::uint32_t value, const AccessContext &ctx) {
    if (optcr_ & kOptLock) {
        report_.guest_error(ctx, OPTCR, "OPTCR written while locked; ignored");
        return;
    }
    if (value & ~kOptcrWritable) report_.guest_error(ctx, OPTCR, "OPTCR reserved bits set");
    // New nWRP bits count from the next operation on, with no need for OPTSTRT: clearing bit 18
    // protects sector 2. Writing 1 to bit 0 locks OPTCR again.
    optcr_ = value & kOptcrWritable;
    if (optcr_ & kOptStrt) report_.not_modelled(ctx, OPTCR, "option byte programming");
}

}  // namespace corvale::sim
