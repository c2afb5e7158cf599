// A block of the chip the board has no model for yet (TIM3, GPIOB, I2C1...). It decodes the
// block's whole range, so firmware that touches it is told, in words, of a part the board lacks
// ("I2C1 (0x40005400) CR1: not modelled", a NotModelled diagnostic: strict runs stop there)
// rather than faulting as on a gap in the map. Reads give 0; writes are dropped.
#pragma once

#include <string>
#include <unordered_map>

#include "chip/stm32f411.h"
#include "corvale/sim/model.h"

namespace corvale::sim {

class Stub final : public Peripheral {
  public:
    Stub(DiagnosticSink diag, const chip::Block &block);

    const char *name() const override { return block_.name; }
    std::uint32_t base() const override { return block_.base; }
    std::uint32_t size() const override { return block_.size; }
    void reset() override {}
    std::uint32_t read(std::uint32_t offset, unsigned size, const AccessContext &ctx) override;
    void write(std::uint32_t offset, unsigned size, std::uint32_t value,
               const AccessContext &ctx) override;

  private:
    void report(std::uint32_t offset, const AccessContext &ctx);

    DiagnosticSink sink_;
    const chip::Block &block_;
    std::unordered_map<std::uint32_t, Diagnostic> reports_;  // by register, worded once
};

}  // namespace corvale::sim
