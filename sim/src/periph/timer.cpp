// The timer's registers, channels and pins (timer.h); the counter is in timer_counter.cpp.
#include "periph/timer.h"

#include <cstring>
#include <optional>
#include <string>

#include "chip/stm32f411.h"
#include "periph/bus_lanes.h"
#include "periph/gpio.h"
#include "periph/gpio_ports.h"

namespace corvale::sim {

// Builds a timer from its chip-table row. The row's name must be one of kTimers, since
// timer_config() gives nullptr for others.
std::unique_ptr<Peripheral> make_timer(const chip::Wiring &wiring) {
    const chip::IrqLines rows = wiring.row->irqs;
    // A row with four interrupts lists them in a different order from TimerLines, so they are
    // permuted; otherwise the first line serves all four fields.
    const auto &l = rows.line;
    const TimerLines irqs =
        rows.count == 4 ? TimerLines{l[1], l[3], l[2], l[0]} : TimerLines{l[0], l[0], l[0], l[0]};
    // A line by its number, as the row's line of the same place.
    auto lines = [line = wiring.line, rows](unsigned irq, bool high) {
        // The timer names a line by interrupt number while the wiring wants its index in the row.
        // The first match is used, and a number outside the row is dropped.
        for (unsigned i = 0; i < rows.count; ++i)
            if (rows.line[i] == irq) return line(i, high);
    };
    // The port of a pin id, nullptr for one the chip lacks.
    auto port_of = [pins = wiring.pins](unsigned pin) { return pins->port(pin / kPinsPerPort); };
    auto model = std::make_unique<Timer>(*timer_config(wiring.row->name), wiring.row->base, irqs,
                                         wiring.sink, *wiring.clocks, lines, port_of);
    model->on_schedule_change = wiring.recheck;
    wiring.timed(*model, true);
    return model;
}

namespace {

constexpr std::uint32_t kCen = 1u << 0, kDir = 1u << 4;
constexpr std::uint32_t kMoe = 1u << 15;
// Fills unused pin slots; drive_outputs() has to skip it before asking for a port.
constexpr std::uint8_t kNo = 0xFF;

// Pin ids run 16 to a port, so pb(3) is 19: 19 / 16 selects port B and 19 % 16 pin 3.
constexpr std::uint8_t pa(unsigned n) {
    return static_cast<std::uint8_t>(n);
}
constexpr std::uint8_t pb(unsigned n) {
    return static_cast<std::uint8_t>(16 + n);
}
constexpr std::uint8_t pc(unsigned n) {
    return static_cast<std::uint8_t>(32 + n);
}

// has_register() and flag_mask() decide from these kinds which registers and status flags a timer
// has.
constexpr TimerKind kAdvanced{4, false, true, true, true, true, false};
constexpr TimerKind kGeneral16{4, false, false, true, true, true, false};
constexpr TimerKind kGeneral32{4, true, false, true, true, true, true};
constexpr TimerKind kTwoChannel{2, false, false, false, true, false, false};
constexpr TimerKind kOneChannel{1, false, false, false, false, false, false};
constexpr TimerKind kOneChannelOr{1, false, false, false, false, false, true};

// The channels' pins in the STM32F411's alternate-function table (datasheet Table 9), of the
// ports the RE package has (A-C).
// clang-format off
const TimerConfig kTimers[] = {
    {"TIM1",  kAdvanced,     true,  1, {{{pa(8), kNo, kNo, kNo}, {pa(9), kNo, kNo, kNo},
                                         {pa(10), kNo, kNo, kNo}, {pa(11), kNo, kNo, kNo}}}},
    {"TIM2",  kGeneral32,    false, 1, {{{pa(0), pa(5), pa(15), kNo}, {pa(1), pb(3), kNo, kNo},
                                         {pa(2), pb(10), kNo, kNo}, {pa(3), kNo, kNo, kNo}}}},
    {"TIM3",  kGeneral16,    false, 2, {{{pa(6), pb(4), pc(6), kNo}, {pa(7), pb(5), pc(7), kNo},
                                         {pb(0), pc(8), kNo, kNo}, {pb(1), pc(9), kNo, kNo}}}},
    {"TIM4",  kGeneral16,    false, 2, {{{pb(6), kNo, kNo, kNo}, {pb(7), kNo, kNo, kNo},
                                         {pb(8), kNo, kNo, kNo}, {pb(9), kNo, kNo, kNo}}}},
    {"TIM5",  kGeneral32,    false, 2, {{{pa(0), kNo, kNo, kNo}, {pa(1), kNo, kNo, kNo},
                                         {pa(2), kNo, kNo, kNo}, {pa(3), kNo, kNo, kNo}}}},
    {"TIM9",  kTwoChannel,   true,  3, {{{pa(2), kNo, kNo, kNo}, {pa(3), kNo, kNo, kNo}}}},
    {"TIM10", kOneChannel,   true,  3, {{{pb(8), kNo, kNo, kNo}}}},
    {"TIM11", kOneChannelOr, true,  3, {{{pb(9), kNo, kNo, kNo}}}},
};
// clang-format on

}  // namespace

// The result points into a static table, so it stays valid for the life of the program.
const TimerConfig *timer_config(const char *name) {
    for (const TimerConfig &c : kTimers)
        if (std::strcmp(c.name, name) == 0) return &c;
    return nullptr;
}

Timer::Timer(const TimerConfig &config, std::uint32_t base, TimerLines irqs, DiagnosticSink diag,
             const ClockTree &clocks, LineSink lines, PortOf ports)
    : config_(config),
      base_(base),
      irqs_(irqs),
      report_(std::move(diag), config.name, base),
      clocks_(clocks),
      lines_(std::move(lines)),
      ports_(std::move(ports)) {
    // reset() already drives the pins, so the `ports` callback must be able to answer during
    // construction.
    reset();
}

void Timer::reset() {
    cr1_ = cr2_ = smcr_ = dier_ = sr_ = ccmr1_ = ccmr2_ = ccer_ = bdtr_ = dcr_ = or_ = 0;
    psc_pre_ = psc_ = rcr_pre_ = rcr_ = rep_ = 0;
    // Both the preload and the active reload value start at the counter's maximum, not at 0.
    arr_pre_ = arr_ = max_count();
    ccr_pre_ = ccr_ = {};
    ref_ = {};
    edges_ = {};
    count_ = 0;
    up_ = true;
    running_ = false;
    captures_ = false;
    anchor_ = now_ = 0;  // a board reset counts cycles from 0 again
    // 0xFF matches none of the output states 0, 1 and 2, so the next drive_outputs() cannot skip a
    // channel as unchanged.
    out_.fill(0xFF);     // every pin driven once
    drive_outputs(now_);
    plan();
}

unsigned Timer::ccmr_field(unsigned ch) const {
    // Each CCMR register holds two channels, a byte apiece: index 3 is bits 15:8 of CCMR2.
    const std::uint32_t reg = ch < 2 ? ccmr1_ : ccmr2_;
    return (reg >> (8 * (ch % 2))) & 0xFFu;
}

bool Timer::pwm_level(unsigned ch) const {
    // The level is taken at now_, so the timer must have been advanced to the cycle of interest
    // first.
    const std::uint32_t cnt = count_at(now_);
    // In centre-aligned mode a running counter at its peak is treated as already counting down.
    // With ARR and CCR both 8, the peak then compares 8 <= 8 and stays active, where the upward
    // test 8 < 8 would drop it for that count.
    const bool counting_up = !centre() ? up_ : up_ && !(running_ && cnt >= arr_);
    const bool pwm1 = counting_up ? cnt < ccr_[ch] : cnt <= ccr_[ch];
    // Mode 7 is the exact inverse of mode 6.
    return oc_mode(ch) == 6 ? pwm1 : !pwm1;
}

void Timer::refresh_refs(Cycle at) {
    for (unsigned ch = 0; ch < config_.kind.channels; ++ch) {
        if (cc_select(ch) != 0) continue;
        // Modes 4 and 5 force the reference and 6 and 7 recompute it from the count; modes 0 to 3
        // leave it as it stands.
        const unsigned mode = oc_mode(ch);
        if (mode == 4) ref_[ch] = false;
        if (mode == 5) ref_[ch] = true;
        if (mode >= 6) ref_[ch] = pwm_level(ch);
    }
    drive_outputs(at);
}

void Timer::drive_outputs(Cycle at) {
    // Only an advanced timer has the main output enable; on the others the channel's own enable is
    // enough.
    const bool main_enable = !config_.kind.advanced || (bdtr_ & kMoe) != 0;
    for (unsigned ch = 0; ch < config_.kind.channels; ++ch) {
        // A capture channel's pin is an input; a disabled output drives it low.
        const bool output = cc_select(ch) == 0;
        const bool enabled = main_enable && output && ((ccer_ >> (4 * ch)) & 1u);
        const bool inverted = (ccer_ >> (4 * ch + 1)) & 1u;
        // The states are 2 for released, 1 for high and 0 for low. Polarity applies only to an
        // enabled output: an inactive reference with CCxP set drives high, but a disabled channel
        // is low whatever CCxP says.
        const std::uint8_t state = !output ? 2 : enabled && (ref_[ch] != inverted) ? 1 : 0;
        if (state == out_[ch]) continue;
        out_[ch] = state;
        const std::optional<PinLevel> level =
            state == 2 ? std::nullopt
                       : std::optional<PinLevel>(state ? PinLevel::High : PinLevel::Low);
        // The level is offered to every pin the channel can use, as no check is made here of which
        // pins are switched to the timer.
        for (std::uint8_t pin : config_.pins.pins[ch])
            if (pin != kNo)
                if (Gpio *g = ports_(pin)) g->drive_function(pin % 16, config_.af, level, at);
    }
}

void Timer::capture(unsigned ch, Cycle at) {
    // Channel index 0 uses bit 1, CC1IF; shifted by 8 that is bit 9, CC1OF. The old flag must be
    // tested before the new one is set, or every capture would count as an overrun.
    const std::uint32_t flag = 1u << (ch + 1);
    if (sr_ & flag) sr_ |= flag << 8;  // CCxOF: the previous capture was not read
    ccr_[ch] = ccr_pre_[ch] = count_at(at);
    sr_ |= flag;
}

void Timer::pin_changed(unsigned pin, PinLevel level, Cycle cycle) {
    if (!captures_) return;
    // Brings the counter and flags up to the edge before anything is captured. While busy_ is set,
    // both this and the closing plan() are skipped.
    if (!busy_) advance(cycle);
    for (unsigned ch = 0; ch < config_.kind.channels; ++ch) {
        const unsigned select = cc_select(ch);
        if ((select != 1 && select != 2) || !((ccer_ >> (4 * ch)) & 1u)) continue;
        // CCxS 01: the channel's own input TIx; 10: its neighbour's (TI2 for IC1, TI1 for IC2...).
        const unsigned input = select == 1 ? ch : ch ^ 1u;
        // A one-channel timer has no neighbour, so selecting input 1 there captures nothing.
        if (input >= config_.kind.channels) continue;
        bool on_pin = false;
        for (std::uint8_t p : config_.pins.pins[input]) on_pin = on_pin || p == pin;
        Gpio *g = on_pin ? ports_(pin) : nullptr;
        // The edge counts only if the pin is in alternate-function mode (2) and set to this
        // timer's function number; the same pin used as plain GPIO is ignored.
        if (!g || g->mode(pin % 16) != 2 || g->alternate(pin % 16) != config_.af) continue;
        // Puts CCxP in bit 0 and CCxNP in bit 1. For channel 1, CCER bits 3 and 1 both set give 3,
        // either edge; 0 is rising, 1 falling, and 2 matches no edge.
        const unsigned polarity = ((ccer_ >> (4 * ch + 1)) & 1u) | ((ccer_ >> (4 * ch + 2)) & 2u);
        const bool rising = level == PinLevel::High;
        if (!(polarity == 3 || (polarity == 0 && rising) || (polarity == 1 && !rising))) continue;
        const unsigned every = 1u << ((ccmr_field(ch) >> 2) & 3u);  // ICxPSC
        // Only edges that passed all the tests above are counted. A prescaler field of 2 makes
        // `every` 4, so edges 4, 8 and 12 capture.
        if (++edges_[ch] % every == 0) capture(ch, cycle);
    }
    if (!busy_) plan();
}

std::uint32_t Timer::flag_mask() const {
    std::uint32_t mask = 0x41;                                                     // UIF, TIF
    // For channel index 0 the mask 0x202 is bits 1 and 9; an advanced timer with four channels
    // ends up with 0x1EFF.
    for (unsigned ch = 0; ch < config_.kind.channels; ++ch) mask |= 0x202u << ch;  // CCxIF, CCxOF
    if (config_.kind.advanced) mask |= 0xA0;                                       // COMIF, BIF
    if (!config_.kind.slave) mask &= ~0x40u;
    return mask;
}

void Timer::set_flags(std::uint32_t bits) {
    // Flags the timer lacks are dropped here, so a caller may pass them without checking the kind.
    sr_ |= bits & flag_mask();
}

// Both access paths ask this first, so the register switch in read_word() need not check the
// timer's kind, and CCR offsets reaching it always index an existing channel.
bool Timer::has_register(std::uint32_t offset) const {
    const TimerKind &k = config_.kind;
    switch (offset) {
        case CR1:
        case DIER:
        case SR:
        case EGR:
        case CCMR1:
        case CCER:
        case CNT:
        case PSC:
        case ARR:
        case CCR1:
            return true;
        case CR2:
            return k.cr2;
        case SMCR:
            return k.slave;
        case CCR2:
            return k.channels >= 2;
        case CCMR2:
        case CCR3:
        case CCR4:
        case DCR:
        case DMAR:
            return k.channels == 4;
        case RCR:
        case BDTR:
            return k.advanced;
        case OR:
            return k.option;
        default:
            return false;
    }
}

std::uint32_t Timer::read(std::uint32_t offset, unsigned size, const AccessContext &ctx) {
    // Catches up first, so that SR and the capture registers include everything up to this cycle.
    advance(ctx.cycle);
    return lane_read(read_word(word_offset(offset), ctx), offset, size);
}

std::uint32_t Timer::read_word(std::uint32_t offset, const AccessContext &ctx) {
    if (!has_register(offset)) {
        report_.no_register(ctx, offset, false);
        return 0;
    }
    switch (offset) {
        case CR1: {
            // CEN reads back whether the counter is running, not the bit last written. In
            // centre-aligned mode DIR likewise follows the current direction instead of the stored
            // bit.
            std::uint32_t v = (cr1_ & ~(kCen | (centre() ? kDir : 0u))) | (running_ ? kCen : 0u);
            if (centre() && !up_) v |= kDir;
            return v;
        }
        case CR2:
            return cr2_;
        case SMCR:
            return smcr_;
        case DIER:
            return dier_;
        case SR:
            return sr_;
        case CCMR1:
            return ccmr1_;
        case CCMR2:
            return ccmr2_;
        case CCER:
            return ccer_;
        case CNT:
            return count_at(ctx.cycle);
        case PSC:
            // PSC, ARR and RCR read back the preload value, which can differ from the one the
            // counter is using.
            return psc_pre_;
        case ARR:
            return arr_pre_;
        case RCR:
            return rcr_pre_;
        case CCR1:
        case CCR2:
        case CCR3:
        case CCR4: {
            const unsigned ch = (offset - CCR1) / 4;
            // An output channel reads its preload and has no side effect; only a capture channel
            // goes on to clear its flag.
            if (cc_select(ch) == 0) return ccr_pre_[ch];
            sr_ &= ~(1u << (ch + 1));  // reading the capture clears CCxIF
            plan();
            return ccr_[ch];
        }
        case BDTR:
            return bdtr_;
        case DCR:
            return dcr_;
        case OR:
            return or_;
        default:
            return 0;  // DMAR: no DMA burst to read from
    }
}

void Timer::write(std::uint32_t offset, unsigned size, std::uint32_t value,
                  const AccessContext &ctx) {
    // Elapsed time must be settled under the old settings before the write changes them.
    advance(ctx.cycle);
    const std::uint32_t word = word_offset(offset);
    if (!has_register(word)) {
        report_.no_register(ctx, offset, true);
        return;
    }
    write_word(word, apb_replicate(value, size), ctx);
    // The new register values can alter output levels at once, so the pins are updated before the
    // next event is planned. The callback comes last and therefore finds the finished plan.
    refresh_refs(ctx.cycle);
    plan();
    if (on_schedule_change) on_schedule_change();
}

}  // namespace corvale::sim
