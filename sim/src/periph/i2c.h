// I2C1-I2C3 of the STM32F411 (RM0383 section 18) as bus masters, 7-bit addressing.
//
// The event sequences of 18.3.3: START sets SB once its condition is on the wire (EV5, cleared
// by an SR1 read then the address written to DR); the address byte's acknowledge sets ADDR (EV6,
// cleared by an SR1 read then an SR2 read), its absence AF. As transmitter, a DR write while
// TxE is set fills the data register; the shift register takes it at once when idle (TxE set
// again, EV8), and a byte that ends with the data register empty sets BTF and stretches SCL
// (EV8_2). As receiver, the master clocks bytes in from the moment ADDR clears: each enters DR
// (RxNE) or, with RxNE still set, waits in the shift register with BTF set and SCL stretched
// until DR is read. The byte's acknowledge is ACK as it stands at the byte's ninth clock, or
// with POS set as it stood when the byte began (the two-byte sequence); after a NACKed byte the
// master receives no more. STOP and a repeated START come after the byte in progress, or at once
// when SCL is stretched; STOP clears MSL and BUSY.
//
// Timing on the virtual clock: one SCL period is 2*CCR PCLK1 cycles in standard mode, 3*CCR in
// fast mode with DUTY 0 (Tlow = 2 Thigh) and 25*CCR with DUTY 1 (Tlow/Thigh = 16/9); a byte with
// its acknowledge takes 9 periods, a START or STOP condition one. The bus has no rise time of its
// own: TRISE and FREQ are checked against the manual's rules and reported when they break them
// (on the chip the timing would be off), as is a FREQ other than PCLK1 in MHz.
// Interrupts: the event line while ITEVTEN and SB, ADDR or BTF (or, with ITBUFEN, TxE or RxNE)
// are set; the error line while ITERREN and AF (or BERR, ARLO, OVR) are set.
// Pins: I2C1 reaches the board's devices when PB8 (SCL) and PB9 (SDA) are both in AF4 (open-
// drain, or it is reported); a START on other lines (PB6/PB7, or none) goes to a bus with no
// device on it. The pins' GPIO levels stay at the pull-ups' high level: the bus views draw the
// bit-level edges from the bus's bytes and conditions (view/vcd.h), so no host work is done per
// bit unless the VCD is on.
// DMA requests (CR2 DMAEN and LAST): I2Cn_TX is active while TxE is set with DMAEN,
// I2Cn_RX while RxNE is set with it, each raised as it becomes so (a DR written while the shift
// register is idle leaves TxE set: raised again). With LAST set, the byte that follows the
// stream's last but one item (EOT-1: its NDTR at 1) is not acknowledged; STOP is the firmware's.
// DR takes byte accesses (its eight bits); a byte access elsewhere is reported.
// Never set here: BERR and ARLO (the chip is the bus's only master), OVR and STOPF (slave
// only), ADD10 (7-bit addressing only). Not modelled (reported): slave mode (an own address is
// stored, but with no other master on the board nothing can address the chip), 10-bit
// addressing, SMBus, PEC, the general call, NOSTRETCH.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "chip/wiring.h"
#include "corvale/sim/model.h"
#include "devices/i2c_bus.h"
#include "periph/dma_request.h"
#include "periph/reporter.h"

namespace corvale::sim {

class I2c final : public Peripheral {
  public:
    enum Offset : std::uint32_t {
        CR1 = 0x00,
        CR2 = 0x04,
        OAR1 = 0x08,
        OAR2 = 0x0C,
        DR = 0x10,
        SR1 = 0x14,
        SR2 = 0x18,
        CCR = 0x1C,
        TRISE = 0x20,
        FLTR = 0x24,
    };
    static constexpr std::uint32_t kI2c1Base = 0x4000'5400, kStride = 0x400;
    // I2C1's lines on the board (AF4): where its devices are wired.
    static constexpr unsigned kSclPin = pin_id('B', 8), kSdaPin = pin_id('B', 9);

    // The level of the event (0) or error (1) interrupt line.
    using Line = std::function<void(unsigned index, bool high)>;
    // `index` 1-3: I2C1..I2C3, whose base the chip table gives.
    I2c(unsigned index, DiagnosticSink diag, const ClockTree &clocks, Line line, I2cBus &bus);

    const char *name() const override { return name_; }
    std::uint32_t base() const override { return base_; }
    std::uint32_t size() const override { return 0x400; }
    void reset() override;
    std::uint32_t read(std::uint32_t offset, unsigned size, const AccessContext &ctx) override;
    void write(std::uint32_t offset, unsigned size, std::uint32_t value,
               const AccessContext &ctx) override;
    void sync(Cycle now) override {
        while (due_ <= now) complete(due_);
    }
    Cycle next_event() const override { return due_; }
    Cycle next_interrupt() const override { return interrupts_enabled() ? due_ : kNever; }

    // Called whenever a timed phase begins (the board joins the model to its clock then).
    std::function<void()> on_schedule;
    // Whether SCL and SDA reach the bus's devices, asked at each START; false (with `problem`
    // saying why) leaves the transfer on lines nobody listens to. Unset: always reached.
    std::function<bool(std::string &problem)> lines_reach_bus;

    // HCLK cycles of one SCL period as CCR and the APB1 divider set it now.
    Cycle scl_period() const;
    DmaRequest &tx_request() { return tx_request_; }  // I2Cn_TX
    DmaRequest &rx_request() { return rx_request_; }  // I2Cn_RX

  private:
    // Where the master is: the timed phases end at due_.
    enum class Phase {
        Idle,
        Starting,     // START condition on the wire
        WaitAddress,  // SB set: the address byte is awaited in DR
        Address,      // address byte on the wire
        WaitAddr,     // ADDR set, SCL stretched
        Transmit,     // data byte on the wire
        TxHold,       // SCL stretched waiting for DR (BTF once a byte went)
        Receive,      // data byte on the wire
        RxHold,       // BTF: a byte waits in the shift register
        NackHold,     // after a NACK: waiting for STOP or START
        Stopping,     // STOP condition on the wire
    };
    std::uint32_t read_word(std::uint32_t offset, const AccessContext &ctx);
    void write_word(std::uint32_t offset, std::uint32_t value, const AccessContext &ctx);
    void write_cr1(std::uint32_t value, const AccessContext &ctx);
    void write_cr2(std::uint32_t value, const AccessContext &ctx);
    void write_dr(std::uint32_t value, const AccessContext &ctx);
    std::uint32_t read_dr(Cycle now);
    std::uint32_t sr1() const;
    std::uint32_t sr2() const;
    void clear_addr(Cycle now);
    void check_timing(const AccessContext &ctx);
    void begin(Phase phase, Cycle at, Cycle length);
    void complete(Cycle at);
    void byte_sent(Cycle start, Cycle at);
    void byte_received(Cycle start, Cycle at);
    // After a byte or at a stretch: STOP or repeated START if asked for; true if one began.
    bool condition_asked(Cycle at);
    void receive_next(Cycle at);
    void stopped(Cycle start, Cycle at);
    bool interrupts_enabled() const;
    void update_lines();
    void raise_tx(Cycle at);  // TxE became set (or stayed so after a DR write)
    void raise_rx(Cycle at);  // new data in DR

    unsigned index_;
    char name_[5];
    std::uint32_t base_;
    Reporter report_;
    const ClockTree &clocks_;
    Line line_;
    I2cBus &bus_;
    I2cBus unrouted_;       // where a transfer goes whose lines reach no device
    I2cBus *wire_ = &bus_;  // the one this transfer is on

    std::uint32_t cr1_ = 0, cr2_ = 0, oar1_ = 0, oar2_ = 0, ccr_ = 0, trise_ = 2, fltr_ = 0;
    std::uint8_t dr_ = 0, shift_ = 0;
    bool sb_ = false, addr_ = false, btf_ = false, txe_ = false, rxne_ = false;
    bool af_ = false, berr_ = false, arlo_ = false, ovr_ = false;
    bool msl_ = false, busy_ = false, tra_ = false;
    bool sr1_read_ = false;  // first half of the SB, ADDR and BTF clear sequences
    bool nacked_ = false;    // the last received byte was NACKed
    bool ack_at_start_ = false;
    bool held_ = false;  // a received byte waits in the shift register (BTF)
    Phase phase_ = Phase::Idle;
    Cycle phase_start_ = 0, due_ = kNever;
    bool ev_line_ = false, er_line_ = false;
    DmaRequest tx_request_, rx_request_;
};

// I2Cn's model, on the bus its row's wiring gives; it joins the timed models at its first timed
// phase, so a firmware that never uses it pays nothing for it.
std::unique_ptr<Peripheral> make_i2c(const chip::Wiring &wiring);

}  // namespace corvale::sim
