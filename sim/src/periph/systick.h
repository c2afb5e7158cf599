// The Cortex-M4 SysTick timer (ARMv7-M B3.3) as the STM32F411 implements it.
//
// The 24-bit counter decrements on the processor clock (CLKSOURCE=1) or on HCLK/8 (CLKSOURCE=0,
// ticks at cycles that are multiples of 8). It is computed lazily from the cycle count. On a tick
// with the counter at 0 it loads RELOAD; a tick that takes it from 1 to 0 is a wrap: COUNTFLAG is
// set and, with TICKINT, the exception becomes pending. So from VAL 0 at enable the first wrap
// comes RELOAD+1 ticks after the CTRL write that starts it (one tick to load, RELOAD decrements),
// then every RELOAD+1; RELOAD 0 never wraps. COUNTFLAG clears on a CTRL read (the read returns it
// set) or any VAL write; a VAL write also clears the counter. CALIB reads 0x400030D4: SKEW set,
// NOREF clear, TENMS 12500 (1 ms of the HCLK/8 reference at 100 MHz). next_event() gives the next
// wrap; VAL itself changes on every tick.
#pragma once

#include <cstdint>

#include "corvale/sim/model.h"
#include "periph/reporter.h"

namespace corvale::sim {

class SysTickTimer final : public Peripheral {
  public:
    enum Offset : std::uint32_t {
        CTRL = 0x0,  // SYST_CSR
        LOAD = 0x4,  // SYST_RVR
        VAL = 0x8,   // SYST_CVR
        CALIB = 0xC,
    };
    static constexpr std::uint32_t kBase = 0xE000'E010;
    static constexpr std::uint32_t kCalib = 0x4000'30D4;

    SysTickTimer(DiagnosticSink diag, const ClockTree &clocks);

    const char *name() const override { return "SysTick"; }
    std::uint32_t base() const override { return kBase; }
    std::uint32_t size() const override { return 0x10; }
    void reset() override;
    std::uint32_t read(std::uint32_t offset, unsigned size, const AccessContext &ctx) override;
    void write(std::uint32_t offset, unsigned size, std::uint32_t value,
               const AccessContext &ctx) override;
    void sync(Cycle now) override;
    Cycle next_event() const override { return next_wrap_; }

    // TICKINT set and a wrap at or before `now` not yet taken.
    bool interrupt_pending(Cycle now) const;
    // The exception was taken: wraps up to the cycle last synced or asked about are consumed.
    void clear_pending();
    // The first cycle at which interrupt_pending() can turn true (now or before if it is
    // already), kNever while TICKINT is clear or the counter cannot wrap.
    Cycle interrupt_due() const {
        if (pending_) return 0;
        return tickint() ? first_wrap_after(taken_through_) : kNever;
    }

  private:
    bool enabled() const { return (ctrl_ & 1u) != 0; }
    bool tickint() const { return (ctrl_ & 2u) != 0; }
    unsigned divisor() const { return (ctrl_ & 4u) ? 1u : 8u; }
    std::uint64_t ticks_between(Cycle from, Cycle to) const;  // ticks in (from, to]
    std::uint64_t wraps_after(std::uint64_t ticks) const;     // wraps among the first `ticks`
    std::uint32_t value_after(std::uint64_t ticks) const;
    Cycle first_wrap_after(Cycle from) const;  // first wrap cycle > from, kNever if none

    Reporter report_;
    const ClockTree &clocks_;
    std::uint32_t ctrl_ = 0, load_ = 0;
    // The counter is `anchor_value_` at cycle `anchor_`; ticks after it follow from CTRL and LOAD.
    std::uint32_t anchor_value_ = 0;
    Cycle anchor_ = 0;
    bool countflag_ = false;
    bool pending_ = false;
    Cycle taken_through_ = 0;  // wraps at or before this were consumed by clear_pending
    mutable Cycle last_asked_ = 0;
    Cycle next_wrap_ = kNever;  // first_wrap_after(anchor_), kept as CTRL, LOAD and VAL change
};

}  // namespace corvale::sim
