#include "periph/usart.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "periph/bus_lanes.h"

namespace corvale::sim {

namespace {
// SR (RM0383 19.6.1)
constexpr std::uint32_t kTc = 1u << 6, kTxe = 1u << 7;
// CR1 (19.6.4): bit 14 reserved
constexpr std::uint32_t kSbk = 1u << 0, kRwu = 1u << 1, kTe = 1u << 3, kIrqEnables = 0x1F0,
                        kPs = 1u << 9, kPce = 1u << 10, kM = 1u << 12, kUe = 1u << 13,
                        kOver8 = 1u << 15, kCr1Valid = 0xBFFF;
constexpr std::uint32_t kCr2Valid = 0x7F6F;  // bits 4, 7 and 15 reserved
constexpr std::uint32_t kCr2Sync = (1u << 11), kCr2Lin = (1u << 14), kCr2Lbdie = (1u << 6);
constexpr std::uint32_t kCr3Valid = 0x0FFF;
constexpr double kBaudTolerance = 0.02;  // beyond this a UART receiver misreads the frame
}  // namespace

Usart::Usart(DiagnosticSink diag, const ClockTree &clocks, SerialSink sink,
             std::uint32_t expected_baud)
    : report_(std::move(diag), "USART2", kBase),
      clocks_(clocks),
      sink_(std::move(sink)),
      expected_baud_(expected_baud) {
    reset();
}

void Usart::reset() {
    brr_ = cr1_ = cr2_ = cr3_ = gtpr_ = 0;
    txe_ = tc_ = true;
    sr_read_since_tc_ = false;
    tdr_ = 0;
    shifting_ = shifting_idle_ = false;
    shift_value_ = 0;
    shift_start_ = shift_end_ = shift_bit_ = 0;
    reported_baud_.reset();
}

Cycle Usart::bit_cycles() const {
    const std::uint32_t mantissa = (brr_ >> 4) & 0xFFF, fraction = brr_ & 0xF;
    // OVER8=0: 16 x USARTDIV = BRR; OVER8=1: 8 x USARTDIV = 8 x mantissa + fraction[2:0].
    const Cycle pclk = (cr1_ & kOver8) ? 8 * mantissa + (fraction & 7) : brr_ & 0xFFFF;
    const Cycle minimum = (cr1_ & kOver8) ? 8 : 16;  // USARTDIV below 1 gives no rate
    return pclk < minimum ? 0 : pclk * clocks_.apb1_divider();
}

Cycle Usart::frame_cycles(Cycle bit) const {
    // Counted in half bits: start, data (with parity), stop bits 1, 0.5, 2 or 1.5.
    static constexpr unsigned kStopHalves[] = {2, 1, 4, 3};
    const unsigned halves = 2 + ((cr1_ & kM) ? 18 : 16) + kStopHalves[(cr2_ >> 12) & 3];
    return (halves * bit + 1) / 2;
}

bool Usart::transmitter_on() const {
    return (cr1_ & kUe) && (cr1_ & kTe);
}

std::uint8_t Usart::wire_byte(std::uint16_t data) const {
    if (!(cr1_ & kPce) || (cr1_ & kM)) return static_cast<std::uint8_t>(data);
    // 8-bit frame with parity: 7 data bits, the parity bit in bit 7.
    const std::uint8_t low = data & 0x7F;
    const bool odd = __builtin_popcount(low) & 1;
    const bool parity = (cr1_ & kPs) ? !odd : odd;
    return static_cast<std::uint8_t>(low | (parity ? 0x80 : 0));
}

void Usart::check_baud(Cycle bit, const AccessContext *ctx) {
    const std::uint64_t rate = clocks_.hclk_hz() / bit;
    if (reported_baud_ == rate) return;
    const double off = std::abs(static_cast<double>(rate) - expected_baud_) / expected_baud_;
    if (off <= kBaudTolerance) return;
    reported_baud_ = rate;
    const AccessContext at = ctx ? *ctx : AccessContext{0, shift_start_};
    report_.report(Diagnostic::Kind::BaudMismatch, at, DR,
                   "sends at " + std::to_string(rate) + " baud but the console expects " +
                       std::to_string(expected_baud_) + " baud (" +
                       std::to_string(static_cast<int>(std::lround(off * 100))) + "% off)");
}

void Usart::start_frame(Cycle at, const AccessContext *ctx) {
    const Cycle bit = bit_cycles();
    if (bit == 0) return;  // no valid rate: the frame waits (reported at the BRR write)
    shifting_ = true;
    shift_start_ = at;
    shift_bit_ = bit;
    shift_end_ = at + frame_cycles(bit);
    if (!shifting_idle_) {
        shift_value_ = tdr_;
        txe_ = true;
        check_baud(bit, ctx);
    }
}

void Usart::finish_frame() {
    shifting_ = false;
    if (!shifting_idle_) {
        if (sink_) sink_({wire_byte(shift_value_), shift_start_, shift_bit_});
    }
    shifting_idle_ = false;
    if (!txe_ && transmitter_on()) {
        start_frame(shift_end_, nullptr);
    } else if (txe_) {
        tc_ = true;
        sr_read_since_tc_ = false;
    }
}

std::uint32_t Usart::sr() const {
    return (tc_ ? kTc : 0) | (txe_ ? kTxe : 0);  // receive and error flags never set: RX idle
}

std::uint32_t Usart::read(std::uint32_t offset, unsigned size, const AccessContext &ctx) {
    sync(ctx.cycle);
    if (size == 1) report_.guest_error(ctx, offset, "byte read; registers take half-words/words");
    return lane_read(read_word(word_offset(offset), ctx), offset, size);
}

std::uint32_t Usart::read_word(std::uint32_t offset, const AccessContext &ctx) {
    switch (offset) {
        case SR:
            if (tc_) sr_read_since_tc_ = true;
            return sr();
        case DR:
            return 0;  // nothing drives RX, so the receive register keeps its reset 0
        case BRR:
            return brr_;
        case CR1:
            return cr1_;
        case CR2:
            return cr2_;
        case CR3:
            return cr3_;
        case GTPR:
            return gtpr_;
        default:
            report_.no_register(ctx, offset, false);
            return 0;
    }
}

void Usart::write(std::uint32_t offset, unsigned size, std::uint32_t value,
                  const AccessContext &ctx) {
    sync(ctx.cycle);
    if (size == 1) report_.guest_error(ctx, offset, "byte write; registers take half-words/words");
    write_word(word_offset(offset), apb_replicate(value, size), ctx);
}

void Usart::write_word(std::uint32_t offset, std::uint32_t value, const AccessContext &ctx) {
    value &= 0xFFFF;  // every register is 16 bits wide; the upper half is reserved
    switch (offset) {
        case SR:
            // RXNE, TC, LBD and CTS clear on writing 0 (only TC can be set here); the other
            // flags are read-only.
            if (!(value & kTc)) tc_ = false;
            break;
        case DR:
            write_dr(value, ctx);
            break;
        case BRR:
            if (shifting_ && value != brr_) {
                report_.guest_error(ctx, offset, "BRR changed during a transmission");
            }
            brr_ = value;
            if ((cr1_ & kOver8) && (brr_ & 0x8)) {
                report_.guest_error(ctx, offset, "BRR bit 3 must be 0 with OVER8=1");
            }
            if (bit_cycles() == 0) {
                report_.guest_error(ctx, offset, "BRR gives USARTDIV below 1: no baud rate");
            } else if (transmitter_on() && !shifting_ && !txe_) {
                start_frame(ctx.cycle, &ctx);
            }
            break;
        case CR1:
            write_cr1(value, ctx);
            break;
        case CR2:
            if (value & ~kCr2Valid) report_.guest_error(ctx, offset, "CR2 reserved bits set");
            cr2_ = value & kCr2Valid;
            if (cr2_ & (kCr2Sync | kCr2Lin | kCr2Lbdie)) {
                report_.not_modelled(ctx, offset, "synchronous or LIN mode");
            }
            break;
        case CR3:
            if (value & ~kCr3Valid) report_.guest_error(ctx, offset, "CR3 reserved bits set");
            cr3_ = value & kCr3Valid;
            if (cr3_) {
                report_.not_modelled(ctx, offset,
                                     "CR3 features (IrDA, smartcard, half-duplex, DMA, flow "
                                     "control, error interrupt)");
            }
            break;
        case GTPR:
            gtpr_ = value;
            break;  // only used in smartcard and IrDA modes
        default:
            report_.no_register(ctx, offset, true);
            break;
    }
}

void Usart::write_cr1(std::uint32_t value, const AccessContext &ctx) {
    if (value & ~kCr1Valid) report_.guest_error(ctx, CR1, "CR1 reserved bit 14 set");
    value &= kCr1Valid;
    const bool was_on = transmitter_on();
    const std::uint32_t changed = cr1_ ^ value;
    if (shifting_ && (changed & (kM | kPce | kPs | kOver8))) {
        report_.guest_error(ctx, CR1, "frame format changed during a transmission");
    }
    cr1_ = value;
    if (value & kSbk) report_.not_modelled(ctx, CR1, "break frames (SBK)");
    if (value & kRwu) report_.not_modelled(ctx, CR1, "receiver mute mode (RWU)");
    if (value & kIrqEnables) report_.not_modelled(ctx, CR1, "interrupts");
    if (value & kM) report_.not_modelled(ctx, CR1, "9-bit frames on the console");
    if (!was_on && transmitter_on() && !shifting_) {
        // The transmitter opens with an idle frame; data waiting in TDR follows it.
        shifting_idle_ = true;
        start_frame(ctx.cycle, &ctx);
        if (!shifting_) shifting_idle_ = false;
    }
}

void Usart::write_dr(std::uint32_t value, const AccessContext &ctx) {
    if (!(cr1_ & kUe)) {
        report_.guest_error(ctx, DR, "DR written while the USART is disabled (UE=0); ignored");
        return;
    }
    if (!(cr1_ & kTe)) {
        report_.guest_error(ctx, DR, "DR written with the transmitter off (TE=0)");
    } else if (!txe_) {
        report_.guest_error(ctx, DR, "DR written while TXE=0: the waiting byte is overwritten");
    }
    tdr_ = static_cast<std::uint16_t>(value & ((cr1_ & kM) ? 0x1FF : 0xFF));
    txe_ = false;
    if (sr_read_since_tc_) tc_ = false;  // SR read then DR write clears TC
    sr_read_since_tc_ = false;
    if (transmitter_on() && !shifting_) start_frame(ctx.cycle, &ctx);
}

}  // namespace corvale::sim
