// RCC of the STM32F411 (RM0383 section 6): oscillators, main PLL, system clock switch, bus
// prescalers, reset and clock-enable registers. It is the board's ClockTree.
//
// Modelled: HSI (always ready when on), HSE (ready from the Nth CR read after HSEON, or never),
// the main PLL (locks on the first CR read after PLLON once its source is ready; never
// with PLLM or PLLN 0), the SW/SWS
// switch, HPRE/PPRE1/PPRE2, the ready flags and clears of CIR, reset flags of CSR with RMVF,
// LSI (ready on the first CSR read after LSION). Stored but without effect: MCO fields, RTCPRE,
// I2SSRC, PLLI2S (locks like the main PLL), SSCGR, the low-power enable registers. DCKCFGR's
// TIMPRE picks the timers' clock (timers_prescaler_select()).
// Peripheral resets through the *RSTR registers go to on_block_reset (the board resets the blocks
// whose enable bit has the same place) at the write of the 1; a block held in reset is not
// kept there. Not modelled (reported): RSTR writes when on_block_reset is unset, the backup
// domain (BDCR: LSE, RTC), spread spectrum, clock security system.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "corvale/sim/model.h"
#include "periph/reporter.h"

namespace corvale::sim {

class Rcc : public Peripheral, public ClockTree {
  public:
    enum Offset : std::uint32_t {
        CR = 0x00,
        PLLCFGR = 0x04,
        CFGR = 0x08,
        CIR = 0x0C,
        AHB1RSTR = 0x10,
        AHB2RSTR = 0x14,
        APB1RSTR = 0x20,
        APB2RSTR = 0x24,
        AHB1ENR = 0x30,
        AHB2ENR = 0x34,
        APB1ENR = 0x40,
        APB2ENR = 0x44,
        AHB1LPENR = 0x50,
        AHB2LPENR = 0x54,
        APB1LPENR = 0x60,
        APB2LPENR = 0x64,
        BDCR = 0x70,
        CSR = 0x74,
        SSCGR = 0x80,
        PLLI2SCFGR = 0x84,
        DCKCFGR = 0x8C,
    };
    static constexpr std::uint32_t kBase = 0x4002'3800;
    static constexpr std::uint64_t kHsiHz = 16'000'000;
    static constexpr std::uint64_t kMaxSysclkHz = 100'000'000;  // F411 maximum
    static constexpr std::uint32_t kDckcfgrTimpre = 1u << 24;   // DCKCFGR (6.3.23)
    // CSR's reset flags (6.3.21), which a system reset keeps and RMVF clears.
    static constexpr std::uint32_t kCsrBorRstf = 1u << 25, kCsrPinRstf = 1u << 26,
                                   kCsrPorRstf = 1u << 27, kCsrSftRstf = 1u << 28,
                                   kCsrIwdgRstf = 1u << 29, kCsrWwdgRstf = 1u << 30,
                                   kCsrLpwrRstf = 1u << 31, kCsrResetFlags = 0xFE00'0000;

    Rcc(DiagnosticSink diag, std::uint64_t hse_hz, std::optional<unsigned> hse_ready_after_reads);

    // Set by the board; called (with the cycle) when HCLK changes: after SWS switches to a source
    // of another rate or HPRE changes.
    std::function<void(Cycle)> on_clock_change;
    // Set by the board: an APB prescaler or TIMPRE changed (the timers' clock), at that cycle.
    std::function<void(Cycle)> on_bus_clock_change;
    // Optional: a 1 written to a bit of AHB1RSTR..APB2RSTR (`reg` is that register's offset).
    // Unset, such a write is reported as not modelled.
    std::function<void(std::uint32_t reg, unsigned bit, Cycle)> on_block_reset;

    const char *name() const override { return "RCC"; }
    std::uint32_t base() const override { return kBase; }
    std::uint32_t size() const override { return 0x400; }
    void reset() override;  // power-on: PORRSTF, PINRSTF, BORRSTF
    // CSR's reset flags; a system reset puts back those it found and sets its own.
    std::uint32_t reset_flags() const { return csr_ & kCsrResetFlags; }
    void set_reset_flags(std::uint32_t flags) {
        csr_ = (csr_ & ~kCsrResetFlags) | (flags & kCsrResetFlags);
    }
    std::uint32_t read(std::uint32_t offset, unsigned size, const AccessContext &ctx) override;
    void write(std::uint32_t offset, unsigned size, std::uint32_t value,
               const AccessContext &ctx) override;

    std::uint64_t hclk_hz() const override;
    unsigned apb1_divider() const override;
    unsigned apb2_divider() const override;
    bool timers_prescaler_select() const override { return (dckcfgr_ & kDckcfgrTimpre) != 0; }
    bool clock_enabled(std::uint32_t reg, unsigned bit) const override;
    // The enable register clock_enabled(reg, ...) reads (nullptr for any other offset), so a
    // caller that checks one gate often can test its bit directly.
    const std::uint32_t *enable_register(std::uint32_t reg) const;

    std::uint64_t sysclk_hz() const;
    std::uint64_t pll_output_hz() const;  // main PLL P output from PLLCFGR, 0 if the source is off
    bool pll_locked() const { return (cr_ & kCrPllRdy) != 0; }

  private:
    static constexpr std::uint32_t kCrHsiOn = 1u << 0, kCrHsiRdy = 1u << 1, kCrHseOn = 1u << 16,
                                   kCrHseRdy = 1u << 17, kCrHseByp = 1u << 18, kCrCssOn = 1u << 19,
                                   kCrPllOn = 1u << 24, kCrPllRdy = 1u << 25,
                                   kCrPllI2sOn = 1u << 26, kCrPllI2sRdy = 1u << 27;

    std::uint32_t current(std::uint32_t offset) const;  // the register as read, no side effects
    void on_cr_read(const AccessContext &ctx);
    void write_cr(std::uint32_t value, const AccessContext &ctx);
    void write_pllcfgr(std::uint32_t value, const AccessContext &ctx);
    void write_cfgr(std::uint32_t value, const AccessContext &ctx);
    void write_cir(std::uint32_t value, const AccessContext &ctx);
    void write_enable(std::uint32_t &reg, std::uint32_t offset, std::uint32_t valid,
                      std::uint32_t value, const AccessContext &ctx);
    void write_reset(std::uint32_t &reg, std::uint32_t offset, std::uint32_t value,
                     const AccessContext &ctx);
    void write_csr(std::uint32_t value);
    void set_cr_ready(std::uint32_t rdy_bit, bool ready);
    void update_pll_lock();
    void update_switch(const AccessContext &ctx);
    void clock_changed(const AccessContext &ctx);
    bool source_ready(unsigned sw) const;
    bool hse_drives_sysclk() const;
    void check_pll_config(const AccessContext &ctx) const;

    Reporter report_;
    std::uint64_t hse_hz_;
    std::optional<unsigned> hse_ready_after_reads_;

    std::uint32_t cr_ = 0, pllcfgr_ = 0, cfgr_ = 0, cir_ = 0;
    std::uint32_t ahb1rstr_ = 0, ahb2rstr_ = 0, apb1rstr_ = 0, apb2rstr_ = 0;
    std::uint32_t ahb1enr_ = 0, ahb2enr_ = 0, apb1enr_ = 0, apb2enr_ = 0;
    std::uint32_t ahb1lpenr_ = 0, ahb2lpenr_ = 0, apb1lpenr_ = 0, apb2lpenr_ = 0;
    std::uint32_t bdcr_ = 0, csr_ = 0, sscgr_ = 0, plli2scfgr_ = 0, dckcfgr_ = 0;
    unsigned cr_reads_since_hseon_ = 0;
    bool lsi_pending_ = false;
    std::uint64_t last_hclk_ = kHsiHz;
    unsigned last_apb1_ = 1, last_apb2_ = 1;
};

}  // namespace corvale::sim
