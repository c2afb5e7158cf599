// ADC1 of the STM32F411 (RM0383 section 11) and its common registers (CSR, CCR at +0x300).
//
// Regular group: single (CONT=0) and continuous (CONT=1) conversions started by SWSTART (which
// reads back 0 once the conversion starts, at once); with SCAN the L+1 channels of SQR3, SQR2,
// SQR1 in order, without it SQ1 alone. Each conversion takes the channel's sample time (SMPR1/2:
// 3, 15, 28, 56, 84, 112, 144 or 480 ADC clocks) plus 12, 10, 8 or 6 ADC clocks (RES); the ADC
// clock is PCLK2 / 2, 4, 6 or 8 (CCR ADCPRE). A conversion completes as one event at its last
// cycle, counted from the cycle of the instruction that wrote SWSTART; the next one of a scan or
// of continuous mode starts on that cycle. The input is taken at the end of the sampling phase.
// EOC is set at the end of each conversion (EOCS=1) or of each sequence (EOCS=0), and cleared by
// a DR read or by writing it 0 (SR bits are read / write-0-to-clear). Overrun: with EOCS=1 or
// DMA=1, a conversion that ends while EOC is still set sets OVR; its result replaces DR, and the
// regular group stops until the firmware starts it again (SWSTART is ignored while OVR is set).
// DR holds the code right- or left-aligned (ALIGN; 6-bit data left-aligned sits in bits 7:2).
// The ADC interrupt (IRQ 18) follows EOC&EOCIE | OVR&OVRIE | JEOC&JEOCIE | AWD&AWDIE as a level.
//
// Inputs: channels 0-15 are PA0-PA7, PB0-PB1, PC0-PC5 (VREF+ = VDDA = 3.3 V; code =
// round(V / 3.3 * (2^N - 1)), clamped); channel 17 is VREFINT (1.21 V) and channel 18 the
// temperature sensor (0.76 V at 25 degC, 2.5 mV/degC), both with CCR TSVREFE, or VBAT / 4 with
// VBATE (which wins when both are set). A channel whose pin is not in analog mode still
// converts, and is reported as a guest error, as is an internal channel sampled for less than
// the 10 us the datasheet asks.
// DMA=1: the ADC1 request (periph/dma_request.h) is raised at the end of each regular
// conversion; it is active while EOC is set. DDS is kept: requests go on after the DMA's last
// transfer whatever it says.
// Not modelled (reported when selected): injected channels (JSWSTART, JAUTO, JDISCEN), the
// analog watchdog (AWDEN, JAWDEN), discontinuous mode, external triggers (EXTEN, JEXTEN), the
// stabilisation time after ADON and the ADC clock's phase.
// JOFR, HTR, LTR and JSQR keep what is written.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "chip/wiring.h"
#include "corvale/sim/model.h"
#include "periph/dma_request.h"
#include "periph/reporter.h"

namespace corvale::sim {

// The voltages the board puts on the ADC's inputs.
struct AnalogInputs {
    static constexpr unsigned kPinChannels = 16;
    static constexpr double kVref = 3.3;       // VREF+ = VDDA on the Nucleo
    static constexpr double kMaxVolts = 3.6;   // the pins' absolute limit at VDD = 3.6 V
    std::array<double, kPinChannels> volts{};  // by channel
    // A channel's voltage over time (a scenario column), in place of `volts`, when set.
    std::array<std::function<double(Cycle)>, kPinChannels> scripted{};
    double temperature_c = 25.0;
    double vbat = 3.3;
};

// The pin of ADC channel 0-15 as port (0 = A) and number; and back from a name like "PA0".
struct AnalogPin {
    unsigned port, pin;
};
AnalogPin adc_pin(unsigned channel);
std::optional<unsigned> adc_channel(std::string_view pin_name);
// Why `volts` on `pin_name` cannot be an analog input (not a pin with an ADC channel, not a
// number, below 0 V or beyond AnalogInputs::kMaxVolts), in words; empty if it can.
std::string analog_input_error(std::string_view pin_name, double volts);

class Adc final : public Peripheral {
  public:
    enum Offset : std::uint32_t {
        SR = 0x00,
        CR1 = 0x04,
        CR2 = 0x08,
        SMPR1 = 0x0C,
        SMPR2 = 0x10,
        JOFR1 = 0x14,
        HTR = 0x24,
        LTR = 0x28,
        SQR1 = 0x2C,
        SQR2 = 0x30,
        SQR3 = 0x34,
        JSQR = 0x38,
        JDR1 = 0x3C,
        DR = 0x4C,
        CSR = 0x300,
        CCR = 0x304,
    };
    static constexpr std::uint32_t kBase = 0x4001'2000;
    static constexpr unsigned kIrq = 18;
    // The MODER field of a pin (3: analog), or nullopt where the board has no model of the port.
    using PinMode = std::function<std::optional<unsigned>(AnalogPin)>;

    Adc(DiagnosticSink diag, const ClockTree &clocks, const AnalogInputs &inputs, PinMode pin_mode);

    std::function<void(bool)> on_interrupt;             // the ADC line's level changed
    std::function<void()> on_schedule;                  // next_interrupt() may have moved earlier
    DmaRequest &dma_request() { return dma_request_; }  // ADC1 on DMA2

    const char *name() const override { return "ADC1"; }
    std::uint32_t base() const override { return kBase; }
    std::uint32_t size() const override { return 0x400; }
    void reset() override;
    std::uint32_t read(std::uint32_t offset, unsigned size, const AccessContext &ctx) override;
    void write(std::uint32_t offset, unsigned size, std::uint32_t value,
               const AccessContext &ctx) override;
    void sync(Cycle now) override {
        while (converting_ && end_ <= now) finish_conversion();
    }
    Cycle next_event() const override { return converting_ ? end_ : kNever; }
    Cycle next_interrupt() const override;

    // HCLK cycles per ADC clock, and of one conversion of `channel` as CR1, SMPR and CCR stand.
    Cycle adc_clock_cycles() const;
    Cycle conversion_cycles(unsigned channel) const;
    // The code a conversion of `channel` sampled at `at` gives (before alignment), RES applied.
    std::uint32_t code(unsigned channel, Cycle at) const;

  private:
    std::uint32_t read_word(std::uint32_t offset);
    void write_word(std::uint32_t offset, std::uint32_t value, const AccessContext &ctx);
    void write_cr1(std::uint32_t value, const AccessContext &ctx);
    void write_cr2(std::uint32_t value, const AccessContext &ctx);
    void start_group(Cycle at, const AccessContext &ctx);
    void start_conversion(Cycle at);
    void finish_conversion();
    unsigned sequence_length() const;
    unsigned sequence_channel(unsigned index) const;
    double channel_volts(unsigned channel, Cycle at) const;
    std::uint32_t aligned(std::uint32_t code) const;
    void update_line();

    Reporter report_;
    DmaRequest dma_request_;
    const ClockTree &clocks_;
    const AnalogInputs &inputs_;
    PinMode pin_mode_;
    std::uint32_t sr_ = 0, cr1_ = 0, cr2_ = 0, smpr1_ = 0, smpr2_ = 0, htr_ = 0, ltr_ = 0;
    std::array<std::uint32_t, 4> jofr_{};
    std::array<std::uint32_t, 3> sqr_{};  // SQR1, SQR2, SQR3
    std::uint32_t jsqr_ = 0, dr_ = 0, ccr_ = 0;
    // The conversion under way: its place in the sequence, channel and last cycle.
    bool converting_ = false;
    unsigned index_ = 0, channel_ = 0;
    Cycle sampled_at_ = 0, end_ = 0;  // the end of the sampling phase, the last cycle
    bool line_ = false;
    std::uint32_t last_pc_ = 0;
};

// ADC1: a timed interrupt source on its row's line, reading the board's analog inputs and
// its pins' modes (chip table row ADC1).
std::unique_ptr<Peripheral> make_adc(const chip::Wiring &wiring);

}  // namespace corvale::sim
