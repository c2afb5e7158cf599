/*
 * Turns register accesses into operations on single interrupts in the ExceptionState, and keeps no
 * interrupt state itself. Interrupt n is exception 16 + n there, which is why pending, active and
 * priority calls add 16 while the enable calls take n as it is. Accesses to the bit banks go
 * through read_bits() and write_bits(); priorities are handled byte by byte in read() and write().
 */
#include "periph/nvic.h"

#include "periph/bus_lanes.h"

namespace corvale::sim {

namespace {
constexpr std::uint32_t kBankWords = 8;  // ISER0-ISER7 and the like
// Groups of 32 lines, less one: 86 lines give 117 / 32 - 1 = 2.
constexpr std::uint32_t kIntLinesNum = (ExceptionState::kIrqLines + 31) / 32 - 1;  // ICTR
bool in_bank(std::uint32_t offset, std::uint32_t bank) {
    // One comparison is enough: an offset below the bank wraps round to a huge unsigned value and
    // fails too.
    return offset - bank < 4 * kBankWords;
}
}  // namespace

Nvic::Nvic(DiagnosticSink diag, ExceptionState &state)
    : report_(std::move(diag), "NVIC", kBase), state_(state) {}

std::uint32_t Nvic::read_bits(std::uint32_t offset) const {
    // Banks start on multiples of 0x80, so the mask finds the bank: 0x208 gives ISPR and first =
    // 64. From the fourth word on, first is 96 or more and the loop doesn't run, leaving 0.
    const std::uint32_t bank = offset & ~0x7Fu;
    const unsigned first = 32 * ((offset - bank) / 4);
    std::uint32_t word = 0;
    for (unsigned i = 0; i < 32 && first + i < ExceptionState::kIrqLines; ++i) {
        const unsigned irq = first + i;
        bool bit = false;
        // The set and clear registers of a pair read back the same state.
        if (bank == ISER || bank == ICER) bit = state_.irq_enabled(irq);
        if (bank == ISPR || bank == ICPR) bit = state_.pending(16 + irq);
        if (bank == IABR) bit = state_.active(16 + irq);
        if (bit) word |= 1u << i;
    }
    return word;
}

void Nvic::write_bits(std::uint32_t offset, std::uint32_t value) {
    const std::uint32_t bank = offset & ~0x7Fu;
    const unsigned first = 32 * ((offset - bank) / 4);
    for (unsigned i = 0; i < 32 && first + i < ExceptionState::kIrqLines; ++i) {
        // Firmware can thus change one line without reading the others first: 0x20 written to
        // 0x104 enables interrupt 37 only.
        if (!((value >> i) & 1u)) continue;  // writing 0 has no effect
        const unsigned irq = first + i;
        if (bank == ISER) state_.set_irq_enabled(irq, true);
        if (bank == ICER) state_.set_irq_enabled(irq, false);
        if (bank == ISPR) state_.set_pending(16 + irq);
        if (bank == ICPR) state_.clear_pending(16 + irq);
    }
}

std::uint32_t Nvic::read(std::uint32_t offset, unsigned size, const AccessContext &ctx) {
    const std::uint32_t off = word_offset(offset);
    // Handled ahead of the size check below, as narrow accesses are legal here. The range runs to
    // interrupt 239, so priority_byte() is asked about exceptions up to 255, well past the chip's
    // lines.
    if (off >= IPR && off < kIprEnd) {
        std::uint32_t word = 0;
        for (unsigned i = 0; i < 4; ++i)
            word |= std::uint32_t{state_.priority_byte(16 + (off - IPR) + i)} << (8 * i);
        return lane_read(word, offset, size);
    }
    // Only reported: the access still goes ahead.
    if (size != 4) report_.guest_error(ctx, offset, "register is word accessible only");
    if (off == ICTR) return lane_read(kIntLinesNum, offset, size);
    if (off == STIR) return 0;  // write-only
    if (in_bank(off, ISER) || in_bank(off, ICER) || in_bank(off, ISPR) || in_bank(off, ICPR) ||
        in_bank(off, IABR))
        return lane_read(read_bits(off), offset, size);
    report_.no_register(ctx, offset, false);
    return 0;
}

void Nvic::write(std::uint32_t offset, unsigned size, std::uint32_t value,
                 const AccessContext &ctx) {
    const std::uint32_t off = word_offset(offset);
    if (off >= IPR && off < kIprEnd) {
        const std::uint32_t mask = lanes_written(offset, size);
        // Moves the value to its byte lane, so that a byte written to 0x425 sets the priority of
        // interrupt 37 and the mask leaves 36, 38 and 39 as they were.
        const std::uint32_t v = value << (8 * (offset & 3u));
        for (unsigned i = 0; i < 4; ++i)
            if ((mask >> (8 * i)) & 0xFFu)
                state_.set_priority_byte(16 + (off - IPR) + i,
                                         static_cast<std::uint8_t>(v >> (8 * i)));
        return;
    }
    if (size != 4) report_.guest_error(ctx, offset, "register is word accessible only");
    if (off == ICTR) {
        report_.guest_error(ctx, offset, "ICTR is read-only; write ignored");
    } else if (off == STIR) {
        // The nine-bit field can name 0 to 511, so it is checked before it reaches the state; a
        // valid number pends the line just as its ISPR bit would.
        const unsigned irq = value & 0x1FFu;
        if (irq < ExceptionState::kIrqLines) {
            state_.set_pending(16 + irq);
        } else {
            report_.guest_error(ctx, offset, "STIR names an interrupt this chip does not have");
        }
    } else if (in_bank(off, ISER) || in_bank(off, ICER) || in_bank(off, ISPR) ||
               in_bank(off, ICPR)) {
        write_bits(off, value);
    } else if (in_bank(off, IABR)) {
        report_.guest_error(ctx, offset, "IABR is read-only; write ignored");
    } else {
        report_.no_register(ctx, offset, true);
    }
}

}  // namespace corvale::sim
