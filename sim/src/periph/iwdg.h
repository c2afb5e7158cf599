// The STM32F411's independent watchdog (RM0383 section 17) at 0x40003000, on the LSI clock.
//
// KR: 0xCCCC starts the watchdog (for good: only a reset stops it), 0xAAAA reloads the counter
// from RLR, 0x5555 lets PR and RLR be written; any other key protects them again, and so does a
// reload. The 12-bit down-counter starts from 0xFFF and ticks on LSI / (4 << PR) (PR 6 and 7 both
// divide by 256); when it reaches 0 the chip resets: counter + 1 ticks after a start or reload
// (RLR 0xFFF with PR 0: 4096 x 4 LSI periods, 512 ms at the nominal 32 kHz). PVU and RVU in SR
// are set while a PR or RLR write crosses into the LSI domain, 5 LSI periods here; a write to PR
// or RLR while its flag is set, or while they are protected, is ignored and reported. The new
// value counts from the next reload. Virtual time is in HCLK cycles: an LSI period is HCLK / 32
// kHz cycles, and the board rescales a pending expiry when HCLK changes (rescale()).
// Not modelled: the hardware watchdog option byte (WDG_SW), LSI forced on in RCC_CSR once the
// watchdog starts (it counts whatever LSION says), LSI's spread (every chip counts at 32 kHz
// exactly), DBGMCU's DBG_IWDG_STOP (it freezes the counter only while a debugger halts the
// core, which the board's debugger does not do on the virtual clock).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "chip/wiring.h"
#include "corvale/sim/model.h"
#include "periph/reporter.h"

namespace corvale::sim {

class Iwdg final : public Peripheral {
  public:
    enum Offset : std::uint32_t {
        KR = 0x00,
        PR = 0x04,
        RLR = 0x08,
        SR = 0x0C,
    };
    static constexpr std::uint32_t kBase = 0x4000'3000;
    static constexpr std::uint64_t kLsiHz = 32'000;  // the F411 datasheet's typical LSI
    static constexpr unsigned kUpdateLsiPeriods = 5;
    static constexpr std::uint32_t kSrPvu = 1u << 0, kSrRvu = 1u << 1;

    Iwdg(DiagnosticSink diag, const ClockTree &clocks);

    // Set by the board: called when the counter reaches 0, with the cycle it does.
    std::function<void(Cycle)> on_expire;
    // Set by the board: next_event() moved (a start, a reload, a register update).
    std::function<void()> on_schedule;

    const char *name() const override { return "IWDG"; }
    std::uint32_t base() const override { return kBase; }
    std::uint32_t size() const override { return 0x400; }
    void reset() override;
    std::uint32_t read(std::uint32_t offset, unsigned size, const AccessContext &ctx) override;
    void write(std::uint32_t offset, unsigned size, std::uint32_t value,
               const AccessContext &ctx) override;
    void sync(Cycle now) override;
    Cycle next_event() const override { return std::min(expiry_, update_done_); }

    // The cycle the counter reaches 0 (kNever while stopped).
    Cycle expiry() const { return expiry_; }
    // HCLK went from `old_hz` to the clock tree's rate at cycle `at`: the cycles left to the
    // expiry and to the end of a register update stretch or shrink with it.
    void rescale(Cycle at, std::uint64_t old_hz, std::uint64_t new_hz);
    bool started() const { return started_; }

  private:
    Cycle lsi_cycles(std::uint64_t periods) const;  // HCLK cycles of that many LSI periods
    unsigned divider() const { return 4u << (pr_ < 6 ? pr_ : 6); }
    void reload(Cycle now);
    void write_protected(std::uint32_t &reg, std::uint32_t mask, std::uint32_t busy_flag,
                         std::uint32_t value, const char *what, const AccessContext &ctx);

    Reporter report_;
    const ClockTree &clocks_;
    std::uint32_t pr_ = 0, rlr_ = 0xFFF, sr_ = 0;
    bool unlocked_ = false, started_ = false;
    Cycle expiry_ = kNever, update_done_ = kNever;
};

// IWDG: a timed model whose expiry is a system reset (chip table row IWDG).
std::unique_ptr<Peripheral> make_iwdg(const chip::Wiring &wiring);

}  // namespace corvale::sim
