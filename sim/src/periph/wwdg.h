// The STM32F411's window watchdog (RM0383 section 18) at 0x40002C00, on PCLK1.
//
// CR: T[6:0] the 7-bit down-counter, WDGA (set by software, cleared only by a reset). CFR: W[6:0]
// the window, WDGTB the timer base (PCLK1 / 4096 / 2^WDGTB), EWI (likewise set-only). SR: EWIF,
// cleared by writing 0. Once WDGA is set the chip resets when T6 clears (the counter going from
// 0x40 to 0x3F, or a CR write with T6 clear) and when CR is written while the counter is above
// the window; the counter reaching 0x40 sets EWIF, and with EWI raises interrupt line 0 (WWDG)
// until EWIF is cleared. The counter is free-running (it wraps 0x00 to 0x7F) from the first
// CR or CFR write (which needs WWDGEN, so the clock runs from about then); before WDGA it
// neither resets nor sets EWIF here, so a WWDG that is never activated costs nothing. Each CR
// or CFR write restarts the prescaler; an APB1 prescaler change reaches the counter at once
// (bus_clock_changed()), from its last tick.
// Not modelled: DBGMCU's DBG_WWDG_STOP (it freezes the counter only while a debugger halts the
// core, which the board's debugger does not do on the virtual clock).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "chip/wiring.h"
#include "corvale/sim/model.h"
#include "periph/reporter.h"

namespace corvale::sim {

class Wwdg final : public Peripheral {
  public:
    enum Offset : std::uint32_t {
        CR = 0x00,
        CFR = 0x04,
        SR = 0x08,
    };
    static constexpr std::uint32_t kBase = 0x4000'2C00;
    static constexpr unsigned kIrq = 0;  // WWDG, the early wakeup interrupt
    static constexpr std::uint32_t kCrWdga = 1u << 7, kCfrEwi = 1u << 9, kSrEwif = 1u << 0;

    Wwdg(DiagnosticSink diag, const ClockTree &clocks);

    // Set by the board: the reset, with the cycle it happens at and why ("T6 cleared"...).
    std::function<void(Cycle, const char *)> on_expire;
    // Set by the board: the level of interrupt line 0.
    std::function<void(bool)> on_interrupt;
    // Set by the board: next_event() moved.
    std::function<void()> on_schedule;

    const char *name() const override { return "WWDG"; }
    std::uint32_t base() const override { return kBase; }
    std::uint32_t size() const override { return 0x400; }
    void reset() override;
    std::uint32_t read(std::uint32_t offset, unsigned size, const AccessContext &ctx) override;
    void write(std::uint32_t offset, unsigned size, std::uint32_t value,
               const AccessContext &ctx) override;
    void sync(Cycle now) override;
    // The APB1 prescaler changed at `at`: the counter ticks at the old rate up to there, at the
    // new one from its last tick on.
    void bus_clock_changed(Cycle at);
    Cycle next_event() const override { return std::min(ewi_at_, expiry_); }

    Cycle expiry() const { return expiry_; }
    // The first cycle the early wakeup interrupt can be raised, kNever if EWI is off.
    Cycle interrupt_due() const { return (cfr_ & kCfrEwi) ? ewi_at_ : kNever; }

  private:
    Cycle period() const;  // HCLK cycles per counter tick
    std::uint32_t counter(Cycle now) const;
    void restart(Cycle now, std::uint32_t t);  // the counter is `t` from `now` on
    void schedule(Cycle now);                  // the next EWI and reset, from the anchor
    void expire(Cycle at, const char *why);
    void update_line();

    Reporter report_;
    const ClockTree &clocks_;
    std::uint32_t cr_ = 0x7F, cfr_ = 0x7F, sr_ = 0;
    Cycle anchor_ = 0, period_ = 4096;
    Cycle ewi_at_ = kNever, expiry_ = kNever;
};

// WWDG: a timed model on its row's line, whose expiry is a system reset (chip table row WWDG).
std::unique_ptr<Peripheral> make_wwdg(const chip::Wiring &wiring);

}  // namespace corvale::sim
