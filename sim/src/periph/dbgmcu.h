// The STM32F411's MCU debug component (RM0383 section 23.16) at 0xE0042000.
//
// IDCODE reads DEV_ID 0x431 (the F411) with REV_ID 0x1000 (revision A). CR (DBG_SLEEP, DBG_STOP,
// DBG_STANDBY, TRACE_IOEN, TRACE_MODE), APB1_FZ and APB2_FZ store their defined bits; with no
// debugger halting the core they have no effect. Writes to IDCODE are ignored, as on the chip.
#pragma once

#include <cstdint>

#include "chip/stm32f411.h"
#include "corvale/sim/model.h"
#include "periph/reporter.h"

namespace corvale::sim {

class Dbgmcu final : public Peripheral {
  public:
    enum Offset : std::uint32_t {
        IDCODE = 0x0,
        CR = 0x4,
        APB1_FZ = 0x8,
        APB2_FZ = 0xC,
    };
    static constexpr std::uint32_t kBase = 0xE004'2000;
    static constexpr std::uint32_t kIdcode = 0x1000'0431;  // REV_ID 31:16, DEV_ID 11:0

    explicit Dbgmcu(DiagnosticSink diag);

    const char *name() const override { return "DBGMCU"; }
    std::uint32_t base() const override { return kBase; }
    std::uint32_t size() const override { return 0x400; }
    void reset() override;
    std::uint32_t read(std::uint32_t offset, unsigned size, const AccessContext &ctx) override;
    void write(std::uint32_t offset, unsigned size, std::uint32_t value,
               const AccessContext &ctx) override;

  private:
    Reporter report_;
    std::uint32_t cr_ = 0, apb1_fz_ = 0, apb2_fz_ = 0;
};

std::unique_ptr<Peripheral> make_dbgmcu(const chip::Wiring &wiring);

}  // namespace corvale::sim
