// SPI1-SPI5 of the STM32F411 (RM0383 section 20), full-duplex master; one model per block of
// the chip table. SPI1 drives the board's bus (PA5-PA7, devices/spi_bus.h); SPI2-SPI5 have no
// pins or devices on this board: their frames are clocked with MISO floating high.
//
// Timing: a frame is 8 serial clocks (16 with DFF); one serial clock is 2^(BR+1) cycles of the
// block's APB clock (PCLK2 for SPI1, SPI4, SPI5; PCLK1 for SPI2, SPI3), that is 2^(BR+1) times
// its divider in HCLK cycles: `clocks`' apb2_divider() is the divider of the block's bus. A DR
// write fills the TX buffer; an idle shift register takes the frame at once (TXE set again, BSY
// set). At the frame's end the slave's frame from SpiPeer::exchange() goes to the RX buffer (RXNE)
// unless RXNE is still set, which sets OVR and loses it; while OVR is set nothing enters the RX
// buffer. OVR clears on a DR read followed by an SR read. A frame waiting in the TX buffer starts
// back to back; BSY clears when the shift register and the TX buffer are both empty. Mode fault: an
// enabled master with SSM=1 and SSI=0 sets MODF and clears MSTR and SPE; MODF clears on an SR read
// followed by a CR1 write. DMA requests (CR2 TXDMAEN, RXDMAEN; RM0383 20.3.9): SPI1_TX is active
// while TXE is set with TXDMAEN, SPI1_RX while RXNE is set with RXDMAEN; each is raised as it
// becomes so. Accesses: half-words and words; a byte reaches the register on every lane, as the
// APB bridge gives it, which for DR with 8-bit frames is the normal access (the core's STRB, a
// DMA stream with PSIZE byte); a byte access elsewhere, or to DR with DFF set, is reported.
// Interrupts (CR2 TXEIE, RXNEIE, ERRIE; 20.3.11): the block's line is high while TXE, RXNE or an
// error (OVR, MODF) is set with its enable. Not modelled (reported): slave mode, bidirectional
// and receive-only modes, CRC, TI frame format, I2S, the hardware NSS input.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "chip/wiring.h"
#include "corvale/sim/model.h"
#include "periph/dma_request.h"
#include "periph/reporter.h"

namespace corvale::sim {

class Spi final : public Peripheral {
  public:
    enum Offset : std::uint32_t {
        CR1 = 0x00,
        CR2 = 0x04,
        SR = 0x08,
        DR = 0x0C,
        CRCPR = 0x10,
        RXCRCR = 0x14,
        TXCRCR = 0x18,
        I2SCFGR = 0x1C,
        I2SPR = 0x20,
    };
    static constexpr std::uint32_t kBase = 0x4001'3000;

    Spi(DiagnosticSink diag, const ClockTree &clocks, SpiPeer &peer, const char *name = "SPI1",
        std::uint32_t base = kBase);

    const char *name() const override { return name_; }
    std::uint32_t base() const override { return base_; }
    std::uint32_t size() const override { return 0x400; }
    void reset() override;
    std::uint32_t read(std::uint32_t offset, unsigned size, const AccessContext &ctx) override;
    void write(std::uint32_t offset, unsigned size, std::uint32_t value,
               const AccessContext &ctx) override;
    // Nothing to do unless a frame has ended by `now`: the common case is one compare.
    void sync(Cycle now) override {
        if (shifting_ && shift_end_ <= now) finish_frames(now);
    }
    Cycle next_event() const override { return shifting_ ? shift_end_ : kNever; }
    // With an interrupt enable set, a frame's end may raise the line (TXE, RXNE, OVR).
    Cycle next_interrupt() const override {
        return (cr2_ & kCr2Interrupts) && shifting_ && !line_ ? shift_end_ : kNever;
    }
    std::function<void(bool high)> on_line;  // the block's interrupt line
    // After a write with an interrupt enable set: the next interrupt may have come nearer.
    std::function<void()> on_schedule;

    // The frame format CR1 selects now (bit_cycles from BR and the APB2 divider).
    SpiFrameFormat format() const;
    bool busy() const { return shifting_; }
    DmaRequest &tx_request() { return tx_request_; }  // SPIn_TX
    DmaRequest &rx_request() { return rx_request_; }  // SPIn_RX

  private:
    // The ones marked inline are on every access's or frame's path (defined in spi.cpp).
    inline std::uint32_t read_word(std::uint32_t offset, const AccessContext &ctx);
    inline void write_word(std::uint32_t offset, std::uint32_t value, const AccessContext &ctx);
    void byte_access(std::uint32_t offset, bool write, const AccessContext &ctx);
    void write_cr1(std::uint32_t value, const AccessContext &ctx);
    void write_cr2(std::uint32_t value, const AccessContext &ctx);
    inline void write_dr(std::uint32_t value, const AccessContext &ctx);
    void check_mode_fault(const AccessContext &ctx);
    bool running() const { return (cr1_ & kCr1Spe) && (cr1_ & kCr1Mstr); }  // frames move
    // `requests`: a DMA enable is set in CR2, so TXE and RXNE raise their requests. The polled
    // path is instantiated apart and pays nothing for them.
    template <bool requests>
    inline void start_frame(Cycle at);
    inline void start_frame_any(Cycle at);
    void finish_frames(Cycle now);
    template <bool requests>
    inline void finish_frames_as(Cycle now);
    std::uint32_t sr() const {
        return (rxne_ ? kSrRxne : 0) | (txe_ ? kSrTxe : 0) | (crcerr_ ? kSrCrcErr : 0) |
               (modf_ ? kSrModf : 0) | (ovr_ ? kSrOvr : 0) | (shifting_ ? kSrBsy : 0);
    }
    static constexpr std::uint32_t kCr1Mstr = 1u << 2, kCr1Spe = 1u << 6;
    static constexpr std::uint32_t kCr2RxDmaEn = 1u << 0, kCr2TxDmaEn = 1u << 1;  // 20.5.2
    static constexpr std::uint32_t kCr2DmaEn = kCr2RxDmaEn | kCr2TxDmaEn;
    static constexpr std::uint32_t kCr2Errie = 1u << 5, kCr2Rxneie = 1u << 6, kCr2Txeie = 1u << 7;
    static constexpr std::uint32_t kCr2Interrupts = kCr2Errie | kCr2Rxneie | kCr2Txeie;
    void update_line();
    void interrupts_changed();
    // SR bits (RM0383 20.5.3)
    static constexpr std::uint32_t kSrRxne = 1u << 0, kSrTxe = 1u << 1, kSrCrcErr = 1u << 4,
                                   kSrModf = 1u << 5, kSrOvr = 1u << 6, kSrBsy = 1u << 7;

    const char *name_;
    std::uint32_t base_;
    Reporter report_;
    const ClockTree &clocks_;
    SpiPeer &peer_;
    std::uint32_t cr1_ = 0, cr2_ = 0, crcpr_ = 0, i2scfgr_ = 0, i2spr_ = 0;
    bool rxne_ = false, txe_ = true, ovr_ = false, modf_ = false, crcerr_ = false;
    bool line_ = false;
    std::uint16_t rx_buffer_ = 0, tx_buffer_ = 0, shift_value_ = 0;
    bool shifting_ = false;
    SpiFrameFormat shift_format_{};
    // format() as last worked out, for the CR1 format bits and APB2 divider it was worked out for.
    SpiFrameFormat format_{};
    std::uint32_t format_cr1_ = ~0u;
    unsigned format_apb2_ = 0;
    Cycle shift_start_ = 0, shift_end_ = 0;
    DmaRequest tx_request_, rx_request_;
    bool dr_read_during_ovr_ = false;   // first half of the OVR clear sequence
    bool sr_read_during_modf_ = false;  // first half of the MODF clear sequence
};

// SPI2-SPI5 (their chip-table rows): timed like SPI1, with no pins or devices wired to them,
// so their frames clock in MISO floating high.
std::unique_ptr<Peripheral> make_unwired_spi(const chip::Wiring &wiring);

}  // namespace corvale::sim
