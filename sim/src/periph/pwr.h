// The STM32F411 power controller (RM0383 section 5.4): CR and CSR.
//
// VOS resets to 11 (scale 1, the F411's 100 MHz); 00 is a reserved value that selects scale 3 and
// is reported. The scale only takes effect with the PLL on, and VOS may only change with the PLL
// off: both need pll_on, which its row's wiring sets; VOSRDY reads 1 while it returns true. BRR
// follows BRE at once. Stored without effect: the low-power mode bits (no Stop or Standby: SCB
// reports SLEEPDEEP), DBP, EWUP. Not modelled (reported): the voltage detector (PVDE), wake-up and
// standby flags never set.
#pragma once

#include <cstdint>
#include <functional>

#include <memory>

#include "chip/wiring.h"
#include "corvale/sim/model.h"
#include "periph/reporter.h"

namespace corvale::sim {

class Pwr : public Peripheral {
  public:
    enum Offset : std::uint32_t {
        CR = 0x00,
        CSR = 0x04,
    };
    static constexpr std::uint32_t kBase = 0x4000'7000;

    explicit Pwr(DiagnosticSink diag);

    std::function<bool()> pll_on;  // whether the main PLL is on and locked

    const char *name() const override { return "PWR"; }
    std::uint32_t base() const override { return kBase; }
    std::uint32_t size() const override { return 0x400; }
    void reset() override;
    std::uint32_t read(std::uint32_t offset, unsigned size, const AccessContext &ctx) override;
    void write(std::uint32_t offset, unsigned size, std::uint32_t value,
               const AccessContext &ctx) override;

    unsigned vos() const { return (cr_ >> 14) & 3u; }
    // The highest HCLK the selected regulator scale allows (scale 1 100 MHz, 2 84 MHz, 3 64 MHz).
    std::uint64_t max_hclk_hz() const;

  private:
    std::uint32_t read_word(std::uint32_t offset, const AccessContext &ctx);
    void write_word(std::uint32_t offset, std::uint32_t value, const AccessContext &ctx);
    bool pll_running() const { return pll_on && pll_on(); }

    Reporter report_;
    std::uint32_t cr_ = 0, csr_ = 0;
};

std::unique_ptr<Peripheral> make_pwr(const chip::Wiring &wiring);

}  // namespace corvale::sim
