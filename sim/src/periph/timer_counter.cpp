// The timer's counter on the virtual clock (timer.h): CNT from the anchor, the wrap and the
// compare matches as events at their cycles, the update event, and the skip over periods in
// which nothing that can be seen changes.
#include <algorithm>

#include "periph/timer.h"

namespace corvale::sim {

namespace {
constexpr std::uint32_t kUdis = 1u << 1, kUrs = 1u << 2, kOpm = 1u << 3, kArpe = 1u << 7;
constexpr std::uint32_t kUif = 1u << 0;
}  // namespace

std::uint64_t Timer::ticks_to_wrap() const {
    const std::uint64_t c = count_, arr = arr_, max = max_count();
    if (!centre()) {
        if (!up_) return c + 1;
        return (c <= arr ? arr : max) - c + 1;
    }
    if (!up_) return c;
    return c < arr ? arr - c : max - c + 1;
}

std::uint32_t Timer::value_after(std::uint64_t j) const {
    if (j == 0) return count_;
    const std::uint64_t t = ticks_to_wrap();
    const auto c = static_cast<std::uint32_t>(count_);
    const auto jj = static_cast<std::uint32_t>(j);
    if (!centre()) {
        if (up_) return j < t ? c + jj : 0;
        return j < t ? c - jj : arr_;
    }
    if (up_) return j < t ? c + jj : (c < arr_ ? arr_ : 0);
    return c - jj;
}

std::uint64_t Timer::ticks_elapsed(Cycle now) const {
    if (!running_ || arr_ == 0 || now <= anchor_) return 0;
    return std::min<std::uint64_t>((now - anchor_) / tick_cycles(), ticks_to_wrap());
}

std::uint32_t Timer::count_at(Cycle now) const {
    return value_after(ticks_elapsed(now));
}

Cycle Timer::read_changes_at(std::uint32_t offset, Cycle now) const {
    if ((offset & ~3u) != CNT || !running_ || arr_ == 0) return kNever;
    const std::uint64_t j = ticks_elapsed(now);
    if (j >= ticks_to_wrap()) return kNever;  // the wrap is an event of its own
    return anchor_ + (j + 1) * tick_cycles();
}

Cycle Timer::wrap_cycle() const {
    // The counter is blocked while ARR is 0.
    if (!running_ || arr_ == 0) return kNever;
    return anchor_ + ticks_to_wrap() * tick_cycles();
}

// The tick in this stretch at which CNT becomes CCRx (at most one), if after now_.
Cycle Timer::match_cycle(unsigned ch) const {
    if (!running_ || arr_ == 0 || cc_select(ch) != 0) return kNever;
    const std::uint64_t v = ccr_[ch], c = count_, t = ticks_to_wrap();
    std::uint64_t j = 0;
    if (!centre() && up_) {
        if (v > c && v < c + t) j = v - c;
        if (v == 0) j = t;
    } else if (!centre()) {
        if (v < c) j = c - v;
        if (v == arr_) j = t;
    } else if (up_ && c < arr_) {
        if (v > c && v <= arr_) j = v - c;
    } else if (up_) {  // above ARR: on to the maximum and round to 0
        if (v > c && v < c + t) j = v - c;
        if (v == 0) j = t;
    } else if (v < c) {
        j = c - v;
    }
    if (j == 0) return kNever;
    const Cycle at = anchor_ + j * tick_cycles();
    return at > now_ ? at : kNever;
}

void Timer::reanchor(Cycle now) {
    if (!running_) return;
    const std::uint64_t j = ticks_elapsed(now);
    count_ = value_after(j);
    anchor_ += j * tick_cycles();
}

void Timer::advance(Cycle now) {
    // RM0383 6.2 and 6.3.23: TIMxCLK is PCLK x 2 while the bus divides (x 1 undivided); with
    // TIMPRE it is HCLK while the bus divides by up to 4, PCLK x 4 beyond.
    const unsigned divider = config_.apb2 ? clocks_.apb2_divider() : clocks_.apb1_divider();
    const unsigned times = clocks_.timers_prescaler_select() ? 4 : 2;
    const Cycle step = divider <= times ? 1 : divider / times;
    if (step != clock_step_) {  // the APB prescaler changed: ticks from here at the new rate
        reanchor(std::max(now, now_));
        clock_step_ = step;
    }
    busy_ = true;
    while (running_) {
        const Cycle w = wrap_cycle();
        Cycle m = kNever;
        for (unsigned ch = 0; ch < config_.kind.channels; ++ch) m = std::min(m, match_cycle(ch));
        if (std::min(w, m) > now) break;
        if (m <= w) {
            for (unsigned ch = 0; ch < config_.kind.channels; ++ch)
                if (match_cycle(ch) == m) match(ch, m);
            now_ = m;
        } else if (quiet()) {
            skip_periods(now);
        } else {
            wrap(w);
        }
        refresh_refs(now_);
    }
    busy_ = false;
    now_ = std::max(now_, now);
    plan();
}

void Timer::wrap(Cycle at) {
    const std::uint32_t next = value_after(ticks_to_wrap());
    const bool edge_down = !centre() && !up_;
    if (centre()) up_ = next == 0;
    count_ = next;
    anchor_ = at;
    now_ = at;
    bool uev = true;
    if (config_.kind.advanced) {  // RCR+1 overflows and underflows make one update event
        if (rep_ > 0) {
            --rep_;
            uev = false;
        } else {
            rep_ = rcr_pre_;
        }
    }
    if (uev && (cr1_ & kUdis) == 0) update_event(at, true);
    if (edge_down) count_ = arr_;  // reloaded with ARR as it is after the update
}

void Timer::update_event(Cycle at, bool counter) {
    (void)at;
    psc_ = psc_pre_;
    if (cr1_ & kArpe) arr_ = arr_pre_;
    for (unsigned ch = 0; ch < config_.kind.channels; ++ch)
        if (cc_select(ch) == 0 && (ccmr_field(ch) & 0x08u)) ccr_[ch] = ccr_pre_[ch];
    rcr_ = rcr_pre_;
    if (counter || (cr1_ & kUrs) == 0) set_flags(kUif);
    if (cr1_ & kOpm) {
        running_ = false;
        cr1_ &= ~1u;
    }
}

void Timer::match(unsigned ch, Cycle at) {
    (void)at;
    set_flags(1u << (ch + 1));
    switch (oc_mode(ch)) {
        case 1:
            ref_[ch] = true;
            break;
        case 2:
            ref_[ch] = false;
            break;
        case 3:
            ref_[ch] = !ref_[ch];
            break;
        default:
            break;
    }
}

// Whether every event to come changes nothing that can be seen, period after period.
bool Timer::quiet() const {
    if (centre() || (cr1_ & kOpm) || psc_ != psc_pre_) return false;
    if ((cr1_ & kArpe) && arr_ != arr_pre_) return false;
    if (config_.kind.advanced && rcr_pre_ != 0) return false;
    if ((cr1_ & kUdis) == 0 && (sr_ & kUif) == 0) return false;
    for (unsigned ch = 0; ch < config_.kind.channels; ++ch) {
        if (cc_select(ch) != 0) continue;
        if ((sr_ & (1u << (ch + 1))) == 0) return false;
        if ((ccmr_field(ch) & 0x08u) && ccr_[ch] != ccr_pre_[ch]) return false;
        const unsigned mode = oc_mode(ch);
        if (mode == 3 || (mode == 1 && !ref_[ch]) || (mode == 2 && ref_[ch])) return false;
        const bool enabled = (ccer_ >> (4 * ch)) & 1u;
        if (enabled && mode >= 6) return false;
    }
    return true;
}

// The wrap due by `now`, then as many whole periods as fit before `now` at once.
void Timer::skip_periods(Cycle now) {
    wrap(wrap_cycle());
    if (!running_) return;
    const Cycle period = (Cycle{arr_} + 1) * tick_cycles();
    const std::uint64_t n = (now - anchor_) / period;
    anchor_ += n * period;
    now_ = anchor_;
}

void Timer::plan() {
    // The lines: each high while one of its flags is set with its enable.
    const std::uint32_t active = sr_ & dier_;
    const std::array<std::uint32_t, 4> bits = {0x01u, 0x1Eu, 0x60u, 0x80u};
    const std::array<unsigned, 4> irq = {irqs_.update, irqs_.cc, irqs_.trigger, irqs_.brk};
    for (unsigned i = 0; i < 4; ++i) {
        bool first = true, high = false;
        for (unsigned k = 0; k < 4; ++k) {
            if (irq[k] != irq[i]) continue;
            if (k < i) first = false;
            high = high || (active & bits[k]) != 0;
        }
        if (first && high != line_high_[i]) {
            line_high_[i] = high;
            lines_(irq[i], high);
        }
    }
    schedule();
    if (on_plan) on_plan();
}

void Timer::schedule() {
    const std::array<std::uint32_t, 4> bits = {0x01u, 0x1Eu, 0x60u, 0x80u};
    const std::array<unsigned, 4> irq = {irqs_.update, irqs_.cc, irqs_.trigger, irqs_.brk};
    next_event_ = next_interrupt_ = kNever;
    if (!running_ || arr_ == 0 || quiet()) return;
    const Cycle w = wrap_cycle();
    next_event_ = w;
    auto line_of = [&](std::uint32_t flag) {
        for (unsigned i = 0; i < 4; ++i)
            if (bits[i] & flag) {
                for (unsigned k = 0; k < 4; ++k)
                    if (irq[k] == irq[i] && line_high_[k]) return true;
            }
        return false;
    };
    if ((dier_ & kUif) && !(sr_ & kUif) && !(cr1_ & kUdis) && !line_of(kUif)) next_interrupt_ = w;
    for (unsigned ch = 0; ch < config_.kind.channels; ++ch) {
        const Cycle m = match_cycle(ch);
        next_event_ = std::min(next_event_, m);
        const std::uint32_t flag = 1u << (ch + 1);
        // A match may come only after the wrap: look again there.
        if (cc_select(ch) == 0 && (dier_ & flag) && !(sr_ & flag) && !line_of(flag))
            next_interrupt_ = std::min({next_interrupt_, m, w});
    }
}

}  // namespace corvale::sim
