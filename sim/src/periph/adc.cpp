/*
 * Turns input voltages into conversion results at computed cycle times, behind a register
 * interface for the firmware. A SWSTART write goes through start_group() to start_conversion(),
 * which fixes the sampling and end times; finish_conversion() later takes the code, sets the flags
 * and chains the next conversion itself. In between, channel_, index_, sampled_at_ and end_ carry
 * the conversion. Status flags and their enables meet in update_line(), which has to run after a
 * change to either that can move the interrupt line.
 */
#include "periph/adc.h"

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "periph/bus_lanes.h"
#include "periph/gpio_ports.h"

namespace corvale::sim {

namespace {
// SR (RM0383 11.12.1): rc_w0 flags
constexpr std::uint32_t kAwd = 1u << 0, kEoc = 1u << 1, kJeoc = 1u << 2, kStrt = 1u << 4,
                        kOvr = 1u << 5, kSrFlags = 0x3F;
// CR1 (11.12.2)
constexpr std::uint32_t kEocie = 1u << 5, kAwdie = 1u << 6, kJeocie = 1u << 7, kScan = 1u << 8,
                        kJauto = 1u << 10, kDiscen = 1u << 11, kJdiscen = 1u << 12,
                        kJawden = 1u << 22, kAwden = 1u << 23, kOvrie = 1u << 26,
                        kCr1Valid = 0x07C0'FFFF;
constexpr unsigned kResShift = 24;
// CR2 (11.12.3)
constexpr std::uint32_t kAdon = 1u << 0, kCont = 1u << 1, kDma = 1u << 8, kEocs = 1u << 10,
                        kAlign = 1u << 11, kJextenMask = 3u << 20, kJswstart = 1u << 22,
                        kExtenMask = 3u << 28, kSwstart = 1u << 30, kCr2Valid = 0x7F7F'0F03;
// CCR (11.12.16)
constexpr std::uint32_t kVbate = 1u << 22, kTsvrefe = 1u << 23, kCcrValid = 0x00C3'0000;
constexpr unsigned kAdcpreShift = 16;

constexpr unsigned kSampleClocks[] = {3, 15, 28, 56, 84, 112, 144, 480};  // SMPx
constexpr unsigned kResolutionBits[] = {12, 10, 8, 6};                    // RES
// Datasheet: VREFINT typical, the temperature sensor's V25 and average slope.
constexpr double kVrefint = 1.21, kV25 = 0.76, kSlope = 0.0025;
constexpr double kSensorSampleSeconds = 10e-6;  // the sensor's and VREFINT's minimum sampling
constexpr unsigned kVrefintChannel = 17, kSensorChannel = 18, kChannels = 19;
}  // namespace

std::unique_ptr<Peripheral> make_adc(const chip::Wiring &wiring) {
    // Gives nullopt for a port that is not there; start_conversion() then skips its analog-mode
    // check.
    const auto pin_mode = [pins = wiring.pins](AnalogPin p) -> std::optional<unsigned> {
        if (const Gpio *port = pins->port(p.port)) return port->mode(p.pin);
        return std::nullopt;
    };
    auto model = std::make_unique<Adc>(wiring.sink, *wiring.clocks, *wiring.analog, pin_mode);
    model->on_interrupt = [line = wiring.line](bool high) { line(0, high); };
    model->on_schedule = wiring.schedule;
    wiring.timed(*model, true);
    return model;
}

// Expects a pin channel, as both callers check first. Channel 12 gives port 2, pin 2, which is
// PC2.
AnalogPin adc_pin(unsigned channel) {
    if (channel < 8) return {0, channel};       // PA0-PA7: IN0-IN7
    if (channel < 10) return {1, channel - 8};  // PB0-PB1: IN8-IN9
    return {2, channel - 10};                   // PC0-PC5: IN10-IN15
}

// Builds each channel's name from adc_pin() and compares, so the two directions cannot disagree.
// The match is exact: "PB1" gives 9, "pb1" gives nullopt.
std::optional<unsigned> adc_channel(std::string_view name) {
    for (unsigned ch = 0; ch < AnalogInputs::kPinChannels; ++ch) {
        const AnalogPin p = adc_pin(ch);
        if (name == fmt::format("P{}{}", static_cast<char>('A' + p.port), p.pin)) return ch;
    }
    return std::nullopt;
}

// An empty result means the input is acceptable. The name is checked first, so the later messages
// can print it whole, while an unknown one is cut to 16 characters.
std::string analog_input_error(std::string_view name, double volts) {
    if (!adc_channel(name))
        return fmt::format("{} is not a pin with an ADC channel (PA0-PA7, PB0-PB1, PC0-PC5)",
                           name.substr(0, 16));
    // NaN needs its own test: both range comparisons below are false for it, so it would pass as
    // valid.
    if (std::isnan(volts)) return fmt::format("{}: the voltage is not a number", name);
    if (volts < 0.0 || volts > AnalogInputs::kMaxVolts)
        return fmt::format("{}: {} V is outside 0 to {} V", name, volts, AnalogInputs::kMaxVolts);
    return {};
}

Adc::Adc(DiagnosticSink diag, const ClockTree &clocks, const AnalogInputs &inputs, PinMode pin_mode)
    : report_(std::move(diag), "ADC1", kBase),
      clocks_(clocks),
      inputs_(inputs),
      pin_mode_(std::move(pin_mode)) {
    // Worked out from the registers when asked, so a DR read, which clears EOC, also ends the
    // request without a further call.
    dma_request_.level = [this] { return (cr2_ & kDma) && (sr_ & kEoc); };
    reset();
}

void Adc::reset() {
    sr_ = cr1_ = cr2_ = smpr1_ = smpr2_ = ltr_ = jsqr_ = dr_ = ccr_ = 0;
    // The one register here that does not reset to 0: the upper threshold starts at the top of its
    // 12-bit range.
    htr_ = 0x0FFF;
    jofr_ = {};
    sqr_ = {};
    converting_ = false;
    index_ = channel_ = 0;
    sampled_at_ = end_ = 0;
    // The line is lowered here rather than by update_line(), and the callback runs just if the
    // line was high, so a reset from idle signals nothing.
    if (line_ && on_interrupt) on_interrupt(false);
    line_ = false;
}

// HCLK cycles in one ADC clock. ADCPRE values 0 to 3 divide APB2 by 2, 4, 6 or 8; with an APB2
// divider of 1 and ADCPRE 1 the result is 1 * 2 * 2 = 4.
Cycle Adc::adc_clock_cycles() const {
    return Cycle{clocks_.apb2_divider()} * 2 * (((ccr_ >> kAdcpreShift) & 3u) + 1);
}

// Sampling clocks plus one clock per result bit, in HCLK cycles. With SMP 0, 12 bits and 4 cycles
// per ADC clock this is (3 + 12) * 4 = 60. Channels 0-9 have their three-bit fields in SMPR2, the
// higher ones in SMPR1, each counted from bit 0.
Cycle Adc::conversion_cycles(unsigned channel) const {
    const std::uint32_t smpr = channel < 10 ? smpr2_ : smpr1_;
    const unsigned smp = (smpr >> (3 * (channel % 10))) & 7u;
    const unsigned bits = kResolutionBits[(cr1_ >> kResShift) & 3u];
    return (kSampleClocks[smp] + bits) * adc_clock_cycles();
}

double Adc::channel_volts(unsigned channel, Cycle at) const {
    if (channel < AnalogInputs::kPinChannels) {
        // A script takes precedence over the fixed voltage and is asked for the cycle of sampling,
        // so a changing signal is seen as it was then.
        const auto &script = inputs_.scripted[channel];
        return script ? script(at) : inputs_.volts[channel];
    }
    if (channel == kVrefintChannel) return (ccr_ & kTsvrefe) ? kVrefint : 0.0;
    if (ccr_ & kVbate) return inputs_.vbat / 4;  // VBAT wins over the sensor
    // At 35 degrees this gives 0.76 + 10 * 0.0025 = 0.785 V.
    if (ccr_ & kTsvrefe) return kV25 + (inputs_.temperature_c - 25.0) * kSlope;
    return 0.0;
}

std::uint32_t Adc::code(unsigned channel, Cycle at) const {
    const unsigned bits = kResolutionBits[(cr1_ >> kResShift) & 3u];
    const double full = static_cast<double>((1u << bits) - 1);
    const double v = channel_volts(channel, at);
    if (!(v > 0.0)) return 0;  // NaN too
    // Half of kVref at 12 bits scales to 2047.5 and rounds to 2048. Voltages at or above kVref are
    // held at the full code by the next line, 4095 for 12 bits, which also keeps the cast in
    // range.
    const double scaled = std::round(v / AnalogInputs::kVref * full);
    return scaled >= full ? (1u << bits) - 1 : static_cast<std::uint32_t>(scaled);
}

std::uint32_t Adc::aligned(std::uint32_t value) const {
    if (!(cr2_ & kAlign)) return value;
    const unsigned bits = kResolutionBits[(cr1_ >> kResShift) & 3u];
    // A 12-bit 0xABC becomes 0xABC0. A 6-bit 0x3F becomes 0xFC, where the general shift of 10
    // would have put it in the upper byte.
    return bits == 6 ? value << 2 : value << (16 - bits);  // 6 bits: left-aligned on a byte
}

unsigned Adc::sequence_length() const {
    // The four-bit field holds the length less one, so 0 to 15 mean 1 to 16 conversions. Without
    // SCAN the field is ignored and just the first entry converts.
    return (cr1_ & kScan) ? ((sqr_[0] >> 20) & 0xFu) + 1 : 1;
}

// SQ1-SQ6 in SQR3, SQ7-SQ12 in SQR2, SQ13-SQ16 in SQR1, five bits each.
unsigned Adc::sequence_channel(unsigned index) const {
    // The registers are stored SQR1 first, so the index counts backwards: index 7 is in sqr_[1]
    // (SQR2) at bit 5. An index up to 15 stays within the three words.
    return (sqr_[2 - index / 6] >> (5 * (index % 6))) & 0x1Fu;
}

// The earliest cycle at which the line could rise, not a promise that it will: a conversion in
// mid-sequence without EOCS may end without setting EOC. A line already high cannot rise again,
// hence kNever.
Cycle Adc::next_interrupt() const {
    if (!converting_ || line_ || !(cr1_ & (kEocie | kOvrie))) return kNever;
    return end_;
}

void Adc::update_line() {
    const bool high = ((sr_ & kEoc) && (cr1_ & kEocie)) || ((sr_ & kOvr) && (cr1_ & kOvrie)) ||
                      ((sr_ & kJeoc) && (cr1_ & kJeocie)) || ((sr_ & kAwd) && (cr1_ & kAwdie));
    // The callback hears of changes only, so callers may run this after any flag or enable write
    // without repeating a level.
    if (high == line_) return;
    line_ = high;
    if (on_interrupt) on_interrupt(high);
}

// The refusals leave index_ and the group under way untouched. OVR blocks a start until the
// firmware clears it in SR, as finish_conversion() relies on to keep an overrun group stopped.
void Adc::start_group(Cycle at, const AccessContext &ctx) {
    if (!(cr2_ & kAdon)) {
        report_.guest_error(ctx, CR2, "SWSTART with ADON clear: no conversion starts");
        return;
    }
    if (sr_ & kOvr) {
        report_.guest_error(ctx, CR2, "SWSTART while OVR is set: ignored until OVR is cleared");
        return;
    }
    if (converting_) return;  // the group under way goes on
    index_ = 0;
    start_conversion(at);
    if (on_schedule) on_schedule();
}

void Adc::start_conversion(Cycle at) {
    channel_ = sequence_channel(index_);
    converting_ = true;
    sr_ |= kStrt;
    const Cycle total = conversion_cycles(channel_);
    const unsigned bits = kResolutionBits[(cr1_ >> kResShift) & 3u];
    end_ = at + total;
    // The input is held once sampling ends, and the remaining clocks produce the bits. Starting at
    // cycle 1000 with SMP 0, 12 bits and 4 cycles per ADC clock, end_ is 1060 and sampled_at_ is
    // 1060 - 48 = 1012.
    sampled_at_ = end_ - bits * adc_clock_cycles();
    // A chained conversion has no register access of its own, so its reports carry the PC of the
    // last one. The checks below just report; the conversion runs in each case.
    const AccessContext ctx{last_pc_, at};
    if (channel_ >= kChannels) {
        report_.guest_error(ctx, SQR3,
                            fmt::format("conversion of channel {}: the ADC has 19 "
                                        "(0-18); converts as 0 V",
                                        channel_));
    } else if (channel_ < AnalogInputs::kPinChannels && pin_mode_) {
        const AnalogPin p = adc_pin(channel_);
        const std::optional<unsigned> mode = pin_mode_(p);
        if (mode && *mode != 3)
            report_.guest_error(
                ctx, SQR3,
                fmt::format("conversion of channel {} while P{}{} is not in "
                            "analog mode (MODER {}): converted anyway",
                            channel_, static_cast<char>('A' + p.port), p.pin, *mode));
    } else if (channel_ >= kVrefintChannel && !(ccr_ & (kTsvrefe | kVbate))) {
        report_.guest_error(ctx, CCR,
                            fmt::format("conversion of channel {} with TSVREFE{} clear: the "
                                        "input is not connected, converts as 0 V",
                                        channel_, channel_ == kSensorChannel ? " and VBATE" : ""));
    } else if (channel_ >= kVrefintChannel) {
        // Sampling time in seconds, from HCLK cycles: 12 cycles at 84 MHz are about 0.14 us, far
        // below the 10 us wanted.
        const double sample =
            static_cast<double>(sampled_at_ - at) / static_cast<double>(clocks_.hclk_hz());
        if (sample < kSensorSampleSeconds)
            report_.guest_error(ctx, SMPR1,
                                fmt::format("channel {} sampled for {:.2f} us, below the {} "
                                            "us its internal source needs: the code is off",
                                            channel_, sample * 1e6, kSensorSampleSeconds * 1e6));
    }
}

void Adc::finish_conversion() {
    // Saved because start_conversion() overwrites end_. The next conversion starts at this exact
    // cycle, so a sequence does not drift however late this call comes.
    const Cycle at = end_;
    const bool last = index_ + 1 >= sequence_length();
    const bool overrun_detection = (cr2_ & (kEocs | kDma)) != 0;
    // EOC still set means the previous result was neither read nor its flag cleared. With both
    // EOCS and DMA off, no overrun is detected.
    const bool overrun = overrun_detection && (sr_ & kEoc);
    // Has to come before any start_conversion() below, which replaces channel_ and sampled_at_
    // with those of the next conversion.
    dr_ = aligned(code(channel_, sampled_at_));
    converting_ = false;
    if (overrun) {
        sr_ |= kOvr;  // the regular group stops
    } else {
        // With EOCS, a sequence of three sets EOC three times; without it, once, after the third.
        if ((cr2_ & kEocs) || last) sr_ |= kEoc;
        if (!last) {
            ++index_;
            start_conversion(at);
        } else if ((cr2_ & kCont) && (cr2_ & kAdon)) {
            index_ = 0;
            start_conversion(at);
        }
        // After each regular conversion (11.8.1); the DMA's DR read comes a few cycles on.
        if (cr2_ & kDma) dma_request_.raise(at);
    }
    // Once, after all flags are settled, so the line moves at most one time per conversion.
    update_line();
}

std::uint32_t Adc::read(std::uint32_t offset, unsigned size, const AccessContext &ctx) {
    last_pc_ = ctx.pc;
    const std::uint32_t word = word_offset(offset);
    const bool known = word <= DR || word == CSR || word == CCR;
    if (!known) {
        report_.no_register(ctx, offset, false);
        return 0;
    }
    // The whole word is fetched before the lanes are picked, so even a byte read of DR clears EOC.
    return lane_read(read_word(word), offset, size);
}

std::uint32_t Adc::read_word(std::uint32_t offset) {
    switch (offset) {
        case SR:
            return sr_;
        case CR1:
            return cr1_;
        case CR2:
            return cr2_;
        case SMPR1:
            return smpr1_;
        case SMPR2:
            return smpr2_;
        case HTR:
            return htr_;
        case LTR:
            return ltr_;
        case SQR1:
        case SQR2:
        case SQR3:
            return sqr_[(offset - SQR1) / 4];
        case JSQR:
            return jsqr_;
        case DR: {
            const std::uint32_t value = dr_;
            // The value was saved first, and the line is updated at once, so an EOC interrupt
            // drops with this read unless another enabled flag holds it.
            if (sr_ & kEoc) {
                sr_ &= ~kEoc;  // reading DR clears EOC
                update_line();
            }
            return value;
        }
        case CSR:
            return sr_ & kSrFlags;  // ADC1's flags, read-only
        case CCR:
            return ccr_;
        default:
            if (offset >= JOFR1 && offset < HTR) return jofr_[(offset - JOFR1) / 4];
            return 0;  // JDR1-JDR4: no injected conversions, 0 from reset
    }
}

void Adc::write(std::uint32_t offset, unsigned size, std::uint32_t value,
                const AccessContext &ctx) {
    last_pc_ = ctx.pc;
    const std::uint32_t word = word_offset(offset);
    if (!(word <= DR || word == CSR || word == CCR)) {
        report_.no_register(ctx, offset, true);
        return;
    }
    write_word(word, apb_replicate(value, size), ctx);  // APB2: the bridge widens the access
}

void Adc::write_word(std::uint32_t offset, std::uint32_t value, const AccessContext &ctx) {
    switch (offset) {
        case SR:
            // The AND can clear flags but not set them: with SR at 0x32, writing 0xFFFFFFDF clears
            // OVR and leaves 0x12.
            sr_ &= value | ~kSrFlags;  // write 0 to clear, 1 leaves
            update_line();
            return;
        case CR1:
            return write_cr1(value, ctx);
        case CR2:
            return write_cr2(value, ctx);
        case SMPR1:
            smpr1_ = value & 0x07FF'FFFF;
            return;
        case SMPR2:
            smpr2_ = value & 0x3FFF'FFFF;
            return;
        case HTR:
            htr_ = value & 0xFFF;
            return;
        case LTR:
            ltr_ = value & 0xFFF;
            return;
        case SQR1:
            // Four five-bit channels and the four-bit length make 24 bits; the other two registers
            // hold six channels, 30 bits.
            sqr_[0] = value & 0x00FF'FFFF;
            return;
        case SQR2:
        case SQR3:
            sqr_[(offset - SQR1) / 4] = value & 0x3FFF'FFFF;
            return;
        case JSQR:
            jsqr_ = value & 0x003F'FFFF;
            return;
        case CCR:
            ccr_ = value & kCcrValid;
            return;
        case DR:
            report_.guest_error(ctx, offset, "DR write to a read-only register: ignored");
            return;
        case CSR:
            report_.guest_error(ctx, offset, "CSR write to a read-only register: ignored");
            return;
        default:
            if (offset >= JOFR1 && offset < HTR) {
                jofr_[(offset - JOFR1) / 4] = value & 0xFFF;
            } else {
                report_.guest_error(ctx, offset,
                                    fmt::format("JDR{} write to a read-only register: ignored",
                                                (offset - JDR1) / 4 + 1));
            }
            return;
    }
}

void Adc::write_cr1(std::uint32_t value, const AccessContext &ctx) {
    // Bits for modes that are not modelled are still stored and read back; they are reported, with
    // no effect on conversions.
    cr1_ = value & kCr1Valid;
    if (cr1_ & (kAwden | kJawden))
        report_.not_modelled(ctx, CR1, "analog watchdog (AWDEN/JAWDEN): not modelled");
    if (cr1_ & (kDiscen | kJdiscen))
        report_.not_modelled(ctx, CR1, "discontinuous mode (DISCEN/JDISCEN): not modelled");
    if (cr1_ & kJauto) report_.not_modelled(ctx, CR1, "injected channels (JAUTO): not modelled");
    update_line();
    // next_interrupt() depends on the enables just written, so the schedule is notified after they
    // are in place.
    if (on_schedule) on_schedule();
}

void Adc::write_cr2(std::uint32_t value, const AccessContext &ctx) {
    // The start bits are acted on but not stored, so they read as 0 and a later read-modify-write
    // of CR2 does not start another group.
    cr2_ = value & kCr2Valid & ~(kSwstart | kJswstart);
    if (value & (kExtenMask | kJextenMask))
        report_.not_modelled(ctx, CR2, "external triggers (EXTEN/JEXTEN): not modelled");
    if (value & kJswstart)
        report_.not_modelled(ctx, CR2, "injected channels (JSWSTART): not modelled");
    // The conversion is dropped before finish_conversion(), so DR and EOC keep their earlier
    // state.
    if (!(cr2_ & kAdon) && converting_) converting_ = false;  // powered down: the group stops
    // Comes after cr2_ is stored, because start_group() tests ADON there: one write with both ADON
    // and SWSTART starts a group.
    if (value & kSwstart) start_group(ctx.cycle, ctx);
}

}  // namespace corvale::sim
