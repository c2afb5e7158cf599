// Diagnostics of one register block: prefixes the block's name and turns an offset into the
// bus address, so every model reports in the same words.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "corvale/sim/model.h"

namespace corvale::sim {

class Reporter {
  public:
    Reporter(DiagnosticSink sink, const char *block, std::uint32_t base)
        : sink_(std::move(sink)), block_(block), base_(base) {}

    void report(Diagnostic::Kind kind, const AccessContext &ctx, std::uint32_t offset,
                const std::string &message) const {
        if (sink_) sink_({kind, ctx.pc, base_ + offset, ctx.cycle, block_ + (" " + message)});
    }
    void not_modelled(const AccessContext &ctx, std::uint32_t offset, const std::string &m) const {
        report(Diagnostic::Kind::NotModelled, ctx, offset, m);
    }
    void guest_error(const AccessContext &ctx, std::uint32_t offset, const std::string &m) const {
        report(Diagnostic::Kind::GuestError, ctx, offset, m);
    }
    // An access to an offset where the block has no register.
    void no_register(const AccessContext &ctx, std::uint32_t offset, bool write) const {
        not_modelled(ctx, offset,
                     std::string(write ? "write to" : "read of") + " an offset with no register");
    }

  private:
    DiagnosticSink sink_;
    std::string block_;
    std::uint32_t base_;
};

}  // namespace corvale::sim
