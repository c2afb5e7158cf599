/*
 * Keeps the SYSCFG registers as whole words and adapts narrower bus accesses at the edges: read()
 * picks the lanes out of a word, write() replicates the value across one before decoding it.
 * Reserved bits are reported and then masked off, so they never read back. The EXTI port selection
 * is not pushed anywhere; exti_port() works it out from exticr_ on request.
 */
#include "periph/syscfg.h"

#include <fmt/format.h>

#include "periph/bus_lanes.h"

namespace corvale::sim {

std::unique_ptr<Peripheral> make_syscfg(const chip::Wiring &wiring) {
    return std::make_unique<Syscfg>(wiring.sink);
}

Syscfg::Syscfg(DiagnosticSink diag) : report_(std::move(diag), "SYSCFG", kBase) {
    reset();
}

void Syscfg::reset() {
    memrmp_ = pmc_ = cmpcr_ = 0;
    exticr_.fill(0);
}

std::uint32_t Syscfg::read(std::uint32_t offset, unsigned size, const AccessContext &ctx) {
    std::uint32_t word = 0;
    switch (const std::uint32_t at = word_offset(offset)) {
        case MEMRMP:
            word = memrmp_;
            break;
        case PMC:
            word = pmc_;
            break;
        case EXTICR1:
        case EXTICR2:
        case EXTICR3:
        case EXTICR4:
            // The four registers are consecutive words: EXTICR3 at 0x10 gives (0x10 - 0x08) / 4 =
            // 2.
            word = exticr_[(at - EXTICR1) / 4];
            break;
        case CMPCR:
            // READY is derived on each read and never stored, so writing 1 reads back as 0x101.
            word = cmpcr_ | ((cmpcr_ & kCmpPd) ? kReady : 0u);
            break;
        default:
            report_.no_register(ctx, at, false);
            break;
    }
    return lane_read(word, offset, size);
}

void Syscfg::write(std::uint32_t offset, unsigned size, std::uint32_t value,
                   const AccessContext &ctx) {
    // The replicated word replaces the register whole; there is no merge with its old value.
    const std::uint32_t v = apb_replicate(value, size);
    switch (const std::uint32_t at = word_offset(offset)) {
        case MEMRMP:
            if (v & ~3u) report_.guest_error(ctx, at, "reserved bits 31:2 of MEMRMP set");
            // memrmp_ is not assigned on this path, so MEMRMP keeps reading 0 after the report.
            if ((v & 3u) != 0)
                report_.not_modelled(ctx, at,
                                     fmt::format("MEM_MODE {:02b}: remapping system memory or "
                                                 "SRAM at 0 is not modelled (main flash stays)",
                                                 v & 3u));
            break;
        case PMC:
            if (v & ~kAdc1Dc2) report_.guest_error(ctx, at, "reserved bits of PMC set");
            pmc_ = v & kAdc1Dc2;
            break;
        case EXTICR1:
        case EXTICR2:
        case EXTICR3:
        case EXTICR4:
            write_exticr((at - EXTICR1) / 4, v, ctx);
            break;
        case CMPCR:
            if (v & ~(kCmpPd | kReady)) report_.guest_error(ctx, at, "reserved bits of CMPCR set");
            cmpcr_ = v & kCmpPd;  // READY is read-only
            break;
        default:
            report_.no_register(ctx, at, true);
            break;
    }
}

void Syscfg::write_exticr(unsigned index, std::uint32_t value, const AccessContext &ctx) {
    const std::uint32_t at = EXTICR1 + 4 * index;
    if (value & 0xFFFF'0000u)
        report_.guest_error(ctx, at, fmt::format("reserved bits 31:16 of EXTICR{} set", index + 1));
    for (unsigned i = 0; i < 4; ++i) {
        // Each line has four bits: 0x0010 in EXTICR1 gives code 1 for i = 1, so EXTI1 listens to
        // port B.
        const unsigned code = (value >> (4 * i)) & 0xFu;
        if (!port_exists(code))
            report_.guest_error(ctx, at,
                                fmt::format("EXTI{} source {:04b} is reserved (no such port)",
                                            4 * index + i, code));
    }
    // A reserved code is stored even though it was reported, so exti_port() can return an index
    // with no port behind it.
    exticr_[index] = value & 0xFFFFu;
}

}  // namespace corvale::sim
