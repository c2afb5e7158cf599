/*
 * Runs the watchdog without ticking a counter: a start or reload works out the HCLK cycle at which
 * it will run out and stores it in expiry_, and a PR or RLR write stores the end of its update in
 * update_done_. sync() settles whichever of the two has passed, and read() and write() call it
 * first so that registers are current at the access's cycle. Writes and rescale() end by calling
 * on_schedule, as either deadline may have moved.
 */
#include "periph/iwdg.h"

#include <algorithm>

#include "periph/bus_lanes.h"

namespace corvale::sim {

namespace {
constexpr std::uint32_t kKeyStart = 0xCCCC, kKeyReload = 0xAAAA, kKeyAccess = 0x5555;
constexpr std::uint32_t kCounterStart = 0xFFF;

// Rounds up, so a deadline never comes early: 10 cycles left at 16 MHz become 63 at 100 MHz
// (62.5). The product is taken in 128 bits so that it can't overflow; old_hz must not be 0, which
// rescale() checks.
Cycle scaled(Cycle left, std::uint64_t old_hz, std::uint64_t new_hz) {
    return static_cast<Cycle>((static_cast<unsigned __int128>(left) * new_hz + old_hz - 1) /
                              old_hz);
}
}  // namespace

std::unique_ptr<Peripheral> make_iwdg(const chip::Wiring &wiring) {
    auto model = std::make_unique<Iwdg>(wiring.sink, *wiring.clocks);
    model->on_expire = [reset = wiring.system_reset](Cycle at) {
        reset(at, "its counter reached 0");
    };
    model->on_schedule = wiring.schedule;
    wiring.timed(*model, false);
    return model;
}

Iwdg::Iwdg(DiagnosticSink diag, const ClockTree &clocks)
    : report_(std::move(diag), "IWDG", kBase), clocks_(clocks) {
    reset();
}

void Iwdg::reset() {
    pr_ = 0;
    rlr_ = 0xFFF;
    sr_ = 0;
    unlocked_ = started_ = false;
    expiry_ = update_done_ = kNever;
}

// Reads HCLK at the time of the call, so a result already stored as a deadline goes stale when the
// clock changes, hence rescale(). At 16 MHz, 5 periods are 2500 cycles.
Cycle Iwdg::lsi_cycles(std::uint64_t periods) const {
    const std::uint64_t hz = clocks_.hclk_hz();
    return (periods * hz + kLsiHz - 1) / kLsiHz;
}

// With RLR 99 and PR 1 that is 100 x 8 = 800 LSI periods, 25 ms.
void Iwdg::reload(Cycle now) {
    expiry_ = now + lsi_cycles(std::uint64_t{rlr_ + 1} * divider());
}

void Iwdg::rescale(Cycle at, std::uint64_t old_hz, std::uint64_t new_hz) {
    if (old_hz == 0 || old_hz == new_hz) return;
    // A stopped deadline stays kNever, and one already due is left for sync() to deliver at its
    // own cycle.
    if (expiry_ != kNever && expiry_ > at) expiry_ = at + scaled(expiry_ - at, old_hz, new_hz);
    if (update_done_ != kNever && update_done_ > at)
        update_done_ = at + scaled(update_done_ - at, old_hz, new_hz);
    if (on_schedule) on_schedule();
}

void Iwdg::sync(Cycle now) {
    if (update_done_ <= now) {
        // Both flags share update_done_, so they clear together.
        sr_ = 0;
        update_done_ = kNever;
    }
    if (expiry_ <= now) {
        const Cycle at = expiry_;
        // Cleared before the callback so that a further sync() can't report the same expiry twice.
        expiry_ = kNever;  // the board resets the chip, which stops the counter
        if (on_expire) on_expire(at);
    }
}

std::uint32_t Iwdg::read(std::uint32_t offset, unsigned size, const AccessContext &ctx) {
    sync(ctx.cycle);
    std::uint32_t word = 0;
    switch (word_offset(offset)) {
        case KR:
            break;  // write-only
        case PR:
            word = pr_;
            break;
        case RLR:
            word = rlr_;
            break;
        case SR:
            word = sr_;
            break;
        default:
            report_.no_register(ctx, word_offset(offset), false);
            break;
    }
    return lane_read(word, offset, size);
}

void Iwdg::write_protected(std::uint32_t &reg, std::uint32_t mask, std::uint32_t busy_flag,
                           std::uint32_t value, const char *what, const AccessContext &ctx) {
    if (!unlocked_) {
        // The register is told apart by address, so `reg` has to be pr_ or rlr_ itself, not a
        // copy.
        report_.guest_error(ctx, &reg == &pr_ ? PR : RLR,
                            std::string(what) + " written without the 0x5555 key; ignored");
        return;
    }
    if (sr_ & busy_flag) {
        report_.guest_error(ctx, &reg == &pr_ ? PR : RLR,
                            std::string(what) + " written while its update is in progress (" +
                                (busy_flag == kSrPvu ? "PVU" : "RVU") + " set); ignored");
        return;
    }
    reg = value & mask;
    sr_ |= busy_flag;
    update_done_ = ctx.cycle + lsi_cycles(kUpdateLsiPeriods);
}

void Iwdg::write(std::uint32_t offset, unsigned size, std::uint32_t value,
                 const AccessContext &ctx) {
    sync(ctx.cycle);
    // On APB1: a narrower write reaches the register as the bridge's 32-bit copy.
    value = apb_replicate(value, size);
    switch (word_offset(offset)) {
        case KR: {
            const std::uint32_t key = value & 0xFFFF;
            // Decided afresh on each KR write, whereas PR and RLR writes leave it alone: one
            // 0x5555 covers both registers.
            unlocked_ = key == kKeyAccess;
            if (key == kKeyStart && !started_) {
                started_ = true;
                // The first run ignores RLR but uses the PR in force: with PR 6 it lasts 4096 x
                // 256 periods, 32.768 s.
                expiry_ = ctx.cycle + lsi_cycles(std::uint64_t{kCounterStart + 1} * divider());
            } else if (key == kKeyReload && started_) {
                reload(ctx.cycle);
            }
            break;
        }
        case PR:
            write_protected(pr_, 0x7, kSrPvu, value, "PR", ctx);
            break;
        case RLR:
            write_protected(rlr_, 0xFFF, kSrRvu, value, "RLR", ctx);
            break;
        case SR:
            report_.guest_error(ctx, SR, "SR is read-only; write ignored");
            break;
        default:
            report_.no_register(ctx, word_offset(offset), true);
            break;
    }
    if (on_schedule) on_schedule();
}

}  // namespace corvale::sim
