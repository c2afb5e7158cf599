/*
 * Simulates an SPI master frame by frame instead of clock by clock. A write to DR fills a
 * one-frame transmit buffer; when the shifter is free the frame moves into it with a start and an
 * end cycle, and once time has passed the end, the peer is handed the whole frame and its answer
 * goes to the receive buffer. Reads and writes therefore call sync() with their own cycle before
 * they look at any flag. TXE, RXNE, OVR and MODF drive both the interrupt line and the DMA
 * requests, so code that changes a flag or an enable must also bring these up to date.
 */
#include "periph/spi.h"

#include "chip/memory_map.h"
#include "chip/stm32f411.h"
#include "periph/bus_lanes.h"

namespace corvale::sim {

namespace {
// CR1 (RM0383 20.5.1)
constexpr std::uint32_t kCpha = 1u << 0, kCpol = 1u << 1, kMstr = 1u << 2, kBrShift = 3,
                        kBrMask = 7u << 3, kSpe = 1u << 6, kLsbFirst = 1u << 7, kSsi = 1u << 8,
                        kSsm = 1u << 9, kRxOnly = 1u << 10, kDff = 1u << 11, kCrcNext = 1u << 12,
                        kCrcEn = 1u << 13, kBidiMode = 1u << 15;
// The CR1 bits format() depends on. start_frame() reuses its cached format while these are
// unchanged, so a bit newly read in format() must be added here too.
constexpr std::uint32_t kFormatBits = kCpha | kCpol | kBrMask | kLsbFirst | kDff;
// CR2 (20.5.2): bit 3 reserved
constexpr std::uint32_t kCr2Valid = 0xF7, kSsoe = 1u << 2, kFrf = 1u << 4;
constexpr std::uint32_t kCrcErr = 1u << 4;  // SR (20.5.3)
constexpr std::uint32_t kI2sMod = 1u << 11;
constexpr std::uint32_t kI2sCfgValid = 0x0FBF, kI2sPrValid = 0x03FF;
}  // namespace

std::unique_ptr<Peripheral> make_unwired_spi(const chip::Wiring &wiring) {
    const chip::Block &row = *wiring.row;
    // Spi asks its clock tree for apb2_divider() whichever bus it sits on; the tree chosen here is
    // what sets a block on APB1 apart.
    const ClockTree &clocks = chip::kApb1.holds(row.base) ? *wiring.apb1_clocks : *wiring.clocks;
    auto model =
        std::make_unique<Spi>(wiring.sink, clocks, *wiring.floating_miso, row.name, row.base);
    model->on_line = [line = wiring.line](bool high) { line(0, high); };
    // It joins the interrupt sources once a firmware enables one of its interrupts.
    model->on_schedule = [join = wiring.interrupt_source, may_come = wiring.interrupt_may_come,
                          spi = model.get(), joined = false]() mutable {
        if (!joined) join(*spi);
        joined = true;
        may_come(*spi);
    };
    wiring.timed(*model, false);
    return model;
}

Spi::Spi(DiagnosticSink diag, const ClockTree &clocks, SpiPeer &peer, const char *name,
         std::uint32_t base)
    : name_(name), base_(base), report_(std::move(diag), name, base), clocks_(clocks), peer_(peer) {
    // Lets the request's state be asked for at any time, next to the raise() calls that mark its
    // start. Both lambdas hold this, so an Spi must stay where it was constructed.
    tx_request_.level = [this] { return txe_ && (cr2_ & kCr2TxDmaEn); };
    rx_request_.level = [this] { return rxne_ && (cr2_ & kCr2RxDmaEn); };
    reset();
}

// A frame in progress is dropped without reaching the peer. The cached format may stay, since
// start_frame() checks it against CR1 and the divider before use.
void Spi::reset() {
    cr1_ = cr2_ = i2scfgr_ = 0;
    crcpr_ = 0x0007;
    i2spr_ = 0x0002;
    rxne_ = ovr_ = modf_ = crcerr_ = false;
    // The transmit buffer is empty after reset, so TXE starts set.
    txe_ = true;
    rx_buffer_ = tx_buffer_ = shift_value_ = 0;
    shifting_ = false;
    shift_start_ = shift_end_ = 0;
    dr_read_during_ovr_ = sr_read_during_modf_ = false;
    line_ = false;  // the board's reset lowers every line
}

SpiFrameFormat Spi::format() const {
    SpiFrameFormat f;
    f.cpol = (cr1_ & kCpol) != 0;
    f.cpha = (cr1_ & kCpha) != 0;
    f.lsb_first = (cr1_ & kLsbFirst) != 0;
    f.sixteen_bit = (cr1_ & kDff) != 0;
    // BR selects a division by 2 to 256, and the bus divider scales it to simulation cycles: BR =
    // 3 with a divider of 2 gives (2 << 3) * 2 = 32 cycles a bit, so 256 for an 8-bit frame.
    f.bit_cycles = (Cycle{2} << ((cr1_ & kBrMask) >> kBrShift)) * clocks_.apb2_divider();
    return f;
}

template <bool requests>
void Spi::start_frame(Cycle at) {
    // Callers make sure that the shifter is free and a frame is waiting. Emptying the buffer sets
    // TXE again at once, so the next frame can be written while this one shifts.
    shift_value_ = tx_buffer_;
    txe_ = true;
    shifting_ = true;
    // The format changes only with CR1 and the APB2 divider: worked out again only then.
    const unsigned apb2 = clocks_.apb2_divider();
    if ((cr1_ & kFormatBits) != format_cr1_ || apb2 != format_apb2_) {
        format_ = format();
        format_cr1_ = cr1_ & kFormatBits;
        format_apb2_ = apb2;
    }
    // The frame keeps its own copy, so a CR1 write in the middle of it affects only the frames
    // after it.
    shift_format_ = format_;
    shift_start_ = at;
    shift_end_ = at + (shift_format_.sixteen_bit ? 16 : 8) * shift_format_.bit_cycles;
    if (requests && (cr2_ & kCr2TxDmaEn))
        tx_request_.raise(at);  // last: the DMA's DR write fills the buffer just emptied
}

void Spi::start_frame_any(Cycle at) {
    if (cr2_ & kCr2DmaEn) {
        start_frame<true>(at);
    } else {
        start_frame<false>(at);
    }
}

template <bool requests>
void Spi::finish_frames_as(Cycle now) {
    // Catches up on all frames that have ended by now, oldest first. With 256-cycle frames, one
    // ending at 256 and another waiting, a call at 600 finishes the first, starts the second at
    // 256 and finishes it at 512.
    while (shifting_ && shift_end_ <= now) {
        // Takes place even on an overrun: the peer has seen the frame, and only its answer is
        // lost.
        std::uint16_t in = peer_.exchange(shift_value_, shift_format_, shift_start_, shift_end_);
        if (!shift_format_.sixteen_bit) in &= 0xFF;
        shifting_ = false;
        if (ovr_) {
            // Overrun pending: the receive buffer is frozen until OVR is cleared.
        } else if (rxne_) {
            // The unread older frame stays in rx_buffer_ and the new one is discarded. The
            // clearing sequence, a DR read and then an SR read, starts afresh.
            ovr_ = true;
            dr_read_during_ovr_ = false;
        } else {
            rx_buffer_ = in;
            rxne_ = true;
            if (requests && (cr2_ & kCr2RxDmaEn)) rx_request_.raise(shift_end_);
        }
        // Starts at the end of the last frame, not at now, so timing does not depend on how late
        // this is called. running() is asked again because CR1 may have changed since the frame
        // began.
        if (!txe_ && running()) start_frame<requests>(shift_end_);  // back to back
    }
}

void Spi::finish_frames(Cycle now) {
    // One test on the polled path; the line is high only while an enable is set (write_cr2).
    if (cr2_ & (kCr2DmaEn | kCr2Interrupts)) [[unlikely]] {
        finish_frames_as<true>(now);
        if (cr2_ & kCr2Interrupts) update_line();
    } else {
        finish_frames_as<false>(now);
    }
}

void Spi::update_line() {
    // The line is a level worked out from enables and flags; line_ remembers the last one so that
    // on_line runs only on a change.
    const bool high = ((cr2_ & kCr2Txeie) && txe_) || ((cr2_ & kCr2Rxneie) && rxne_) ||
                      ((cr2_ & kCr2Errie) && (ovr_ || modf_));
    if (high == line_) return;
    line_ = high;
    if (on_line) on_line(high);
}

std::uint32_t Spi::read(std::uint32_t offset, unsigned size, const AccessContext &ctx) {
    // Has to precede the register read, or flags of frames that ended before this cycle would be
    // missed.
    sync(ctx.cycle);
    if (size == 1) [[unlikely]]
        byte_access(offset, false, ctx);
    return lane_read(read_word(word_offset(offset), ctx), offset, size);
}

std::uint32_t Spi::read_word(std::uint32_t offset, const AccessContext &ctx) {
    switch (offset) {
        case CR1:
            return cr1_;
        case CR2:
            return cr2_;
        case SR: {
            // Taken before OVR is cleared, so the read that completes the sequence returns the
            // flags as they stood before it.
            const std::uint32_t value = sr();
            if (ovr_ && dr_read_during_ovr_) [[unlikely]] {
                ovr_ = dr_read_during_ovr_ = false;
                update_line();
            }
            // First half of clearing MODF; the next CR1 write completes it.
            if (modf_) sr_read_during_modf_ = true;
            return value;
        }
        case DR:
            // Reading takes the frame but leaves rx_buffer_ as it is, so a read with nothing new
            // returns the last frame again.
            rxne_ = false;
            if (ovr_) dr_read_during_ovr_ = true;
            // Clearing RXNE can only lower the line, so there is nothing to do when it is low
            // already.
            if (line_) [[unlikely]]
                update_line();  // RXNE's part of it gone
            return rx_buffer_;
        case CRCPR:
            return crcpr_;
        case RXCRCR:
        case TXCRCR:
            return 0;  // CRC never runs (CRCEN reported when set), so both stay 0
        case I2SCFGR:
            return i2scfgr_;
        case I2SPR:
            return i2spr_;
        default:
            report_.no_register(ctx, offset, false);
            return 0;
    }
}

void Spi::write(std::uint32_t offset, unsigned size, std::uint32_t value,
                const AccessContext &ctx) {
    sync(ctx.cycle);
    if (size == 1) [[unlikely]]
        byte_access(offset, true, ctx);
    write_word(word_offset(offset), apb_replicate(value, size), ctx);
}

// After a write that may move the line (TXE, MODF, the enables) or begin a frame.
void Spi::interrupts_changed() {
    update_line();
    if (on_schedule) on_schedule();
}

// A byte access reaches the whole register through the APB bridge (the byte on every lane).
// For DR with 8-bit frames that is the usual way to move one; for a 16-bit frame the byte would
// go out twice, or half the frame be lost.
void Spi::byte_access(std::uint32_t offset, bool write, const AccessContext &ctx) {
    // Reports only; the caller carries out the access either way.
    if (word_offset(offset) != DR) {
        report_.guest_error(ctx, offset,
                            write ? "byte write; registers take half-words/words"
                                  : "byte read; registers take half-words/words");
    } else if (cr1_ & kDff) {
        report_.guest_error(ctx, offset,
                            write ? "byte write to DR with 16-bit frames (DFF): the byte goes out "
                                    "in both halves of the frame"
                                  : "byte read of DR with 16-bit frames (DFF): the frame's high "
                                    "byte is lost");
    }
}

void Spi::write_word(std::uint32_t offset, std::uint32_t value, const AccessContext &ctx) {
    switch (offset) {
        case CR1:
            write_cr1(value & 0xFFFF, ctx);
            break;
        case CR2:
            write_cr2(value, ctx);
            break;
        case SR:
            if (!(value & kCrcErr)) crcerr_ = false;  // CRCERR is rc_w0; the rest read-only
            break;
        case DR:
            write_dr(value, ctx);
            break;
        case CRCPR:
            // The new polynomial is stored in spite of the report.
            if (cr1_ & kCrcEn) report_.guest_error(ctx, offset, "CRCPR written with CRCEN set");
            crcpr_ = value & 0xFFFF;
            break;
        case RXCRCR:
        case TXCRCR:
            report_.guest_error(ctx, offset, "CRC registers are read-only");
            break;
        case I2SCFGR:
            i2scfgr_ = value & kI2sCfgValid;
            if (i2scfgr_ & kI2sMod) report_.not_modelled(ctx, offset, "I2S mode");
            break;
        case I2SPR:
            i2spr_ = value & kI2sPrValid;
            break;
        default:
            report_.no_register(ctx, offset, true);
            break;
    }
}

void Spi::write_cr1(std::uint32_t value, const AccessContext &ctx) {
    // Comes first because it may strip MSTR and SPE from the value; the comparisons below must see
    // what will really be stored.
    if (modf_) {
        if (sr_read_during_modf_) {
            modf_ = sr_read_during_modf_ = false;  // SR read then CR1 write: MODF cleared
        } else {
            report_.guest_error(ctx, CR1,
                                "CR1 written while MODF is set and SR was not read first: MSTR "
                                "and SPE stay clear");
            value &= ~(kMstr | kSpe);
        }
    }
    const std::uint32_t changed = cr1_ ^ value;
    if (shifting_ && (changed & kFormatBits)) {
        report_.guest_error(ctx, CR1, "frame format or baud rate changed during a transfer");
    }
    if ((cr1_ & kSpe) && (value & kSpe) && (changed & kDff)) {
        report_.guest_error(ctx, CR1, "DFF changed while the SPI is enabled");
    }
    if (shifting_ && (changed & kSpe) && !(value & kSpe)) {
        report_.guest_error(ctx, CR1,
                            "SPE cleared while BSY is set; the frame in progress completes");
    }
    if (value & kBidiMode) report_.not_modelled(ctx, CR1, "bidirectional mode (BIDIMODE)");
    if (value & kRxOnly) report_.not_modelled(ctx, CR1, "receive-only mode (RXONLY)");
    if (value & (kCrcEn | kCrcNext)) report_.not_modelled(ctx, CR1, "hardware CRC");
    cr1_ = value;
    if (cr1_ & kSpe) {
        if (!(cr1_ & kMstr)) {
            report_.not_modelled(ctx, CR1, "slave mode (SPE set with MSTR clear)");
        } else if (!(cr1_ & kSsm) && !(cr2_ & kSsoe)) {
            report_.not_modelled(ctx, CR1, "hardware NSS input (SSM and SSOE clear)");
        }
    }
    // Has to run before a frame may start, since a mode fault clears SPE again.
    check_mode_fault(ctx);
    // A frame written to DR while the SPI was disabled has been waiting in the buffer and goes out
    // now.
    if (running() && !shifting_ && !txe_) start_frame_any(ctx.cycle);
    if (cr2_ & kCr2Interrupts) interrupts_changed();  // MODF set or cleared, a frame begun
}

void Spi::check_mode_fault(const AccessContext &ctx) {
    // Software NSS held low in an enabled master: another master has taken the bus.
    if ((cr1_ & kSpe) && (cr1_ & kMstr) && (cr1_ & kSsm) && !(cr1_ & kSsi)) {
        modf_ = true;
        sr_read_during_modf_ = false;
        cr1_ &= ~(kMstr | kSpe);
        report_.guest_error(ctx, CR1,
                            "mode fault: master with SSM set and SSI clear; MSTR and SPE cleared");
    }
}

void Spi::write_cr2(std::uint32_t value, const AccessContext &ctx) {
    if (value & ~kCr2Valid & 0xFFFF) report_.guest_error(ctx, CR2, "CR2 reserved bit 3 set");
    // Compared with the old CR2, so this must stay ahead of the assignment.
    const std::uint32_t raised = value & ~cr2_;
    cr2_ = value & kCr2Valid;
    if (cr2_ & kFrf) report_.not_modelled(ctx, CR2, "TI frame format (FRF)");
    // A flag that is already set causes no further event, so turning on its DMA enable has to
    // raise the request itself. This is how a transmit stream starts: TXE is set from reset on.
    // cr2_ is stored by now because the requests' level functions read it.
    if ((raised & kCr2RxDmaEn) && rxne_) rx_request_.raise(ctx.cycle);
    if ((raised & kCr2TxDmaEn) && txe_) tx_request_.raise(ctx.cycle);
    if ((cr2_ & kCr2Interrupts) || line_) interrupts_changed();  // the last enable cleared too
}

void Spi::write_dr(std::uint32_t value, const AccessContext &ctx) {
    // With 8-bit frames the upper bits are dropped, including the copies of a byte that was
    // repeated on the other lanes.
    const std::uint16_t data = (cr1_ & kDff) ? value & 0xFFFF : value & 0xFF;
    if (!(cr1_ & kSpe)) {
        report_.guest_error(ctx, DR, "DR written while the SPI is disabled (SPE=0)");
    } else if (!txe_) {
        report_.guest_error(ctx, DR, "DR written while TXE=0: the waiting frame is overwritten");
    }
    // Stored even after a report. With SPE clear the frame waits for the CR1 write that enables
    // the SPI.
    tx_buffer_ = data;
    txe_ = false;
    // On an idle master the frame leaves the buffer at once and TXE is set again: a second write
    // then waits behind the first, and a third during the first frame overwrites the second.
    if (running() && !shifting_) start_frame_any(ctx.cycle);
    if (cr2_ & kCr2Interrupts) [[unlikely]]
        interrupts_changed();
}

}  // namespace corvale::sim
