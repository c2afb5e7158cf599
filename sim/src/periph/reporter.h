// Diagnostics of one register block: prefixes the block's name and turns an offset into the
// bus address, so every model reports in the same words. Reports are rare: they are kept out of
// line (and the fixed-text forms build their string there), so a register access that reports
// nothing pays nothing for the code that would.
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

    [[gnu::cold, gnu::noinline]] void report(Diagnostic::Kind kind, const AccessContext &ctx,
                                             std::uint32_t offset,
                                             const std::string &message) const {
        if (sink_) sink_({kind, ctx.pc, base_ + offset, ctx.cycle, block_ + (" " + message)});
    }
    [[gnu::cold, gnu::noinline]] void report(Diagnostic::Kind kind, const AccessContext &ctx,
                                             std::uint32_t offset, const char *message) const {
        report(kind, ctx, offset, std::string(message));
    }
    void not_modelled(const AccessContext &ctx, std::uint32_t offset, const std::string &m) const {
        report(Diagnostic::Kind::NotModelled, ctx, offset, m);
    }
    void not_modelled(const AccessContext &ctx, std::uint32_t offset, const char *m) const {
        report(Diagnostic::Kind::NotModelled, ctx, offset, m);
    }
    void guest_error(const AccessContext &ctx, std::uint32_t offset, const std::string &m) const {
        report(Diagnostic::Kind::GuestError, ctx, offset, m);
    }
    void guest_error(const AccessContext &ctx, std::uint32_t offset, const char *m) const {
        report(Diagnostic::Kind::GuestError, ctx, offset, m);
    }
    // An access to an offset where the block has no register.
    void no_register(const AccessContext &ctx, std::uint32_t offset, bool write) const {
        not_modelled(
            ctx, offset,
            write ? "write to an offset with no register" : "read of an offset with no register");
    }

  private:
    DiagnosticSink sink_;
    std::string block_;
    std::uint32_t base_;
};

}  // namespace corvale::sim
