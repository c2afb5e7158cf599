/*
 * Works out the SysTick counter from elapsed cycles instead of stepping it. The state is an
 * anchor, a counter value at a known cycle, which sync() moves forward while it collects the wraps
 * passed on the way. read() and write() sync first, so a register change affects only later ticks.
 * Wraps feed COUNTFLAG and the pending exception separately; taken_through_ records how far the
 * exception side has consumed them.
 */
#include "periph/systick.h"

#include <algorithm>

#include "periph/bus_lanes.h"

namespace corvale::sim {

namespace {
constexpr std::uint32_t kCtrlWritable = 0x7;  // ENABLE, TICKINT, CLKSOURCE
constexpr std::uint32_t kCountFlag = 1u << 16;
constexpr std::uint32_t kCounterMask = 0x00FF'FFFF;
}  // namespace

SysTickTimer::SysTickTimer(DiagnosticSink diag, const ClockTree &clocks)
    : report_(std::move(diag), "SysTick", kBase), clocks_(clocks) {
    reset();
}

void SysTickTimer::reset() {
    ctrl_ = 0;
    load_ = 0;
    anchor_value_ = 0;
    anchor_ = 0;
    countflag_ = false;
    pending_ = false;
    taken_through_ = 0;
    last_asked_ = 0;
    next_wrap_ = first_wrap_after(anchor_);
}

// With divisor 8 this counts the multiples of 8 in the interval: from 7 to 17 gives 17/8 - 7/8 =
// 2, the ticks at 8 and 16.
std::uint64_t SysTickTimer::ticks_between(Cycle from, Cycle to) const {
    if (to <= from) return 0;
    const unsigned d = divisor();
    return d == 1 ? to - from : to / d - from / d;
}

std::uint64_t SysTickTimer::wraps_after(std::uint64_t ticks) const {
    const std::uint64_t period = std::uint64_t{load_} + 1;
    if (anchor_value_ == 0 && load_ == 0) return 0;
    // A running count wraps after its own value in ticks, a count of 0 only after a full period.
    // With value 3 and LOAD 9 the wraps fall on ticks 3, 13 and 23, so 15 ticks hold 1 + 12/10 =
    // 2.
    const std::uint64_t first = anchor_value_ > 0 ? anchor_value_ : period;
    if (ticks < first) return 0;
    if (load_ == 0) return 1;  // counted down to 0, then reloads 0 for ever
    return 1 + (ticks - first) / period;
}

std::uint32_t SysTickTimer::value_after(std::uint64_t ticks) const {
    if (ticks == 0) return anchor_value_;
    const std::uint64_t period = std::uint64_t{load_} + 1;
    if (anchor_value_ > 0 && ticks < anchor_value_) {
        return anchor_value_ - static_cast<std::uint32_t>(ticks);
    }
    if (load_ == 0) return 0;
    // Ticks since the counter last stood at 0 (at the anchor or at the first wrap).
    const std::uint64_t since_zero = anchor_value_ > 0 ? ticks - anchor_value_ : ticks;
    // With LOAD 9, one tick after 0 gives 9, nine ticks give 1 and ten give 0 again.
    const std::uint64_t m = since_zero % period;
    return m == 0 ? 0 : load_ - static_cast<std::uint32_t>(m - 1);
}

Cycle SysTickTimer::first_wrap_after(Cycle from) const {
    if (!enabled()) return kNever;
    // Nothing before the anchor can be reconstructed, so the search starts there at the earliest.
    from = std::max(from, anchor_);
    const std::uint64_t done = wraps_after(ticks_between(anchor_, from));
    if (anchor_value_ == 0 && load_ == 0) return kNever;
    if (load_ == 0 && done >= 1) return kNever;
    const std::uint64_t period = std::uint64_t{load_} + 1;
    const std::uint64_t first = anchor_value_ > 0 ? anchor_value_ : period;
    const std::uint64_t tick = first + done * period;  // index of the next wrap's tick
    const unsigned d = divisor();
    // Ticks lie on multiples of the divisor, not at fixed distances from the anchor: from anchor
    // 20, tick 3 at divisor 8 is (2 + 3) * 8 = 40.
    return d == 1 ? anchor_ + tick : (anchor_ / d + tick) * d;
}

void SysTickTimer::sync(Cycle now) {
    if (now <= anchor_) return;
    if (enabled()) {
        const std::uint64_t ticks = ticks_between(anchor_, now);
        if (wraps_after(ticks) > 0) {
            countflag_ = true;
            // Must run before the anchor moves, as the wrap search starts from it. taken_through_
            // may be ahead of the anchor, and a wrap already taken there must not pend again.
            if (tickint() && first_wrap_after(taken_through_) <= now) pending_ = true;
        }
        anchor_value_ = value_after(ticks);
    }
    // Moves even while the counter is disabled, so cycles spent stopped are not counted after a
    // later enable.
    anchor_ = now;
    next_wrap_ = first_wrap_after(anchor_);
}

bool SysTickTimer::interrupt_pending(Cycle now) const {
    // This query leaves the anchor alone, so it notes how far it looked; clear_pending() then
    // consumes a wrap that was seen here but not yet synced.
    last_asked_ = std::max(last_asked_, now);
    if (pending_) return true;
    if (!tickint()) return false;
    return first_wrap_after(taken_through_) <= now;
}

void SysTickTimer::clear_pending() {
    pending_ = false;
    taken_through_ = std::max({taken_through_, anchor_, last_asked_});
}

std::uint32_t SysTickTimer::read(std::uint32_t offset, unsigned size, const AccessContext &ctx) {
    sync(ctx.cycle);
    if (size != 4) report_.guest_error(ctx, offset, "registers are word accessible only");
    std::uint32_t word = 0;
    switch (word_offset(offset)) {
        case CTRL:
            word = ctrl_ | (countflag_ ? kCountFlag : 0u);
            countflag_ = false;  // read-to-clear
            break;
        case LOAD:
            word = load_;
            break;
        case VAL:
            word = anchor_value_;
            break;
        case CALIB:
            word = kCalib;
            break;
        default:
            report_.no_register(ctx, offset, false);
            return 0;
    }
    return lane_read(word, offset, size);
}

void SysTickTimer::write(std::uint32_t offset, unsigned size, std::uint32_t value,
                         const AccessContext &ctx) {
    // Settles the elapsed ticks under the old CTRL and LOAD before either changes.
    sync(ctx.cycle);
    if (size != 4) report_.guest_error(ctx, offset, "registers are word accessible only");
    const std::uint32_t off = word_offset(offset);
    switch (off) {
        case CTRL: {
            value = lane_merge(ctrl_, offset, size, value);
            if (value & ~(kCtrlWritable | kCountFlag)) {
                report_.guest_error(ctx, offset, "CTRL write sets reserved bits");
            }
            ctrl_ = value & kCtrlWritable;  // COUNTFLAG is read-only; counting starts now
            break;
        }
        case LOAD:
            value = lane_merge(load_, offset, size, value);
            if (value & ~kCounterMask) {
                report_.guest_error(ctx, offset, "LOAD write sets bits 31:24, which are reserved");
            }
            load_ = value & kCounterMask;  // takes effect at the next reload
            break;
        case VAL:
            // Any write clears the counter and COUNTFLAG, whatever the value.
            anchor_value_ = 0;
            countflag_ = false;
            break;
        case CALIB:
            report_.guest_error(ctx, offset, "CALIB is read-only; write ignored");
            break;
        default:
            report_.no_register(ctx, offset, true);
            break;
    }
    next_wrap_ = first_wrap_after(anchor_);
}

}  // namespace corvale::sim
