// The Cortex-M4 Data Watchpoint and Trace unit (ARMv7-M C1.8) at 0xE0001000: its cycle counter.
//
// CYCCNT counts processor cycles while DEMCR.TRCENA (the debug block tells it) and CTRL.CYCCNTENA
// are both set; it is worked out from the virtual clock at each access, so counting costs no host
// work per cycle. It is writable and wraps at 32 bits. CTRL reads NUMCOMP 4 and the NOTRCPKT /
// NOEXTTRIG / NOCYCCNT / NOPRFCNT bits clear (this part has them); its other enables are stored
// without effect. LSR reads 0 (no lock) and LAR writes are ignored. Not modelled (reported): the
// event counters CPICNT..FOLDCNT, PCSR, the comparators, the ID registers.
#pragma once

#include <cstdint>

#include <memory>

#include "chip/wiring.h"
#include "corvale/sim/model.h"
#include "periph/reporter.h"

namespace corvale::sim {

class Dwt final : public Peripheral {
  public:
    enum Offset : std::uint32_t {
        CTRL = 0x00,
        CYCCNT = 0x04,
        LAR = 0xFB0,
        LSR = 0xFB4,
    };
    static constexpr std::uint32_t kBase = 0xE000'1000;
    static constexpr std::uint32_t kCtrlReset = 4u << 28;  // NUMCOMP 4
    static constexpr std::uint32_t kCycCntEna = 1u << 0;

    explicit Dwt(DiagnosticSink diag);

    const char *name() const override { return "DWT"; }
    std::uint32_t base() const override { return kBase; }
    std::uint32_t size() const override { return 0x1000; }
    void reset() override;
    std::uint32_t read(std::uint32_t offset, unsigned size, const AccessContext &ctx) override;
    void write(std::uint32_t offset, unsigned size, std::uint32_t value,
               const AccessContext &ctx) override;

    // DEMCR.TRCENA, from the debug block, as of cycle `at`.
    void set_trace_enabled(bool on, Cycle at);
    std::uint32_t cyccnt(Cycle now) const;

  private:
    bool counting() const { return trcena_ && (ctrl_ & kCycCntEna) != 0; }
    void rebase(Cycle at);  // the count so far becomes the anchor

    Reporter report_;
    std::uint32_t ctrl_ = kCtrlReset;
    bool trcena_ = false;
    // CYCCNT was `anchor_value_` at cycle `anchor_`, counting since if counting().
    std::uint32_t anchor_value_ = 0;
    Cycle anchor_ = 0;
};

std::unique_ptr<Peripheral> make_dwt(const chip::Wiring &wiring);

}  // namespace corvale::sim
