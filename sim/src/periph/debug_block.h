// The Cortex-M4 core debug registers in the System Control Space (ARMv7-M C1.6): DHCSR, DCRSR,
// DCRDR and DEMCR at 0xE000EDF0.
//
// No debugger halts this core: DHCSR reads C_DEBUGEN 0 and no status bits; a write without the
// key 0xA05F in 31:16 is ignored, one with it stores C_HALT, C_STEP, C_MASKINTS and C_SNAPSTALL,
// which without C_DEBUGEN (only a debugger sets it) have no effect. DCRDR is stored. DEMCR's
// vector catch and monitor bits are stored without effect; TRCENA enables the DWT's cycle
// counter (on_trace_enable). Not modelled (reported): register transfers through DCRSR.
#pragma once

#include <cstdint>
#include <functional>

#include "corvale/sim/model.h"
#include "periph/reporter.h"

namespace corvale::sim {

class DebugBlock final : public Peripheral {
  public:
    enum Offset : std::uint32_t {
        DHCSR = 0x0,
        DCRSR = 0x4,
        DCRDR = 0x8,
        DEMCR = 0xC,
    };
    static constexpr std::uint32_t kBase = 0xE000'EDF0;
    static constexpr std::uint32_t kTrcEna = 1u << 24;

    explicit DebugBlock(DiagnosticSink diag);

    std::function<void(bool on, Cycle at)> on_trace_enable;  // set by the board

    const char *name() const override { return "DCB"; }
    std::uint32_t base() const override { return kBase; }
    std::uint32_t size() const override { return 0x110; }
    void reset() override;
    std::uint32_t read(std::uint32_t offset, unsigned size, const AccessContext &ctx) override;
    void write(std::uint32_t offset, unsigned size, std::uint32_t value,
               const AccessContext &ctx) override;

    std::uint32_t demcr() const { return demcr_; }

  private:
    Reporter report_;
    std::uint32_t dhcsr_ = 0, dcrdr_ = 0, demcr_ = 0;
};

}  // namespace corvale::sim
