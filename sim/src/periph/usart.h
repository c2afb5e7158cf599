// USART1, USART2 and USART6 of the STM32F411 (RM0383 section 19): one model, one instance per
// block of the chip table, which gives its name, base, APB bus and interrupt line.
//
// Timing: with OVER8=0 one bit lasts BRR PCLK cycles (16 x USARTDIV), BRR * apb_divider HCLK
// cycles (APB1 for USART2, APB2 for USART1 and USART6); with OVER8=1 it lasts 8 x DIV_Mantissa +
// DIV_Fraction[2:0] PCLK cycles (BRR bit 3 must be 0). A frame is a start bit, 8 data bits (9 with
// M), and 1, 0.5, 2 or 1.5 stop bits (CR2 STOP); with PCE the last data bit is the even (PS=0) or
// odd parity bit. Enabling the transmitter (TE and UE both set) first sends an idle frame, as the
// chip does. A DR write fills TDR (TXE cleared, and TC cleared if SR was read since TC was last
// set); an idle shift register takes it at once (TXE set) and a waiting one starts back to back at
// the previous frame's end. TC is set when a frame ends with TDR empty. Every byte goes to the
// SerialSink when its frame ends, with the cycle its start bit began and the HCLK cycles per bit.
//
// Receiving: bytes given to receive() wait until the receiver is on (UE and RE), then arrive one
// 8N1 frame (10 bits at the expected line rate) after another; each sets RXNE at its frame's end,
// or, while RXNE is still set, ORE and is lost. IDLE is set one idle frame after the last byte when
// no further start bit came, once per byte received. Reading DR clears RXNE; a read of SR followed
// by a read of DR clears ORE and IDLE; RXNE and TC also clear on writing 0.
//
// The interrupt line is the OR of TXE & TXEIE, TC & TCIE, (RXNE | ORE) & RXNEIE and IDLE & IDLEIE;
// next_interrupt() tells when an event may raise it.
//
// A rate more than 2% off the expected baud is reported once per rate as BaudMismatch.
// Not modelled (reported): parity checking and stop bits other than 1 on receive, 9-bit frames
// on the console, PE/FE/NF (never set), break, mute mode, LIN, synchronous, smartcard, IrDA and
// half-duplex modes, hardware flow control and the error interrupt.
// DMA requests (CR3 DMAT, DMAR; RM0383 19.3.13): USARTn_TX is active while TXE is set with DMAT,
// USARTn_RX while RXNE is set with DMAR; each is raised as it becomes so.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "chip/wiring.h"
#include "corvale/sim/model.h"
#include "periph/dma_request.h"
#include "periph/reporter.h"

namespace corvale::sim {

// One USART of the chip, as its row in the chip table describes it.
struct UsartPort {
    const char *name;
    std::uint32_t base;
    bool apb2;  // clocked from PCLK2, else PCLK1
    unsigned irq;
    static UsartPort of(const char *name);  // from the chip table; throws for another name
};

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

    Usart(DiagnosticSink diag, const ClockTree &clocks, SerialSink sink,
          std::uint32_t expected_baud, UsartPort port = UsartPort::of("USART2"));

    DmaRequest &tx_request() { return tx_request_; }  // USARTn_TX
    DmaRequest &rx_request() { return rx_request_; }  // USARTn_RX
    const char *name() const override { return port_.name; }
    std::uint32_t base() const override { return port_.base; }
    std::uint32_t size() const override { return 0x400; }
    const UsartPort &port() const { return port_; }
    void reset() override;
    std::uint32_t read(std::uint32_t offset, unsigned size, const AccessContext &ctx) override;
    void write(std::uint32_t offset, unsigned size, std::uint32_t value,
               const AccessContext &ctx) override;
    void sync(Cycle now) override {
        if (due_ <= now) advance(now);
    }
    Cycle next_event() const override { return due_; }
    Cycle next_interrupt() const override;

    // HCLK cycles per bit from BRR, OVER8 and the APB divider; 0 when BRR gives no valid rate.
    Cycle bit_cycles() const;

    // Bytes sent to RX, queued at cycle `now`: they arrive at the line rate once the receiver
    // is on.
    void receive(std::span<const std::uint8_t> bytes, Cycle now);
    bool receiving() const;  // UE and RE set
    // Whether something outside (a terminal, a pipe, a test) may still send to RX.
    void set_input_open(bool open) { input_open_ = open; }
    // Waiting for input that may yet come: receiving with RXNEIE set (`by_interrupt`), else
    // listening, with the input open.
    bool awaits_input(bool by_interrupt) const {
        return input_open_ && (by_interrupt ? receiving() && rx_interrupt() : listening());
    }
    // Receiving, and the firmware has looked for input since reset: read DR, enabled RXNEIE or
    // IDLEIE, or read SR twice with TXE set and no DR write between (a wait for RXNE or TC, not
    // for room to send). A firmware that sets RE but only ever sends does none of these.
    bool listening() const { return receiving() && looked_for_input_; }
    std::size_t input_waiting() const { return rx_queue_.size(); }  // not yet arrived
    // Told each change of the interrupt line (the board wires it to the NVIC), and each change
    // of next_event() or next_interrupt() (the board keeps its clock's view of them).
    std::function<void(bool high)> on_line;
    std::function<void()> on_schedule;

  private:
    std::uint32_t read_word(std::uint32_t offset, const AccessContext &ctx);
    void write_word(std::uint32_t offset, std::uint32_t value, const AccessContext &ctx);
    void write_cr1(std::uint32_t value, const AccessContext &ctx);
    void write_cr3(std::uint32_t value, const AccessContext &ctx);
    void write_dr(std::uint32_t value, const AccessContext &ctx);
    std::uint32_t read_dr();
    bool transmitter_on() const;
    Cycle frame_cycles(Cycle bit) const;
    Cycle line_frame_cycles() const;
    void start_frame(Cycle at, const AccessContext *ctx);
    void finish_frame();
    void start_receiving(Cycle now);
    void finish_receiving();
    void detect_idle();
    void advance(Cycle now);
    void refresh();
    std::uint8_t wire_byte(std::uint16_t data) const;
    void check_baud(Cycle bit, const AccessContext *ctx, bool receive);
    std::uint32_t sr() const;
    bool line_level() const;
    bool rx_interrupt() const;

    UsartPort port_;
    Reporter report_;
    DmaRequest tx_request_, rx_request_;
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
    std::optional<std::uint64_t> reported_baud_, reported_rx_baud_;
    // Receiver: the bytes still to come, the frame on the line, the idle frame after it.
    std::deque<std::uint8_t> rx_queue_;
    bool rxne_ = false, ore_ = false, idle_ = false;
    bool idle_armed_ = false;          // a byte arrived since IDLE was last set
    bool sr_read_for_errors_ = false;  // first half of the ORE/IDLE clear sequence
    std::uint16_t rdr_ = 0;
    Cycle rx_end_ = kNever, rx_free_ = 0, idle_at_ = kNever;
    Cycle due_ = kNever;  // the earliest of shift_end_ (while shifting), rx_end_ and idle_at_
    Cycle told_due_ = kNever, told_interrupt_ = kNever;  // as on_schedule last heard them
    bool line_ = false;
    bool looked_for_input_ = false, sr_read_with_txe_ = false;
    bool input_open_ = false;  // not chip state: kept across resets
};

// USART1 or USART6 (their chip-table rows): a timed interrupt source on its row's line, whose
// output goes to the board's listeners of that port. USART2, the console, the board makes itself.
std::unique_ptr<Peripheral> make_usart_port(const chip::Wiring &wiring);

}  // namespace corvale::sim
