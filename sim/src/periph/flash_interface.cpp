#include "periph/flash_interface.h"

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
constexpr std::uint32_t kOptcrReset = 0x0FFF'AAED;
}  // namespace

FlashInterface::FlashInterface(DiagnosticSink diag) : report_(std::move(diag), "FLASH", kBase) {
    reset();
}

void FlashInterface::reset() {
    acr_ = sr_ = 0;
    cr_ = kCrReset;
    optcr_ = kOptcrReset;
    key_step_ = optkey_step_ = 0;
    cr_locked_for_good_ = false;
}

unsigned FlashInterface::min_latency(std::uint64_t hclk_hz) {
    if (hclk_hz <= 30'000'000) return 0;
    if (hclk_hz <= 64'000'000) return 1;
    if (hclk_hz <= 90'000'000) return 2;
    return 3;
}

std::uint32_t FlashInterface::read(std::uint32_t offset, unsigned size, const AccessContext &ctx) {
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
            offset == KEYR ? write_key(value, ctx) : write_optkey(value, ctx);
            break;
        case SR:
            sr_ &= ~(value & kSrClearable);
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
    if ((value & kIcRst) && ((acr_ | value) & kIcEn)) {
        report_.guest_error(ctx, ACR, "ICRST set while the instruction cache is on; ignored");
        value &= ~kIcRst;
    }
    if ((value & kDcRst) && ((acr_ | value) & kDcEn)) {
        report_.guest_error(ctx, ACR, "DCRST set while the data cache is on; ignored");
        value &= ~kDcRst;
    }
    acr_ = value;
}

void FlashInterface::write_key(std::uint32_t value, const AccessContext &ctx) {
    if (!(cr_ & kLock)) {
        report_.guest_error(ctx, KEYR, "KEYR written while CR is already unlocked");
        return;
    }
    const std::uint32_t expected = key_step_ == 0 ? kKey1 : kKey2;
    if (cr_locked_for_good_ || value != expected) {
        report_.guest_error(ctx, KEYR,
                            "wrong unlock sequence: bus error, CR stays locked until reset");
        cr_locked_for_good_ = true;
        key_step_ = 0;
        return;
    }
    if (++key_step_ == 2) {
        cr_ &= ~kLock;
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
    cr_ = value & kCrWritable;
    if (cr_ & (kPg | kSer | kMer | kStrt)) {
        report_.not_modelled(ctx, CR, "flash programming and erase");
    }
    if (cr_ & kCrIrq) report_.not_modelled(ctx, CR, "flash interface interrupts");
}

void FlashInterface::write_optcr(std::uint32_t value, const AccessContext &ctx) {
    if (optcr_ & kOptLock) {
        report_.guest_error(ctx, OPTCR, "OPTCR written while locked; ignored");
        return;
    }
    if (value & ~kOptcrWritable) report_.guest_error(ctx, OPTCR, "OPTCR reserved bits set");
    optcr_ = value & kOptcrWritable;
    if (optcr_ & kOptStrt) report_.not_modelled(ctx, OPTCR, "option byte programming");
}

}  // namespace corvale::sim
