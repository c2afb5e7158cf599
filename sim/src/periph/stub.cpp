/*
 * Answers accesses to an unmodelled block: reads give 0, writes are dropped, and both go through
 * report(). That builds a register's message on the first access and afterwards refreshes only its
 * pc and cycle, so repeats cost no formatting.
 */
#include "periph/stub.h"

#include <fmt/format.h>

#include "chip/register_maps.h"

namespace corvale::sim {

// The block is held by reference, so it must outlive the stub.
Stub::Stub(DiagnosticSink diag, const chip::Block &block) : sink_(std::move(diag)), block_(block) {}

std::uint32_t Stub::read(std::uint32_t offset, unsigned, const AccessContext &ctx) {
    report(offset, ctx);
    return 0;
}

void Stub::write(std::uint32_t offset, unsigned, std::uint32_t, const AccessContext &ctx) {
    report(offset, ctx);
}

// One message per register, reads and writes alike, so that repeats count as one diagnostic.
void Stub::report(std::uint32_t offset, const AccessContext &ctx) {
    if (!sink_) return;
    // Narrow accesses share the entry of their word: offset 0x06 is reported as 0x04.
    const std::uint32_t word = offset & ~3u;
    auto it = reports_.find(word);
    if (it == reports_.end()) {
        std::string reg = chip::register_at(block_.kind, word);
        if (reg.empty()) reg = fmt::format("+0x{:x}", word);
        it = reports_
                 .emplace(word, Diagnostic{Diagnostic::Kind::NotModelled, 0, block_.base + word, 0,
                                           fmt::format("{} (0x{:08x}) {}: not modelled",
                                                       block_.name, block_.base, reg)})
                 .first;
    }
    // Set before the sink is called, so it sees this access and not the first one.
    it->second.pc = ctx.pc;
    it->second.cycle = ctx.cycle;
    sink_(it->second);
}

}  // namespace corvale::sim
