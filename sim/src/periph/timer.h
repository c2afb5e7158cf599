// The STM32F411's timers TIM1-TIM5 and TIM9-TIM11 (RM0383 sections 12-15), one model for all,
// shaped by the timer's kind: TIM1 advanced (four channels, repetition counter, BDTR and its
// main output enable MOE), TIM2/TIM5 32-bit and TIM3/TIM4 16-bit general purpose (four
// channels, up, down and centre-aligned counting), TIM9 two channels and TIM10/TIM11 one
// (counting up only).
//
// Counting. The timer clock is the APB clock, doubled when the APB prescaler is not 1 (RM0383
// 6.2): one timer clock every max(1, divider / 2) processor cycles; with RCC DCKCFGR TIMPRE
// (6.3.23) every max(1, divider / 4). The prescaler divides it by
// PSC+1 (PSC's preload takes effect at the update event); CNT ticks once per prescaler period,
// the first a whole period after CEN is set or UG clears the prescaler. Up-counting wraps ARR to
// 0 with an overflow, down-counting 0 to ARR with an underflow, centre-aligned (CMS) counts 0 up
// to ARR and back to 0 (overflow at ARR, underflow at 0; DIR is read-only then). TIM1's
// repetition counter lets RCR+1 of them make one update event (UEV). The UEV loads PSC, ARR
// (with ARPE) and CCRx (with OCxPE) from their preloads and sets UIF, unless UDIS holds it
// back; UG makes one at once and clears the counter (URS: it sets no UIF); OPM clears CEN at
// one. A counter written above ARR counts on to its maximum and wraps to 0 with an update.
//
// Nothing is done per tick: CNT is worked out from the cycle and count of its last event, and
// the updates and compare matches are events at their own cycles (next_event(),
// next_interrupt()). While no event can change anything that can be seen (every flag it would
// set already set, no output channel enabled, no one-pulse stop, no centre-aligned DIR change),
// whole periods are skipped at once.
//
// Channels. Output compare (CCxS 00): at a match (CNT becomes CCRx) CCxIF is set and OCxREF
// follows OCxM: frozen, active, inactive or toggle on match, forced inactive or active, PWM 1
// (active while CNT < CCRx counting up, CNT <= CCRx counting down) and PWM 2 (the opposite).
// The channel's output OCx = OCxREF xor CCxP drives its pins while CCxE is set (and for TIM1,
// MOE); disabled, it drives them low (the idle states OISx, OSSI and OSSR are not modelled),
// and a capture channel leaves its pins to what drives them from outside.
// The pins are those of the datasheet's alternate-function table: a pin shows the output
// when GPIO puts it in alternate-function mode with the timer's AF (AF1 TIM1/TIM2, AF2
// TIM3-TIM5, AF3 TIM9-TIM11). Input capture (CCxS 01 its own input, 10 the neighbour's): an
// edge of the pin (CCxP/CCxNP: rising, falling or both) copies CNT into CCRx and sets CCxIF,
// or CCxOF when CCxIF was still set; ICxPSC captures every 1st, 2nd, 4th or 8th edge; reading
// CCRx clears CCxIF. EGR's CCxG makes a capture or compare event at once, TG sets TIF, BG sets
// BIF and clears MOE, COMG sets COMIF.
//
// Interrupts: each line is high while any of its flags is set with its enable (DIER): TIM1's
// four lines split them by kind (break, update, trigger and commutation, capture/compare), the
// others have one line for all.
//
// Not modelled, and said so in words when the firmware selects them: the slave mode
// controller (SMCR: encoder, reset, gated and trigger modes, external clocks), master mode
// (CR2 MMS) and TI1 XOR (TI1S), DMA requests (DIER UDE, CCxDE, COMDE, TDE; DCR and DMAR),
// capture from TRC (CCxS 11), input filters (ICxF), clock division (CKD), OCxFE and OCxCE,
// TIM1's dead time, complementary outputs (CCxNE), break input (BKE), lock levels and
// commutation preload (CCPC), and the option registers' remaps (TIM2, TIM5, TIM11 OR).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "chip/wiring.h"
#include "corvale/sim/model.h"
#include "periph/reporter.h"

namespace corvale::sim {

class Gpio;

// What sets one timer apart from the others (RM0383 12-15).
struct TimerKind {
    unsigned channels;  // 1, 2 or 4
    bool wide;          // 32-bit CNT, ARR and CCRx
    bool advanced;      // RCR, BDTR, MOE
    bool up_down;       // DIR and CMS
    bool slave;         // SMCR (TIM1-TIM5, TIM9)
    bool cr2;           // CR2 (TIM1-TIM5)
    bool option;        // OR (TIM2, TIM5, TIM11)
};

// One channel's pin in the alternate-function table: a pin id (port * 16 + n).
struct TimerPins {
    std::uint8_t pins[4][4];  // per channel, up to 4 (0xFF: none)
};

struct TimerConfig {
    const char *name;
    TimerKind kind;
    bool apb2;       // clocked from APB2 (TIM1, TIM9-TIM11), else APB1
    unsigned af;     // its alternate function number
    TimerPins pins;  // per channel
};

// Interrupt lines: update, capture/compare, trigger/commutation, break (all the same line for a
// timer with one).
struct TimerLines {
    unsigned update, cc, trigger, brk;
};

// The F411's timers by name ("TIM2"); nullptr for another.
const TimerConfig *timer_config(const char *name);

class Timer final : public Peripheral {
  public:
    enum Offset : std::uint32_t {
        CR1 = 0x00,
        CR2 = 0x04,
        SMCR = 0x08,
        DIER = 0x0C,
        SR = 0x10,
        EGR = 0x14,
        CCMR1 = 0x18,
        CCMR2 = 0x1C,
        CCER = 0x20,
        CNT = 0x24,
        PSC = 0x28,
        ARR = 0x2C,
        RCR = 0x30,
        CCR1 = 0x34,
        CCR2 = 0x38,
        CCR3 = 0x3C,
        CCR4 = 0x40,
        BDTR = 0x44,
        DCR = 0x48,
        DMAR = 0x4C,
        OR = 0x50,
    };
    // The level of interrupt line `irq` as this timer drives it.
    using LineSink = std::function<void(unsigned irq, bool high)>;
    // The GPIO port holding a pin id, nullptr for a port the board has no model of.
    using PortOf = std::function<Gpio *(unsigned pin)>;

    Timer(const TimerConfig &config, std::uint32_t base, TimerLines irqs, DiagnosticSink diag,
          const ClockTree &clocks, LineSink lines, PortOf ports);

    const char *name() const override { return config_.name; }
    std::uint32_t base() const override { return base_; }
    std::uint32_t size() const override { return 0x400; }
    void reset() override;
    std::uint32_t read(std::uint32_t offset, unsigned size, const AccessContext &ctx) override;
    void write(std::uint32_t offset, unsigned size, std::uint32_t value,
               const AccessContext &ctx) override;
    void sync(Cycle now) override {
        if (next_event_ <= now) advance(now);  // else nothing it could see would change
    }
    Cycle next_event() const override { return next_event_; }
    Cycle next_interrupt() const override { return next_interrupt_; }
    Cycle read_changes_at(std::uint32_t offset, Cycle now) const override;  // CNT's next tick

    // Called after a register write that may move next_interrupt() (the board looks again),
    // and whenever next_event() or next_interrupt() may have moved.
    std::function<void()> on_schedule_change, on_plan;
    // The APB prescaler or TIMPRE changed at `at` (RCC): the counter counts at the old rate up
    // to there, at the new one from there.
    void bus_clock_changed(Cycle at) {
        advance(at);
        if (on_schedule_change) on_schedule_change();
    }
    // A pin's level changed (GPIO's listener): an input capture edge.
    void pin_changed(unsigned pin, PinLevel level, Cycle cycle);
    // Whether pin_changed() can matter: a channel captures.
    bool captures() const { return captures_; }

  private:
    // --- the counter (timer_counter.cpp) ---
    std::uint32_t max_count() const { return config_.kind.wide ? 0xFFFF'FFFFu : 0xFFFFu; }
    bool centre() const { return ((cr1_ >> 5) & 3u) != 0; }
    Cycle tick_cycles() const { return Cycle{psc_ + 1} * clock_step_; }
    std::uint64_t ticks_to_wrap() const;               // ticks from the anchor to the next wrap
    std::uint32_t value_after(std::uint64_t j) const;  // CNT j ticks after the anchor (j <= wrap)
    std::uint64_t ticks_elapsed(Cycle now) const;      // whole ticks since the anchor
    std::uint32_t count_at(Cycle now) const;
    Cycle wrap_cycle() const;
    Cycle match_cycle(unsigned ch) const;
    void reanchor(Cycle now);  // the anchor moves to the last tick at or before `now`
    void advance(Cycle now);
    void wrap(Cycle at);
    void update_event(Cycle at, bool counter);  // UEV: shadows, UIF, OPM
    void match(unsigned ch, Cycle at);
    bool quiet() const;
    void skip_periods(Cycle now);
    void plan();      // the lines, then schedule()
    void schedule();  // next_event_, next_interrupt_

    // --- channels and outputs (timer.cpp) ---
    unsigned ccmr_field(unsigned ch) const;  // the channel's 8 bits of CCMR1/CCMR2
    unsigned cc_select(unsigned ch) const { return ccmr_field(ch) & 3u; }
    unsigned oc_mode(unsigned ch) const { return (ccmr_field(ch) >> 4) & 7u; }
    bool pwm_level(unsigned ch) const;
    void refresh_refs(Cycle at);  // PWM and forced levels, then the outputs
    void drive_outputs(Cycle at);
    void capture(unsigned ch, Cycle at);
    std::uint32_t flag_mask() const;
    void set_flags(std::uint32_t bits);
    void report_unmodelled(std::uint32_t offset, std::uint32_t value, const AccessContext &ctx);
    std::uint32_t read_word(std::uint32_t offset, const AccessContext &ctx);
    void write_word(std::uint32_t offset, std::uint32_t value, const AccessContext &ctx);
    void write_cr1(std::uint32_t value, const AccessContext &ctx);
    void write_egr(std::uint32_t value, const AccessContext &ctx);
    void write_ccr(unsigned ch, std::uint32_t value, const AccessContext &ctx);
    bool has_register(std::uint32_t offset) const;

    const TimerConfig &config_;
    std::uint32_t base_;
    TimerLines irqs_;
    Reporter report_;
    const ClockTree &clocks_;
    LineSink lines_;
    PortOf ports_;

    std::uint32_t cr1_ = 0, cr2_ = 0, smcr_ = 0, dier_ = 0, sr_ = 0, ccmr1_ = 0, ccmr2_ = 0;
    std::uint32_t ccer_ = 0, bdtr_ = 0, dcr_ = 0, or_ = 0;
    std::uint32_t psc_pre_ = 0, psc_ = 0, arr_pre_ = 0, arr_ = 0, rcr_pre_ = 0, rcr_ = 0, rep_ = 0;
    std::array<std::uint32_t, 4> ccr_pre_{}, ccr_{};
    std::array<bool, 4> ref_{};          // OCxREF
    std::array<std::uint8_t, 4> out_{};  // OCx as last driven: 0 low, 1 high, 2 an input
    std::array<unsigned, 4> edges_{};    // input edges towards the capture prescaler
    // The counter: `count_` at cycle `anchor_` (a tick, or where counting started), counting up
    // (`up_`) while `running_`; one tick every tick_cycles().
    std::uint32_t count_ = 0;
    bool up_ = true, running_ = false;
    Cycle anchor_ = 0, now_ = 0;
    Cycle clock_step_ = 1;  // processor cycles per timer clock
    Cycle next_event_ = kNever, next_interrupt_ = kNever;
    std::array<bool, 4> line_high_{};  // update, cc, trigger, break as driven
    bool captures_ = false, busy_ = false;
};

// The timer of its row (shaped by timer_config of its name): its lines are the row's (a
// four-line row's in the order BRK, UP, TRG_COM, CC), its pins those of the board's ports.
std::unique_ptr<Peripheral> make_timer(const chip::Wiring &wiring);

}  // namespace corvale::sim
