// The state of every exception of the STM32F411's Cortex-M4 (ARMv7-M B1.5): pending, active and
// enable bits and priorities, which the NVIC and the SCB show and change and the board's
// exception entry and return work by. Numbers as IPSR gives them: 1-15 the system exceptions,
// 16 + n interrupt line n.
//
// Priorities keep the 4 bits the STM32F411 implements (7:4 of each byte); Reset, NMI and
// HardFault have the fixed priorities -3, -2 and -1. Group priority follows AIRCR.PRIGROUP.
// A peripheral drives an interrupt line by level: a line held high pends its interrupt, and
// pends it again when its handler returns or software clears it while the line stays high.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>

#include "chip/stm32f411.h"
#include "corvale/sim/model.h"

namespace corvale::sim {

class ExceptionState {
  public:
    static constexpr unsigned kIrqLines = chip::kIrqLines;  // WWDG (0) to SPI5 (85)
    static constexpr unsigned kCount = 16 + kIrqLines;
    static constexpr int kNoPriority = 256;  // above every priority: nothing active, no mask
    enum Number : unsigned {
        kNmi = 2,
        kHardFault = 3,
        kMemManage = 4,
        kBusFault = 5,
        kUsageFault = 6,
        kSvCall = 11,
        kDebugMonitor = 12,
        kPendSv = 14,
        kSysTick = 15,
    };

    ExceptionState() { reset(); }
    void reset();

    // Called on every change that may let an exception be taken (pending, enable, priority),
    // so the board looks again at its next block boundary.
    std::function<void()> on_change;
    // Moves pending state kept elsewhere (SysTick's wraps) in, as of `now`, before it is read.
    std::function<void(Cycle)> sample;
    void sample_at(Cycle now) {
        if (sample) sample(now);
    }

    static bool exists(unsigned n) {
        return (n >= 2 && n <= 6) || n == kSvCall || n == kDebugMonitor || n == kPendSv ||
               (n >= kSysTick && n < kCount);
    }
    bool pending(unsigned n) const { return n < kCount && pending_[n]; }
    bool active(unsigned n) const { return n < kCount && active_[n]; }
    void set_pending(unsigned n);
    void clear_pending(unsigned n);
    void activate(unsigned n);
    void deactivate(unsigned n);
    void clear_all_active();  // VECTCLRACTIVE
    unsigned active_count() const { return static_cast<unsigned>(active_.count()); }
    bool any_irq_pending() const;

    // The exception the processor is in (IPSR, ICSR.VECTACTIVE); 0 in thread mode.
    unsigned current() const { return current_; }
    void set_current(unsigned n) { current_ = n; }

    bool irq_enabled(unsigned irq) const { return irq < kIrqLines && enabled_[16 + irq]; }
    void set_irq_enabled(unsigned irq, bool on);
    // The level of an interrupt line, as a peripheral model drives it.
    void set_line(unsigned irq, bool high);
    bool line(unsigned irq) const { return irq < kIrqLines && line_[irq]; }

    // The priority byte as IPR or SHPR shows it (implemented bits only), and its write.
    std::uint8_t priority_byte(unsigned n) const { return n < kCount ? priority_[n] : 0; }
    void set_priority_byte(unsigned n, std::uint8_t value);
    int priority(unsigned n) const;        // -3, -2, -1 for Reset, NMI, HardFault
    int group_priority(unsigned n) const;  // priority(n) without its subpriority bits
    int group_of(std::uint8_t byte) const;
    unsigned prigroup() const { return prigroup_; }
    void set_prigroup(unsigned value);

    // SHCSR's enable bits of MemManage, BusFault and UsageFault.
    bool fault_enabled(unsigned n) const;
    std::uint32_t shcsr() const;
    void write_shcsr(std::uint32_t value);

    // The priority the processor runs at (B1.5.4): the active exceptions' group priorities,
    // boosted by BASEPRI, PRIMASK and FAULTMASK.
    int execution_priority(bool primask, bool faultmask, std::uint8_t basepri) const;
    // The same from the active exceptions alone.
    int active_priority() const;
    // The enabled pending exception of highest priority (lowest number among equals), 0 if none.
    unsigned highest_pending() const;

  private:
    void changed() {
        if (on_change) on_change();
    }

    std::bitset<kCount> pending_, active_, enabled_;
    std::bitset<kIrqLines> line_;
    std::array<std::uint8_t, kCount> priority_{};
    unsigned prigroup_ = 0, current_ = 0;
    std::uint32_t shcsr_enables_ = 0;
};

}  // namespace corvale::sim
