/*
 * Models one GPIO port's registers and derives its pin levels from them and from what is connected
 * outside. A register access reaches write_word() through write(), which then compares old and new
 * register values to find the pins to recompute. Calls that set an outside level, a board pull or
 * a peripheral's output store that state first. Both paths end in refresh(), which keeps the
 * results of compute_level() in levels_ and tells listeners of changes. IDR and level() read
 * levels_, so a change to what a level depends on must be followed by refresh().
 */
#include "periph/gpio.h"

#include <array>
#include <stdexcept>
#include <string>

#include "periph/bus_lanes.h"

namespace corvale::sim {

namespace {
constexpr std::uint32_t kLckk = 1u << 16;
constexpr unsigned kModeInput = 0, kModeOutput = 1, kModeAlternate = 2, kModeAnalog = 3;

// Bit i set where field i of a register of 2-bit (4-bit) fields is non-zero.
constexpr std::uint32_t pins_of_2bit_fields(std::uint32_t diff) {
    // The first line folds each field onto its lower bit; the others close the gaps between those
    // bits until they are adjacent. For 0x0C02 (fields 0 and 5) x goes 0x0401, 0x0201, 0x0201,
    // 0x0021.
    std::uint32_t x = (diff | diff >> 1) & 0x5555'5555u;
    x = (x | x >> 1) & 0x3333'3333u;
    x = (x | x >> 2) & 0x0F0F'0F0Fu;
    x = (x | x >> 4) & 0x00FF'00FFu;
    return (x | x >> 8) & 0xFFFFu;
}
constexpr std::uint32_t pins_of_4bit_fields(std::uint32_t diff) {
    // The same folding with one flag per nibble. A register holds eight such fields, so the caller
    // shifts the result for pins 8-15.
    std::uint32_t x = (diff | diff >> 1 | diff >> 2 | diff >> 3) & 0x1111'1111u;
    x = (x | x >> 3) & 0x0303'0303u;
    x = (x | x >> 6) & 0x000F'000Fu;
    return (x | x >> 12) & 0xFFu;
}
static_assert(pins_of_2bit_fields(0x8000'0001u) == 0x8001u);
static_assert(pins_of_2bit_fields(0x0000'0C02u) == 0x0021u);
static_assert(pins_of_4bit_fields(0x8000'0001u) == 0x81u);
static_assert(pins_of_4bit_fields(0x0420'0000u) == 0x60u);

// MODER, OSPEEDR and PUPDR after reset (RM0383 8.4.1, 8.4.3, 8.4.4); the rest reset to 0.
struct PortReset {
    std::uint32_t moder, ospeedr, pupdr;
};
constexpr PortReset reset_of(unsigned port) {
    switch (port) {
        case 0:  // PA13 (SWDIO, very high speed, pull-up), PA14 (SWCLK, pull-down), PA15 (JTDI, up)
            return {0xA800'0000, 0x0C00'0000, 0x6400'0000};
        case 1:  // PB3 (JTDO/SWO, very high speed), PB4 (NJTRST, pull-up)
            return {0x0000'0280, 0x0000'00C0, 0x0000'0100};
        default:
            return {0, 0, 0};
    }
}

void check_pin(const char *port, unsigned pin) {
    if (pin >= Gpio::kPins)
        throw std::invalid_argument(std::string(port) + " has no pin " + std::to_string(pin));
}
}  // namespace

// report_ is built from name_, so name_ must stay declared ahead of it in the class.
Gpio::Gpio(DiagnosticSink diag, unsigned port)
    : port_(port),
      first_id_(port * kPins),
      name_{'G', 'P', 'I', 'O', static_cast<char>('A' + port), '\0'},
      report_(std::move(diag), name_, kBase + port * kPortStride) {
    if (!port_exists(port))
        throw std::invalid_argument("the STM32F411 has no GPIO port " + std::string(1, name_[4]));
    levels_ = {};
    reset();
}

// Restores the registers and the lock but keeps what belongs to the outside: driven inputs, board
// pulls, drive_function() outputs and listeners. levels_ is not cleared either, so refresh()
// reports just the pins whose level the reset changes, stamped with the latest known cycle because
// a reset carries none.
void Gpio::reset() {
    const PortReset r = reset_of(port_);
    moder_ = r.moder;
    ospeedr_ = r.ospeedr;
    pupdr_ = r.pupdr;
    otyper_ = odr_ = lckr_ = afrl_ = afrh_ = 0;
    alternate_.fill(PinLevel::Low);
    if (port_ == 0) alternate_[2] = PinLevel::High;  // USART2_TX idles at the mark level
    lock_step_ = 0;
    lock_pins_ = 0;
    lock_active_ = false;
    refresh(last_cycle_);
}

unsigned Gpio::alternate(unsigned pin) const {
    const std::uint32_t afr = pin < 8 ? afrl_ : afrh_;
    return (afr >> (4 * (pin % 8))) & 0xFu;
}

bool Gpio::output_function(unsigned pin) const {
    const unsigned af = alternate(pin);
    // drive_function() keeps this bit set while it has a level for the function. Once released,
    // the pin counts as an input unless the fixed list below names it.
    if ((output_afs_[pin] >> af) & 1u) return true;  // a timer channel's
    if (port_ != 0) return false;  // no other port's fixed output function has a model yet
    return (pin == 2 && af == 7) || ((pin == 5 || pin == 7) && af == 5);
}

PinLevel Gpio::compute_level(unsigned pin) const {
    auto undriven = [&] {
        if (driven_[pin]) return input_[pin];
        if (external_pull_[pin]) return *external_pull_[pin];
        switch ((pupdr_ >> (2 * pin)) & 3u) {
            case 1:
                return PinLevel::High;
            default:
                return PinLevel::Low;  // pull-down, or floating: documented as Low
        }
    };
    switch (mode(pin)) {
        case kModeOutput: {
            const bool high = (odr_ >> pin) & 1u;
            if (((otyper_ >> pin) & 1u) && high) return undriven();  // open drain released
            return high ? PinLevel::High : PinLevel::Low;
        }
        case kModeAlternate:
            if (!output_function(pin)) return undriven();
            if ((output_afs_[pin] >> alternate(pin)) & 1u)
                return function_levels_[pin][alternate(pin)];
            return alternate_[pin];
        case kModeAnalog:
            return driven_[pin] ? input_[pin] : PinLevel::Low;
        default:
            return undriven();
    }
}

void Gpio::refresh(Cycle cycle, std::uint32_t pins) {
    // Each turn handles the lowest set bit and then clears it: 0x0021 visits pin 0, then pin 5.
    for (pins &= 0xFFFF; pins != 0; pins &= pins - 1) {
        const unsigned pin = static_cast<unsigned>(__builtin_ctz(pins));
        const PinLevel now = compute_level(pin);
        if (now == levels_[pin]) continue;
        // The new level is stored before the calls, so a listener that reads level() sees it. A
        // listener must not subscribe to this port from inside the call, because push_back() could
        // move the vector being walked.
        levels_[pin] = now;
        for (const auto &listener : listeners_) listener(first_id_ + pin, now, cycle);
    }
}

PinLevel Gpio::level(unsigned pin) const {
    check_pin(name_, pin);
    return levels_[pin];
}

void Gpio::subscribe(Listener listener) {
    listeners_.push_back(std::move(listener));
}

void Gpio::set_input(unsigned pin, PinLevel level) {
    set_input(pin, level, last_cycle_);
}

void Gpio::set_input(unsigned pin, PinLevel level, Cycle cycle) {
    check_pin(name_, pin);
    driven_[pin] = true;
    input_[pin] = level;
    // These pins take their level from the chip, so levels_ is what the output drives and a
    // different outside level is a conflict. It is only reported: compute_level() still lets the
    // output win, and the outside level shows once the pin becomes an input.
    const bool push_pull_output = (mode(pin) == kModeOutput && !((otyper_ >> pin) & 1u)) ||
                                  (mode(pin) == kModeAlternate && output_function(pin));
    if (push_pull_output && levels_[pin] != level) {
        report_.report(Diagnostic::Kind::BusConflict, {0, cycle}, IDR,
                       pin_name(first_id_ + pin) + " is driven from outside against its output");
    }
    if (cycle > last_cycle_) last_cycle_ = cycle;
    refresh(cycle);
}

void Gpio::release_input(unsigned pin, Cycle cycle) {
    check_pin(name_, pin);
    driven_[pin] = false;
    if (cycle > last_cycle_) last_cycle_ = cycle;
    refresh(cycle);
}

void Gpio::drive_alternate(unsigned pin, PinLevel level, Cycle cycle) {
    check_pin(name_, pin);
    alternate_[pin] = level;
    if (cycle > last_cycle_) last_cycle_ = cycle;
    refresh(cycle);
}

void Gpio::set_external_pull(unsigned pin, std::optional<PinLevel> level, Cycle cycle) {
    check_pin(name_, pin);
    external_pull_[pin] = level;
    if (cycle > last_cycle_) last_cycle_ = cycle;
    refresh(cycle);
}

// One bit per AF lets a pin carry the outputs of several functions at once, AF 2 being bit 0x0004.
// std::nullopt clears that bit and leaves the other functions alone.
void Gpio::drive_function(unsigned pin, unsigned af, std::optional<PinLevel> level, Cycle cycle) {
    check_pin(name_, pin);
    const auto bit = static_cast<std::uint16_t>(1u << (af & 0xFu));
    output_afs_[pin] =
        static_cast<std::uint16_t>(level ? output_afs_[pin] | bit : output_afs_[pin] & ~bit);
    if (level) function_levels_[pin][af & 0xFu] = *level;
    if (cycle > last_cycle_) last_cycle_ = cycle;
    // For a function that is not selected now, the state is just stored; the later MODER or AFR
    // write that selects it makes write() refresh the pin.
    if (mode(pin) == kModeAlternate && alternate(pin) == af) refresh(cycle, 1u << pin);
}

std::uint32_t Gpio::read(std::uint32_t offset, unsigned size, const AccessContext &ctx) {
    if (ctx.cycle > last_cycle_) last_cycle_ = ctx.cycle;
    if (word_offset(offset) == LCKR && size != 4) {
        report_.guest_error(ctx, offset, "LCKR is word accessible only");
    }
    return lane_read(read_word(word_offset(offset), ctx), offset, size);
}

std::uint32_t Gpio::read_word(std::uint32_t offset, const AccessContext &ctx) {
    switch (offset) {
        case MODER:
            return moder_;
        case OTYPER:
            return otyper_;
        case OSPEEDR:
            return ospeedr_;
        case PUPDR:
            return pupdr_;
        case IDR: {
            std::uint32_t idr = 0;
            for (unsigned pin = 0; pin < kPins; ++pin) {
                if (mode(pin) != kModeAnalog && levels_[pin] == PinLevel::High) idr |= 1u << pin;
            }
            return idr;
        }
        case ODR:
            return odr_;
        case BSRR:
            return 0;  // write-only
        case LCKR:
            // Has to run before the value is built, so that the read which completes the key
            // sequence already returns LCKK as 1.
            read_lckr();
            return lckr_ | (lock_active_ ? kLckk : 0u);
        case AFRL:
            return afrl_;
        case AFRH:
            return afrh_;
        default:
            report_.no_register(ctx, offset, false);
            return 0;
    }
}

void Gpio::write(std::uint32_t offset, unsigned size, std::uint32_t value,
                 const AccessContext &ctx) {
    if (ctx.cycle > last_cycle_) last_cycle_ = ctx.cycle;
    // OSPEEDR is missing here because no level depends on it. BSRR needs no entry of its own, as
    // its effect shows up in odr_.
    const std::array<std::uint32_t, 6> before = {moder_, otyper_, odr_, pupdr_, afrl_, afrh_};
    write_word(word_offset(offset), lane_merge(0, offset, size, value), lanes_written(offset, size),
               size, ctx);
    // A register write changes only the levels of the pins whose configuration it changed.
    const std::uint32_t changed =
        pins_of_2bit_fields(before[0] ^ moder_) | ((before[1] ^ otyper_) | (before[2] ^ odr_)) |
        pins_of_2bit_fields(before[3] ^ pupdr_) | pins_of_4bit_fields(before[4] ^ afrl_) |
        (pins_of_4bit_fields(before[5] ^ afrh_) << 8);
    // AFRH's fields belong to pins 8-15, hence the shift above: a change in its bits 8-11 gives
    // bit 2, which becomes pin 10. A write that leaves these registers as they were notifies
    // nobody.
    if (changed & 0xFFFF) refresh(ctx.cycle, changed & 0xFFFF);
}

void Gpio::write_word(std::uint32_t offset, std::uint32_t value, std::uint32_t lanes, unsigned size,
                      const AccessContext &ctx) {
    auto merged = [&](std::uint32_t old) { return (old & ~lanes) | (value & lanes); };
    switch (offset) {
        case MODER:
            write_lockable(moder_, merged(moder_), 2, 0, offset, ctx);
            break;
        case OTYPER:
        case ODR: {
            // OTYPER is configuration and obeys the lock; ODR does not, so a locked output can
            // still be switched.
            std::uint32_t &reg = offset == OTYPER ? otyper_ : odr_;
            const std::uint32_t v = merged(reg);
            if (v & 0xFFFF'0000u) report_.guest_error(ctx, offset, "reserved bits 31:16 set");
            if (offset == OTYPER) {
                write_lockable(reg, v & 0xFFFF, 1, 0, offset, ctx);
            } else {
                reg = v & 0xFFFF;
            }
            break;
        }
        case OSPEEDR:
            write_lockable(ospeedr_, merged(ospeedr_), 2, 0, offset, ctx);
            break;
        case PUPDR: {
            const std::uint32_t v = merged(pupdr_);
            // The reserved value is reported for each pin that has it but still passed on to be
            // stored; compute_level() then treats it like no pull.
            for (unsigned pin = 0; pin < kPins; ++pin) {
                if (((v >> (2 * pin)) & 3u) == 3u) {
                    report_.guest_error(ctx, offset,
                                        "PUPDR" + std::to_string(pin) + " = 11 is reserved");
                }
            }
            write_lockable(pupdr_, v, 2, 0, offset, ctx);
            break;
        }
        case IDR:
            report_.guest_error(ctx, offset, "IDR is read-only; write ignored");
            break;
        case BSRR: {
            // Set wins: BSx and BRx both written leave the bit set.
            const std::uint32_t set = value & lanes & 0xFFFF, clear = (value & lanes) >> 16;
            odr_ = ((odr_ & ~clear) | set) & 0xFFFF;
            break;
        }
        case LCKR:
            write_lckr(value, size, ctx);
            break;
        case AFRL:
            write_lockable(afrl_, merged(afrl_), 4, 0, offset, ctx);
            break;
        case AFRH:
            write_lockable(afrh_, merged(afrh_), 4, 8, offset, ctx);
            break;
        default:
            report_.no_register(ctx, offset, true);
            break;
    }
}

// With the lock active, each locked pin's field is put back to the register's value before the
// store, so the other pins in the same write still change. Only a field that would really have
// changed counts as refused, and one report covers the whole write.
void Gpio::write_lockable(std::uint32_t &reg, std::uint32_t value, unsigned field_bits,
                          unsigned first_pin, std::uint32_t offset, const AccessContext &ctx) {
    if (!lock_active_) {
        reg = value;
        return;
    }
    const std::uint32_t field = (1u << field_bits) - 1u;
    bool refused = false;
    for (unsigned i = 0; i * field_bits < 32; ++i) {
        const unsigned pin = first_pin + i;
        // OTYPER has one bit per pin, so the pin check skips its upper half. For AFRH, i = 2 is
        // pin 10 with mask 0x0F00.
        if (pin >= kPins || !((lckr_ >> pin) & 1u)) continue;
        const std::uint32_t mask = field << (i * field_bits);
        if ((value ^ reg) & mask) refused = true;
        value = (value & ~mask) | (reg & mask);
    }
    if (refused) report_.guest_error(ctx, offset, "write to the configuration of a locked pin");
    reg = value;
}

// Follows the key sequence: three word writes with the same pin mask and LCKK 1, 0, 1, then a
// read. To lock pins 0 and 5 the writes are 0x1'0021, 0x0'0021 and 0x1'0021; lock_step_ goes 1, 2,
// 3 and read_lckr() sets the lock.
void Gpio::write_lckr(std::uint32_t value, unsigned size, const AccessContext &ctx) {
    if (lock_active_) {
        report_.guest_error(ctx, LCKR, "LCKR is frozen until reset; write ignored");
        return;
    }
    const std::uint32_t pins = value & 0xFFFF;
    const bool lckk = (value & kLckk) != 0;
    if (size != 4) {
        report_.guest_error(ctx, LCKR, "LCKR is word accessible only; lock sequence aborted");
        lock_step_ = 0;
        return;
    }
    const bool same = pins == lock_pins_;
    const unsigned before = lock_step_;
    if (lock_step_ == 1 && !lckk && same) {
        lock_step_ = 2;
    } else if (lock_step_ == 2 && lckk && same) {
        lock_step_ = 3;
    } else {
        // Any other write drops the progress, yet one with LCKK set counts as the first step of a
        // new sequence with its own pin mask. From step 0 this is not an error.
        lock_step_ = lckk ? 1 : 0;  // a fresh start of the sequence, or none
        lock_pins_ = pins;
        if (before != 0) {
            report_.guest_error(ctx, LCKR, "lock key sequence broken; the port stays unlocked");
        }
    }
    lckr_ = pins;
}

// A read at an earlier step neither advances nor breaks the sequence. Once set, the lock stays
// until reset().
void Gpio::read_lckr() {
    if (lock_step_ != 3) return;
    lock_active_ = true;  // the read that ends the key sequence
    lock_step_ = 0;
}

}  // namespace corvale::sim
