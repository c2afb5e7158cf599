/*
 * Stores the core debug registers under different write rules: DHCSR needs a whole word with its
 * key, DCRDR and DEMCR merge by lane, and a change of DEMCR's TRCENA is passed on through
 * on_trace_enable.
 */
#include "periph/debug_block.h"

#include "periph/bus_lanes.h"

namespace corvale::sim {

namespace {
constexpr std::uint32_t kDbgKey = 0xA05Fu << 16;
// DHCSR C_HALT 1, C_STEP 2, C_MASKINTS 3, C_SNAPSTALL 5; C_DEBUGEN (0) is the debugger's.
constexpr std::uint32_t kDhcsrStored = 0x2E;
// DEMCR: VC_CORERESET 0, VC_MMERR..VC_HARDERR 4-10, MON_EN..MON_REQ 16-19, TRCENA 24.
constexpr std::uint32_t kDemcrWritable = 0x010F'07F1;
}  // namespace

DebugBlock::DebugBlock(DiagnosticSink diag) : report_(std::move(diag), "DCB", kBase) {
    reset();
}

void DebugBlock::reset() {
    dhcsr_ = dcrdr_ = demcr_ = 0;
}

std::uint32_t DebugBlock::read(std::uint32_t offset, unsigned size, const AccessContext &ctx) {
    std::uint32_t word = 0;
    switch (word_offset(offset)) {
        case DHCSR:
            word = dhcsr_;
            break;
        case DCRSR:
            break;  // write-only
        case DCRDR:
            word = dcrdr_;
            break;
        case DEMCR:
            word = demcr_;
            break;
        default:
            report_.no_register(ctx, word_offset(offset), false);
            break;
    }
    return lane_read(word, offset, size);
}

void DebugBlock::write(std::uint32_t offset, unsigned size, std::uint32_t value,
                       const AccessContext &ctx) {
    switch (word_offset(offset)) {
        case DHCSR:
            // The value replaces the old bits instead of merging, and a narrower write is ignored,
            // since it cannot carry the key and the bits together. 0xA05F0003 stores 0x2, as bit 0
            // is outside kDhcsrStored.
            if (size == 4 && (value & 0xFFFF'0000u) == kDbgKey) dhcsr_ = value & kDhcsrStored;
            break;
        case DCRSR:
            report_.not_modelled(ctx, DCRSR, "DCRSR register transfer not modelled");
            break;
        case DCRDR:
            dcrdr_ = lane_merge(dcrdr_, offset, size, value);
            break;
        case DEMCR: {
            // Taken before demcr_ changes, to tell a switch of TRCENA from a write that leaves it
            // as it was.
            const bool was = (demcr_ & kTrcEna) != 0;
            demcr_ = lane_merge(demcr_, offset, size, value) & kDemcrWritable;
            const bool now = (demcr_ & kTrcEna) != 0;
            // demcr_ already holds the new value when the callback runs. The test for an empty
            // function is needed because calling one throws. Byte 0x01 at DEMCR+3 with TRCENA
            // clear gives on_trace_enable(true, ctx.cycle).
            if (now != was && on_trace_enable) on_trace_enable(now, ctx.cycle);
            break;
        }
        default:
            report_.no_register(ctx, word_offset(offset), true);
            break;
    }
}

}  // namespace corvale::sim
