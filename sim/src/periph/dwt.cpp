/*
 * Derives the cycle count on demand from an anchor, a count paired with the cycle it held at,
 * which must be renewed before either enable changes.
 */
#include "periph/dwt.h"

#include "periph/bus_lanes.h"

namespace corvale::sim {

namespace {
// CTRL (ARMv7-M C1.8.7): the enables and tap selects up to CYCEVTENA; 31:24 read-only.
constexpr std::uint32_t kCtrlWritable = 0x007F'1FFF;
}  // namespace

std::unique_ptr<Peripheral> make_dwt(const chip::Wiring &wiring) {
    return std::make_unique<Dwt>(wiring.sink);
}

Dwt::Dwt(DiagnosticSink diag) : report_(std::move(diag), "DWT", kBase) {
    reset();
}

void Dwt::reset() {
    ctrl_ = kCtrlReset;
    trcena_ = false;
    anchor_value_ = 0;
    anchor_ = 0;
}

std::uint32_t Dwt::cyccnt(Cycle now) const {
    if (!counting() || now < anchor_) return anchor_value_;
    // The sum wraps modulo 2^32: an anchor value of 0xFFFFFFF0 reads 0x10 after 0x20 cycles.
    return anchor_value_ + static_cast<std::uint32_t>(now - anchor_);
}

void Dwt::rebase(Cycle at) {
    // Computed before anchor_ moves, since cyccnt() measures from the old anchor; swapped, the
    // elapsed cycles would be lost.
    anchor_value_ = cyccnt(at);
    anchor_ = at;
}

void Dwt::set_trace_enabled(bool on, Cycle at) {
    if (on == trcena_) return;
    // Runs under the old trcena_: with CYCCNTENA set and an anchor at cycle 100, enabling at 500
    // first would count 400 stopped cycles.
    rebase(at);
    trcena_ = on;
}

std::uint32_t Dwt::read(std::uint32_t offset, unsigned size, const AccessContext &ctx) {
    std::uint32_t word = 0;
    switch (word_offset(offset)) {
        case CTRL:
            word = ctrl_;
            break;
        case CYCCNT:
            word = cyccnt(ctx.cycle);
            break;
        case LSR:
            break;
        default:
            report_.not_modelled(ctx, word_offset(offset), "read of a register not modelled");
            break;
    }
    return lane_read(word, offset, size);
}

void Dwt::write(std::uint32_t offset, unsigned size, std::uint32_t value,
                const AccessContext &ctx) {
    switch (word_offset(offset)) {
        case CTRL:
            // Settles the count under the old CYCCNTENA, which counting() reads from ctrl_.
            rebase(ctx.cycle);
            ctrl_ =
                (ctrl_ & ~kCtrlWritable) | (lane_merge(ctrl_, offset, size, value) & kCtrlWritable);
            break;
        case CYCCNT:
            // Merges into the live count, as anchor_value_ may be stale while counting.
            anchor_value_ = lane_merge(cyccnt(ctx.cycle), offset, size, value);
            anchor_ = ctx.cycle;
            break;
        case LAR:
            break;
        default:
            report_.not_modelled(ctx, word_offset(offset), "write to a register not modelled");
            break;
    }
}

}  // namespace corvale::sim
