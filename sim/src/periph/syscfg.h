// The STM32F411's system configuration controller (RM0383 section 7) at 0x40013800, behind
// RCC's SYSCFGEN.
//
// EXTICR1-4 choose, for each EXTI line 0-15, the port whose pin of that number feeds it (0000 PA,
// 0001 PB, 0010 PC, 0011 PD, 0100 PE, 0111 PH; other codes are reserved and reported). MEMRMP
// reads MEM_MODE 00 (the board boots from main flash); remapping system memory or SRAM at 0 is
// reported as not modelled, the map stays. PMC keeps ADC1DC2 (no ADC model: no effect). CMPCR:
// CMP_PD powers the I/O compensation cell, whose READY follows at once (the cell's start-up time
// is not modelled). On the APB bus: sub-word writes reach the register as the bridge replicates
// them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "chip/stm32f411.h"
#include "chip/wiring.h"
#include "corvale/sim/model.h"
#include "periph/reporter.h"

namespace corvale::sim {

class Syscfg final : public Peripheral {
  public:
    enum Offset : std::uint32_t {
        MEMRMP = 0x00,
        PMC = 0x04,
        EXTICR1 = 0x08,
        EXTICR2 = 0x0C,
        EXTICR3 = 0x10,
        EXTICR4 = 0x14,
        CMPCR = 0x20,
    };
    static constexpr std::uint32_t kBase = 0x4001'3800;
    static constexpr std::uint32_t kCmpPd = 1u << 0, kReady = 1u << 8;  // CMPCR
    static constexpr std::uint32_t kAdc1Dc2 = 1u << 16;                 // PMC

    explicit Syscfg(DiagnosticSink diag);

    // The port index (0 A ... 7 H) EXTICR selects for EXTI line `line` (0-15).
    unsigned exti_port(unsigned line) const {
        return (exticr_[line / 4] >> (4 * (line % 4))) & 0xFu;
    }

    const char *name() const override { return "SYSCFG"; }
    std::uint32_t base() const override { return kBase; }
    std::uint32_t size() const override { return 0x400; }
    void reset() override;
    std::uint32_t read(std::uint32_t offset, unsigned size, const AccessContext &ctx) override;
    void write(std::uint32_t offset, unsigned size, std::uint32_t value,
               const AccessContext &ctx) override;

  private:
    void write_exticr(unsigned index, std::uint32_t value, const AccessContext &ctx);

    Reporter report_;
    std::uint32_t memrmp_ = 0, pmc_ = 0, cmpcr_ = 0;
    std::array<std::uint32_t, 4> exticr_{};
};

std::unique_ptr<Peripheral> make_syscfg(const chip::Wiring &wiring);

}  // namespace corvale::sim
