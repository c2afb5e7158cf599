// USART2 of the STM32F411 (RM0383 section 19), transmitter side.
//
// Timing: with OVER8=0 one bit lasts BRR PCLK1 cycles (16 x USARTDIV), BRR * apb1_divider HCLK
// cycles; with OVER8=1 it lasts 8 x DIV_Mantissa + DIV_Fraction[2:0] PCLK1 cycles (BRR bit 3 must
// be 0). A frame is a start bit, 8 data bits (9 with M), and 1, 0.5, 2 or 1.5 stop bits (CR2 STOP);
// with PCE the last data bit is the even (PS=0) or odd parity bit. Enabling the transmitter
// (TE and UE both set) first sends an idle frame, as the chip does. A DR write fills TDR (TXE
// cleared, and TC cleared if SR was read since TC was last set); an idle shift register takes it at
// once (TXE set) and a waiting one starts back to back at the previous frame's end. TC is set when
// a frame ends with TDR empty. Every byte goes to the SerialSink when its frame ends, with the
// cycle its start bit began and the HCLK cycles per bit. A rate more than 2% off the expected
// baud is reported once per rate as BaudMismatch.
// Not modelled (reported): the receiver's input (nothing drives RX: RXNE never sets), 9-bit
// frames on the console, break, mute mode, LIN, synchronous, smartcard, IrDA and half-duplex
// modes, hardware flow control, DMA requests and interrupts.
#pragma once

#include <cstdint>
#include <optional>

#include "corvale/sim/model.h"
#include "periph/reporter.h"

namespace corvale::sim {

class Usart final : public Peripheral {
  public:
    enum Offset : std::uint32_t {
        SR = 0x00,
        DR = 0x04,
        BRR = 0x08,
        CR1 = 0x0C,
        CR2 = 0x10,
        CR3 = 0x14,
        GTPR = 0x18,
    };
    static constexpr std::uint32_t kBase = 0x4000'4400;

    Usart(DiagnosticSink diag, const ClockTree &clocks, SerialSink sink,
          std::uint32_t expected_baud);

    const char *name() const override { return "USART2"; }
    std::uint32_t base() const override { return kBase; }
    std::uint32_t size() const override { return 0x400; }
    void reset() override;
    std::uint32_t read(std::uint32_t offset, unsigned size, const AccessContext &ctx) override;
    void write(std::uint32_t offset, unsigned size, std::uint32_t value,
               const AccessContext &ctx) override;
    void sync(Cycle now) override {
        while (shifting_ && shift_end_ <= now) finish_frame();
    }
    Cycle next_event() const override { return shifting_ ? shift_end_ : kNever; }

    // HCLK cycles per bit from BRR, OVER8 and the APB1 divider; 0 when BRR gives no valid rate.
    Cycle bit_cycles() const;

  private:
    std::uint32_t read_word(std::uint32_t offset, const AccessContext &ctx);
    void write_word(std::uint32_t offset, std::uint32_t value, const AccessContext &ctx);
    void write_cr1(std::uint32_t value, const AccessContext &ctx);
    void write_dr(std::uint32_t value, const AccessContext &ctx);
    bool transmitter_on() const;
    Cycle frame_cycles(Cycle bit) const;
    void start_frame(Cycle at, const AccessContext *ctx);
    void finish_frame();
    std::uint8_t wire_byte(std::uint16_t data) const;
    void check_baud(Cycle bit, const AccessContext *ctx);
    std::uint32_t sr() const;

    Reporter report_;
    const ClockTree &clocks_;
    SerialSink sink_;
    std::uint32_t expected_baud_;
    std::uint32_t brr_ = 0, cr1_ = 0, cr2_ = 0, cr3_ = 0, gtpr_ = 0;
    bool txe_ = true, tc_ = true;
    bool sr_read_since_tc_ = false;  // first half of the TC clear sequence
    std::uint16_t tdr_ = 0;
    // The frame on the line: a data byte, or the idle frame sent when the transmitter comes on.
    bool shifting_ = false, shifting_idle_ = false;
    std::uint16_t shift_value_ = 0;
    Cycle shift_start_ = 0, shift_end_ = 0, shift_bit_ = 0;
    std::optional<std::uint64_t> reported_baud_;
};

}  // namespace corvale::sim
