// The Cortex-M4 Nested Vectored Interrupt Controller (ARMv7-M B3.4) as the STM32F411 has it:
// 86 interrupt lines (RM0383's vector table), 4 priority bits.
//
// Registers, as offsets from the System Control Space at 0xE000E000: ICTR, ISER, ICER, ISPR,
// ICPR, IABR (eight words each, of which the first three hold lines; bits past line 85 read as
// zero and ignore writes), IPR (byte accessible; bytes past line 85 RAZ/WI) and STIR at 0xF00.
// The state is the board's ExceptionState, which peripheral models drive by line level.
#pragma once

#include <cstdint>

#include "corvale/sim/model.h"
#include "periph/exception_state.h"
#include "periph/reporter.h"

namespace corvale::sim {

class Nvic final : public Peripheral {
  public:
    enum Offset : std::uint32_t {
        ICTR = 0x004,
        ISER = 0x100,
        ICER = 0x180,
        ISPR = 0x200,
        ICPR = 0x280,
        IABR = 0x300,
        IPR = 0x400,
        STIR = 0xF00,
    };
    static constexpr std::uint32_t kBase = 0xE000'E000;
    static constexpr std::uint32_t kIprEnd = IPR + 0xF0;  // IPR0-IPR59

    Nvic(DiagnosticSink diag, ExceptionState &state);

    const char *name() const override { return "NVIC"; }
    std::uint32_t base() const override { return kBase; }
    // ICTR to the end of IPR; STIR, further up, is routed here by the board too.
    std::uint32_t size() const override { return kIprEnd; }
    void reset() override {}  // the state is reset with the processor
    std::uint32_t read(std::uint32_t offset, unsigned size, const AccessContext &ctx) override;
    void write(std::uint32_t offset, unsigned size, std::uint32_t value,
               const AccessContext &ctx) override;

    // A peripheral's interrupt request: pend line `irq` once, or hold it at a level.
    void set_pending(unsigned irq) { state_.set_pending(16 + irq); }
    void set_line(unsigned irq, bool high) { state_.set_line(irq, high); }

  private:
    std::uint32_t read_bits(std::uint32_t offset) const;
    void write_bits(std::uint32_t offset, std::uint32_t value);

    Reporter report_;
    ExceptionState &state_;
};

}  // namespace corvale::sim
