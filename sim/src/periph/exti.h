// The STM32F411's external interrupt/event controller (RM0383 section 10.2) at 0x40013C00; it has
// no clock gate of its own.
//
// Lines 0-15 take the pin of that number on the port SYSCFG's EXTICR selects; an edge RTSR
// (rising) or FTSR (falling) asks for, or a 0-to-1 write to SWIER, makes
//  - an interrupt request where IMR is set: PR's bit is set, and held until firmware writes 1 to
//    it (which clears SWIER's bit too); the NVIC line of the group stays high while any of its
//    bits is pending: EXTI0-EXTI4 (IRQ 6-10), EXTI9_5 (23), EXTI15_10 (40), as EXTI's row of the
//    chip table lists them;
//  - an event where EMR is set: a pulse that wakes WFE (on_event).
// Lines 16-22 (PVD, RTC alarm, OTG FS wakeup, RTC tamper and wakeup) have no source on this
// board: their triggers and masks are kept, a software trigger pends them, but selecting them is
// reported as not modelled and their NVIC lines (other blocks' rows) are not driven. Bits 19-20
// and 23-31 are reserved.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "corvale/sim/model.h"
#include "periph/exception_state.h"
#include "periph/reporter.h"
#include "periph/syscfg.h"

namespace corvale::sim {

class Exti final : public Peripheral {
  public:
    enum Offset : std::uint32_t {
        IMR = 0x00,
        EMR = 0x04,
        RTSR = 0x08,
        FTSR = 0x0C,
        SWIER = 0x10,
        PR = 0x14,
    };
    static constexpr std::uint32_t kBase = 0x4001'3C00;
    static constexpr std::uint32_t kLines = 0x0067'FFFFu;     // lines 0-18, 21, 22
    static constexpr std::uint32_t kPinLines = 0x0000'FFFFu;  // lines 0-15: GPIO pins
    static constexpr unsigned kGroups = 7;                    // EXTI0..EXTI4, EXTI9_5, EXTI15_10

    // Listens to `pins` (from the first trigger selected on: a firmware that never selects one
    // costs its pins' changes nothing); drives interrupt lines in `interrupts`.
    Exti(DiagnosticSink diag, const Syscfg &syscfg, PinBus &pins, ExceptionState &interrupts);

    // An event for the processor (EMR): sets the event register WFE waits for.
    std::function<void(Cycle)> on_event;

    const char *name() const override { return "EXTI"; }
    std::uint32_t base() const override { return kBase; }
    std::uint32_t size() const override { return 0x400; }
    void reset() override;
    std::uint32_t read(std::uint32_t offset, unsigned size, const AccessContext &ctx) override;
    void write(std::uint32_t offset, unsigned size, std::uint32_t value,
               const AccessContext &ctx) override;

    std::uint32_t pending() const { return pr_; }
    // The pin lines an edge would make an interrupt or an event on.
    std::uint32_t armed_lines() const { return (imr_ | emr_) & (rtsr_ | ftsr_) & kPinLines; }

  private:
    void pin_changed(unsigned id, PinLevel level, Cycle cycle);
    void trigger(std::uint32_t lines, Cycle cycle);  // edges, or software, on `lines`
    void update_lines();
    void write_config(std::uint32_t &reg, std::uint32_t offset, std::uint32_t value,
                      const AccessContext &ctx);

    Reporter report_;
    const Syscfg &syscfg_;
    PinBus &pins_;
    bool listening_ = false;
    ExceptionState &interrupts_;
    std::array<unsigned, kGroups> irq_{};  // the NVIC line of each group, from the chip table
    std::uint32_t imr_ = 0, emr_ = 0, rtsr_ = 0, ftsr_ = 0, swier_ = 0, pr_ = 0;
    std::array<bool, kGroups> line_high_{};
};

}  // namespace corvale::sim
