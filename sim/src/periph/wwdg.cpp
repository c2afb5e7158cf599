/*
 * Simulates the window watchdog without counting ticks: it stores the counter's value at one
 * cycle, anchor_, and derives later values by division. restart() moves the anchor, and schedule()
 * works out from it when the early wakeup and the reset fall due. sync() carries these out, and
 * register accesses call it first, so that what fell due earlier takes effect before the access.
 */
#include "periph/wwdg.h"

#include <algorithm>

#include "periph/bus_lanes.h"

namespace corvale::sim {

namespace {
constexpr std::uint32_t kCounter = 0x7F, kT6 = 0x40;
constexpr std::uint32_t kCfrWritable = 0x3FF;  // W 6:0, WDGTB 8:7, EWI 9
}  // namespace

std::unique_ptr<Peripheral> make_wwdg(const chip::Wiring &wiring) {
    auto model = std::make_unique<Wwdg>(wiring.sink, *wiring.clocks);
    model->on_expire = [reset = wiring.system_reset](Cycle at, const char *why) { reset(at, why); };
    model->on_interrupt = [line = wiring.line](bool high) { line(0, high); };
    model->on_schedule = wiring.schedule;
    wiring.timed(*model, false);
    return model;
}

Wwdg::Wwdg(DiagnosticSink diag, const ClockTree &clocks)
    : report_(std::move(diag), "WWDG", kBase), clocks_(clocks) {
    reset();
}

void Wwdg::reset() {
    cr_ = 0x7F;
    cfr_ = 0x7F;
    sr_ = 0;
    anchor_ = kNever;  // counting from the first write
    period_ = period();
    ewi_at_ = expiry_ = kNever;
    update_line();
}

// With WDGTB = 2 and an APB1 divider of 2, a tick lasts 4096 x 4 x 2 = 32768 HCLK cycles.
Cycle Wwdg::period() const {
    return (Cycle{4096} << ((cfr_ >> 7) & 3u)) * clocks_.apb1_divider();
}

// The mask drops WDGA and makes the count wrap: from 0x41, 0x42 ticks later, it reads 0x7F.
std::uint32_t Wwdg::counter(Cycle now) const {
    const Cycle ticks = anchor_ != kNever && now > anchor_ ? (now - anchor_) / period_ : 0;
    return static_cast<std::uint32_t>((cr_ - ticks) & kCounter);
}

void Wwdg::restart(Cycle now, std::uint32_t t) {
    anchor_ = now;
    period_ = period();
    cr_ = (cr_ & kCrWdga) | (t & kCounter);
    schedule(now);
}

void Wwdg::bus_clock_changed(Cycle at) {
    if (period_ == period()) return;
    if (anchor_ != kNever && at > anchor_) {
        // Settles what fell due at the old rate before the period changes.
        sync(at);
        const Cycle ticks = (at - anchor_) / period_;
        cr_ = (cr_ & kCrWdga) | counter(at);
        // Moves the anchor to the last whole tick, after counter() has used the old one. With
        // 4096-cycle ticks from 0 and a change at 10000, it becomes 8192, and the 1808 cycles
        // since count towards the next tick.
        anchor_ += ticks * period_;
    }
    period_ = period();
    if (anchor_ != kNever) schedule(at);
    if (on_schedule) on_schedule();
}

void Wwdg::schedule(Cycle now) {
    ewi_at_ = expiry_ = kNever;
    const std::uint32_t t = cr_ & kCounter;  // the counter at anchor_
    if (!(cr_ & kCrWdga) || t < kT6) return;
    // From 0x7F the reset comes after 64 ticks, at 0x3F, and the early wakeup after 63, at 0x40.
    expiry_ = anchor_ + (t - kT6 + 1) * period_;
    const Cycle ewi = anchor_ + (t - kT6) * period_;
    // A crossing of 0x40 already past is not planned again, so clearing EWIF late does not set it
    // anew.
    if (t > kT6 && !(sr_ & kSrEwif) && ewi > now) ewi_at_ = ewi;
}

void Wwdg::expire(Cycle at, const char *why) {
    ewi_at_ = expiry_ = kNever;
    if (on_expire) on_expire(at, why);
}

void Wwdg::update_line() {
    if (on_interrupt) on_interrupt((sr_ & kSrEwif) && (cfr_ & kCfrEwi));
}

void Wwdg::sync(Cycle now) {
    // The early wakeup falls a tick before the reset, so it goes first when one sync covers both.
    if (ewi_at_ <= now) {
        ewi_at_ = kNever;
        sr_ |= kSrEwif;
        update_line();
    }
    if (expiry_ <= now) expire(expiry_, "its counter ran down (T6 cleared)");
}

std::uint32_t Wwdg::read(std::uint32_t offset, unsigned size, const AccessContext &ctx) {
    sync(ctx.cycle);
    std::uint32_t word = 0;
    switch (word_offset(offset)) {
        case CR:
            word = (cr_ & kCrWdga) | counter(ctx.cycle);
            break;
        case CFR:
            word = cfr_;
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

void Wwdg::write(std::uint32_t offset, unsigned size, std::uint32_t value,
                 const AccessContext &ctx) {
    sync(ctx.cycle);
    value = apb_replicate(value, size);  // on APB1
    const Cycle now = ctx.cycle;
    switch (word_offset(offset)) {
        case CR: {
            // Both are read before cr_ changes, so the write that first sets WDGA is not held to
            // the window. With W = 0x50, a later write at 0x51 resets the chip and one at 0x50
            // does not.
            const bool active = cr_ & kCrWdga;
            const std::uint32_t now_t = counter(now);
            cr_ |= value & kCrWdga;  // WDGA: set-only
            if (value & ~0xFFu) report_.guest_error(ctx, CR, "reserved bits 31:8 set");
            if (active && now_t > (cfr_ & kCounter)) {
                // Must come before expire(), which cancels the events that restart() plans.
                restart(now, value);
                expire(now, "CR was written outside the window (counter above W)");
            } else if ((cr_ & kCrWdga) && !(value & kT6)) {
                restart(now, value);
                expire(now, "CR was written with T6 clear");
            } else {
                restart(now, value);
            }
            break;
        }
        case CFR: {
            if (value & ~kCfrWritable) report_.guest_error(ctx, CFR, "reserved bits 31:10 set");
            const std::uint32_t t = counter(now);
            cfr_ = (value & kCfrWritable) | (cfr_ & kCfrEwi);  // EWI: set-only
            // Keeps the count but drops the partial tick, and picks up a new WDGTB.
            restart(now, t);
            update_line();
            break;
        }
        case SR:
            if (!(value & kSrEwif)) sr_ = 0;  // rc_w0: writing 1 has no effect
            // With EWIF clear, the early wakeup can be planned again if 0x40 is still ahead.
            schedule(now);
            update_line();
            break;
        default:
            report_.no_register(ctx, word_offset(offset), true);
            break;
    }
    if (on_schedule) on_schedule();
}

}  // namespace corvale::sim
