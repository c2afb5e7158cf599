/*
 * Turns pin edges and software triggers into latched pending bits, and those into the levels of
 * seven interrupt lines. pin_changed drops edges from unselected ports or of the wrong direction;
 * trigger, which SWIER writes also reach, raises the event and latches PR; update_lines passes
 * changed group levels to ExceptionState. A PR write clears the latch and may lower the line
 * again. Pin changes arrive only after write_config has subscribed to the pins.
 */
#include "periph/exti.h"

#include <fmt/format.h>

#include <stdexcept>

#include "chip/stm32f411.h"
#include "periph/bus_lanes.h"

namespace corvale::sim {

namespace {

// The group (NVIC line) of EXTI line `line`: 0-4 alone, then 5-9 and 10-15 together.
constexpr unsigned group_of(unsigned line) {
    return line < 5 ? line : line < 10 ? 5 : 6;
}
constexpr std::uint32_t group_mask(unsigned group) {
    return group < 5 ? 1u << group : group == 5 ? 0x03E0u : 0xFC00u;
}
static_assert(group_mask(group_of(13)) == 0xFC00u && group_mask(group_of(7)) == 0x03E0u);

// Lines 16-22: what drives them on the chip.
const char *source_of(unsigned line) {
    switch (line) {
        case 16:
            return "the PVD output";
        case 17:
            return "the RTC alarm";
        case 18:
            return "the USB OTG FS wakeup";
        case 21:
            return "the RTC tamper and time stamp";
        default:
            return "the RTC wakeup";
    }
}

}  // namespace

Exti::Exti(DiagnosticSink diag, const Syscfg &syscfg, PinBus &pins, ExceptionState &interrupts)
    : report_(std::move(diag), "EXTI", kBase),
      syscfg_(syscfg),
      pins_(pins),
      interrupts_(interrupts) {
    const chip::Block *row = chip::block_at(kBase);
    if (!row || row->irqs.count != kGroups)
        throw std::logic_error("EXTI's row of the chip table must list its seven lines");
    for (unsigned g = 0; g < kGroups; ++g) irq_[g] = row->irqs.line[g];
    reset();
}

void Exti::reset() {
    // line_high_ must keep its old values here, since update_lines finds the lines to lower by
    // comparing with them. listening_ stays set too, so a reset never leads to a second
    // subscription.
    imr_ = emr_ = rtsr_ = ftsr_ = swier_ = pr_ = 0;
    update_lines();
}

void Exti::pin_changed(unsigned id, PinLevel level, Cycle cycle) {
    // Pin ids run port by port: with 16 pins per port, id 35 is pin 3 of port 2.
    const unsigned line = id % kPinsPerPort;
    if (syscfg_.exti_port(line) != id / kPinsPerPort) return;
    const std::uint32_t bit = 1u << line;
    if ((level == PinLevel::High ? rtsr_ : ftsr_) & bit) trigger(bit, cycle);
}

void Exti::trigger(std::uint32_t lines, Cycle cycle) {
    if (lines & emr_ && on_event) on_event(cycle);
    // A line that is already pending raises its event again but leaves PR alone. An edge that
    // comes while IMR is clear is not remembered, so setting IMR later does not pend it.
    if ((lines & imr_ & ~pr_) == 0) return;
    pr_ |= lines & imr_;
    update_lines();
}

void Exti::update_lines() {
    for (unsigned g = 0; g < kGroups; ++g) {
        const bool high = (pr_ & group_mask(g)) != 0;
        if (high == line_high_[g]) continue;
        line_high_[g] = high;
        interrupts_.set_line(irq_[g], high);
    }
}

std::uint32_t Exti::read(std::uint32_t offset, unsigned size, const AccessContext &ctx) {
    std::uint32_t word = 0;
    switch (const std::uint32_t at = word_offset(offset)) {
        case IMR:
            word = imr_;
            break;
        case EMR:
            word = emr_;
            break;
        case RTSR:
            word = rtsr_;
            break;
        case FTSR:
            word = ftsr_;
            break;
        case SWIER:
            word = swier_;
            break;
        case PR:
            word = pr_;
            break;
        default:
            report_.no_register(ctx, at, false);
            break;
    }
    return lane_read(word, offset, size);
}

void Exti::write_config(std::uint32_t &reg, std::uint32_t offset, std::uint32_t value,
                        const AccessContext &ctx) {
    if (value & ~kLines) report_.guest_error(ctx, offset, "reserved bits set; ignored");
    value &= kLines;
    // Only newly set bits are reported, so writing the same value again stays quiet.
    const std::uint32_t added = value & ~reg & ~kPinLines;
    for (std::uint32_t bits = added; bits != 0; bits &= bits - 1) {
        const unsigned line = static_cast<unsigned>(__builtin_ctz(bits));
        report_.not_modelled(
            ctx, offset,
            fmt::format("line {} ({}) has no source on this board", line, source_of(line)));
    }
    reg = value;
    if (!listening_ && ((rtsr_ | ftsr_) & kPinLines) != 0) {
        listening_ = true;
        pins_.subscribe(
            [this](unsigned id, PinLevel level, Cycle cycle) { pin_changed(id, level, cycle); });
    }
}

void Exti::write(std::uint32_t offset, unsigned size, std::uint32_t value,
                 const AccessContext &ctx) {
    const std::uint32_t v = apb_replicate(value, size);
    switch (const std::uint32_t at = word_offset(offset)) {
        case IMR:
            write_config(imr_, at, v, ctx);
            break;
        case EMR:
            write_config(emr_, at, v, ctx);
            break;
        case RTSR:
            write_config(rtsr_, at, v, ctx);
            break;
        case FTSR:
            write_config(ftsr_, at, v, ctx);
            break;
        case SWIER: {
            if (v & ~kLines) report_.guest_error(ctx, at, "reserved bits set; ignored");
            // Must be worked out before swier_ is overwritten. A bit that is still 1 does not
            // trigger again until a PR write or a 0 written here has cleared it.
            const std::uint32_t rising = v & kLines & ~swier_;
            swier_ = v & kLines;
            if (rising) trigger(rising, ctx.cycle);
            break;
        }
        case PR: {
            // rc_w1: a 1 clears the pending bit and the software trigger with it.
            const std::uint32_t cleared = v & kLines;
            pr_ &= ~cleared;
            swier_ &= ~cleared;
            update_lines();
            break;
        }
        default:
            report_.no_register(ctx, at, true);
            break;
    }
}

}  // namespace corvale::sim
