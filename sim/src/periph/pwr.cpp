/*
 * Models the power controller as two stored words, with the status bits that depend on other state
 * worked out at read time. Accesses are reduced to a word offset and handled by read_word or
 * write_word; guest mistakes go to the reporter while the access still completes. The PLL state
 * comes from the pll_on callback, which gates both VOSRDY and changes of VOS; an unset callback
 * counts as PLL off.
 */
#include "periph/pwr.h"

#include "periph/bus_lanes.h"

namespace corvale::sim {

namespace {
// CR (RM0383 5.4.1)
constexpr std::uint32_t kCwuf = 1u << 2, kCsbf = 1u << 3, kPvde = 1u << 4, kVosMask = 3u << 14;
constexpr std::uint32_t kCrStored = 0x0030'EFF3;  // all but the two clear bits and reserved ones
constexpr std::uint32_t kCrReset = 3u << 14;      // VOS = 11, scale 1
// CSR (5.4.2)
constexpr std::uint32_t kWuf = 1u << 0, kSbf = 1u << 1, kBrr = 1u << 3, kEwup = 1u << 8,
                        kBre = 1u << 9, kVosRdy = 1u << 14;
}  // namespace

std::unique_ptr<Peripheral> make_pwr(const chip::Wiring &wiring) {
    auto model = std::make_unique<Pwr>(wiring.sink);
    // Without this link pll_running() would return false, so VOSRDY would stay 0 and VOS could
    // change at any time.
    model->pll_on = wiring.pll_locked;
    return model;
}

Pwr::Pwr(DiagnosticSink diag) : report_(std::move(diag), "PWR", kBase) {
    reset();
}

void Pwr::reset() {
    cr_ = kCrReset;
    csr_ = 0;
}

std::uint64_t Pwr::max_hclk_hz() const {
    switch (vos()) {
        case 3:
            return 100'000'000;
        case 2:
            return 84'000'000;
        default:
            return 64'000'000;
    }
}

std::uint32_t Pwr::read(std::uint32_t offset, unsigned size, const AccessContext &ctx) {
    if (size == 1) report_.guest_error(ctx, offset, "byte read; registers take half-words/words");
    return lane_read(read_word(word_offset(offset), ctx), offset, size);
}

std::uint32_t Pwr::read_word(std::uint32_t offset, const AccessContext &ctx) {
    switch (offset) {
        case CR:
            return cr_;
        case CSR: {
            // The backup regulator is ready as soon as it is enabled; the regulator reaches the
            // selected scale whenever the PLL runs (without it scale 3 applies and VOSRDY is 0).
            std::uint32_t csr = csr_;
            // BRR and VOSRDY are added to a copy; csr_ itself never holds them, so they can't go
            // stale when the PLL stops.
            if (csr & kBre) csr |= kBrr;
            if (pll_running()) csr |= kVosRdy;
            return csr;
        }
        default:
            report_.no_register(ctx, offset, false);
            return 0;
    }
}

void Pwr::write(std::uint32_t offset, unsigned size, std::uint32_t value,
                const AccessContext &ctx) {
    if (size == 1) report_.guest_error(ctx, offset, "byte write; registers take half-words/words");
    write_word(word_offset(offset), apb_replicate(value, size), ctx);
}

void Pwr::write_word(std::uint32_t offset, std::uint32_t value, const AccessContext &ctx) {
    switch (offset) {
        case CR: {
            if (value & ~(kCrStored | kCwuf | kCsbf)) {
                report_.guest_error(ctx, offset, "CR reserved bits set");
            }
            std::uint32_t next = value & kCrStored;
            // Compares with the old CR, so this must run before cr_ is replaced. With VOS = 11 and
            // the PLL on, writing VOS = 00 keeps 11, stores the other bits and gives only this
            // report, not the reserved-value one.
            if (((next ^ cr_) & kVosMask) && pll_running()) {
                report_.guest_error(ctx, offset, "VOS changed while the PLL is on; ignored");
                next = (next & ~kVosMask) | (cr_ & kVosMask);
            } else if ((next & kVosMask) == 0 && (cr_ & kVosMask) != 0) {
                report_.guest_error(ctx, offset, "VOS = 00 is reserved (selects scale 3)");
            }
            // Reported on the 0 to 1 edge only, so later writes that keep PVDE set stay silent.
            if ((next & kPvde) && !(cr_ & kPvde)) {
                report_.not_modelled(ctx, offset, "programmable voltage detector (PVDE)");
            }
            if (value & kCwuf) csr_ &= ~kWuf;
            if (value & kCsbf) csr_ &= ~kSbf;
            cr_ = next;
            break;
        }
        case CSR:
            csr_ = (csr_ & ~(kEwup | kBre)) | (value & (kEwup | kBre));  // the rest is read-only
            break;
        default:
            report_.no_register(ctx, offset, true);
            break;
    }
}

}  // namespace corvale::sim
