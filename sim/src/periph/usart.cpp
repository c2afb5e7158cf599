/*
 * Simulates a USART by computing the cycle at which each frame ends instead of stepping through
 * bits; sync() plays the due ends back in order through advance(). A sent byte goes from
 * write_dr() through TDR and start_frame() to finish_frame(), which hands it to the sink. A
 * received byte waits in rx_queue_, is timed by start_receiving() and reaches RDR in
 * finish_receiving() if RXNE is clear. Each register access syncs to its own cycle, then acts,
 * then calls refresh(), which derives the next due cycle and the interrupt level and tells the
 * board what changed.
 */
#include "periph/usart.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "chip/stm32f411.h"
#include "periph/bus_lanes.h"

namespace corvale::sim {

namespace {
// SR (RM0383 19.6.1)
constexpr std::uint32_t kIdle = 1u << 4, kRxne = 1u << 5, kTc = 1u << 6, kTxe = 1u << 7,
                        kOre = 1u << 3;
// CR1 (19.6.4): bit 14 reserved
constexpr std::uint32_t kSbk = 1u << 0, kRwu = 1u << 1, kRe = 1u << 2, kTe = 1u << 3,
                        kIdleie = 1u << 4, kRxneie = 1u << 5, kTcie = 1u << 6, kTxeie = 1u << 7,
                        kPeie = 1u << 8, kPs = 1u << 9, kPce = 1u << 10, kM = 1u << 12,
                        kUe = 1u << 13, kOver8 = 1u << 15, kCr1Valid = 0xBFFF;
constexpr std::uint32_t kCr2Valid = 0x7F6F;  // bits 4, 7 and 15 reserved
constexpr std::uint32_t kCr2Sync = (1u << 11), kCr2Lin = (1u << 14), kCr2Lbdie = (1u << 6);
constexpr std::uint32_t kCr3Valid = 0x0FFF;
constexpr std::uint32_t kDmar = 1u << 6, kDmat = 1u << 7;  // CR3 (19.6.6)
constexpr double kBaudTolerance = 0.02;  // beyond this a UART receiver misreads the frame
constexpr unsigned kLineFrameBits = 10;  // the sender's frames: start, 8 data bits, stop

// CR3's modes other than DMA, in words.
struct Cr3Mode {
    std::uint32_t mask;
    const char *words;
};
constexpr Cr3Mode kCr3Modes[] = {
    {1u << 0, "the error interrupt (EIE)"},
    {1u << 1, "IrDA mode (IREN, IRLP)"},
    {1u << 2, "IrDA mode (IREN, IRLP)"},
    {1u << 3, "half-duplex mode (HDSEL)"},
    {1u << 4, "smartcard mode (NACK, SCEN)"},
    {1u << 5, "smartcard mode (NACK, SCEN)"},
    {3u << 8, "hardware flow control (RTSE, CTSE, CTSIE)"},
    {1u << 10, "hardware flow control (RTSE, CTSE, CTSIE)"},
    {1u << 11, "one sample bit method (ONEBIT)"},
};
}  // namespace

// The model keeps a reference to the clock tree, which must therefore outlive it. The callbacks
// hold copies of the wiring's functions, and the raw pointer in on_schedule refers to the model
// that stores the callback.
std::unique_ptr<Peripheral> make_usart_port(const chip::Wiring &wiring) {
    auto model = std::make_unique<Usart>(wiring.sink, *wiring.clocks, wiring.serial_out,
                                         wiring.serial_baud, UsartPort::of(wiring.row->name));
    model->on_line = [line = wiring.line](bool high) { line(0, high); };
    model->on_schedule = [schedule = wiring.interrupt_may_come, u = model.get()] { schedule(*u); };
    wiring.timed(*model, true);
    return model;
}

UsartPort UsartPort::of(const char *name) {
    for (const chip::Block &row : chip::blocks()) {
        if (row.kind != chip::Kind::Usart || std::string(row.name) != name) continue;
        return {row.name, row.base, row.gate.reg == 0x44, row.irqs.line[0]};  // 0x44: APB2ENR
    }
    throw std::logic_error(std::string("no USART named ") + name + " in the chip table");
}

Usart::Usart(DiagnosticSink diag, const ClockTree &clocks, SerialSink sink,
             std::uint32_t expected_baud, UsartPort port)
    : port_(port),
      report_(std::move(diag), port.name, port.base),
      clocks_(clocks),
      sink_(std::move(sink)),
      expected_baud_(expected_baud) {
    // Both levels are worked out from the flags when asked, so they follow TXE, RXNE and CR3
    // without being updated. The lambdas hold `this`, so the object must stay at its address.
    tx_request_.level = [this] { return txe_ && (cr3_ & kDmat); };
    rx_request_.level = [this] { return rxne_ && (cr3_ & kDmar); };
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
    reported_rx_baud_.reset();
    rx_queue_.clear();  // what the line had not yet delivered is gone with the chip's state
    rxne_ = ore_ = idle_ = idle_armed_ = sr_read_for_errors_ = false;
    rdr_ = 0;
    rx_end_ = idle_at_ = kNever;
    rx_free_ = 0;
    due_ = told_due_ = told_interrupt_ = kNever;
    looked_for_input_ = sr_read_with_txe_ = false;
    // line_ still holds the level from before the reset, so the board hears of a drop only if the
    // line was high.
    if (line_ && on_line) on_line(false);
    line_ = false;
}

// Example: BRR = 0x8B with OVER8=0 is 139 PCLK cycles, or 278 HCLK cycles with an APB divider of
// 2; BRR = 0x83 with OVER8=1 is 8 x 8 + 3 = 67 PCLK cycles. Callers must test for 0 before
// dividing by the result.
Cycle Usart::bit_cycles() const {
    const std::uint32_t mantissa = (brr_ >> 4) & 0xFFF, fraction = brr_ & 0xF;
    // OVER8=0: 16 x USARTDIV = BRR; OVER8=1: 8 x USARTDIV = 8 x mantissa + fraction[2:0].
    const Cycle pclk = (cr1_ & kOver8) ? 8 * mantissa + (fraction & 7) : brr_ & 0xFFFF;
    const Cycle minimum = (cr1_ & kOver8) ? 8 : 16;  // USARTDIV below 1 gives no rate
    return pclk < minimum ? 0
                          : pclk * (port_.apb2 ? clocks_.apb2_divider() : clocks_.apb1_divider());
}

// Timed by the sender's baud rate, not by BRR: at 16 MHz and 115200 baud, 160000000 / 115200 gives
// 1388 cycles. The minimum of 1 makes a frame always take time; expected_baud_ must not be 0.
Cycle Usart::line_frame_cycles() const {
    return std::max<Cycle>(1, kLineFrameBits * clocks_.hclk_hz() / expected_baud_);
}

Cycle Usart::frame_cycles(Cycle bit) const {
    // Counted in half bits: start, data (with parity), stop bits 1, 0.5, 2 or 1.5.
    static constexpr unsigned kStopHalves[] = {2, 1, 4, 3};
    const unsigned halves = 2 + ((cr1_ & kM) ? 18 : 16) + kStopHalves[(cr2_ >> 12) & 3];
    // Rounds up to a whole cycle. 8 data bits and 1 stop bit make 20 halves, so 139 cycles a bit
    // give 1390; with half a stop bit, 19 halves give 1320.5, returned as 1321.
    return (halves * bit + 1) / 2;
}

bool Usart::transmitter_on() const {
    return (cr1_ & kUe) && (cr1_ & kTe);
}

// With parity in an 8-bit frame, bit 7 of the data is replaced: 0x41 has two ones, so it goes out
// as 0x41 with even parity and as 0xC1 with odd. Otherwise the low eight bits pass unchanged.
std::uint8_t Usart::wire_byte(std::uint16_t data) const {
    if (!(cr1_ & kPce) || (cr1_ & kM)) return static_cast<std::uint8_t>(data);
    // 8-bit frame with parity: 7 data bits, the parity bit in bit 7.
    const std::uint8_t low = data & 0x7F;
    const bool odd = __builtin_popcount(low) & 1;
    const bool parity = (cr1_ & kPs) ? !odd : odd;
    return static_cast<std::uint8_t>(low | (parity ? 0x80 : 0));
}

// `bit` must not be 0. Each direction remembers the last rate it reported, so a steady wrong rate
// is reported once, not at each frame. At 16 MHz, 139 cycles a bit give 115107 baud, within
// tolerance of 115200; 1667 give 9598, reported as 92% off.
void Usart::check_baud(Cycle bit, const AccessContext *ctx, bool receive) {
    const std::uint64_t rate = clocks_.hclk_hz() / bit;
    std::optional<std::uint64_t> &reported = receive ? reported_rx_baud_ : reported_baud_;
    if (reported == rate) return;
    const double off = std::abs(static_cast<double>(rate) - expected_baud_) / expected_baud_;
    if (off <= kBaudTolerance) return;
    reported = rate;
    const AccessContext at = ctx ? *ctx : AccessContext{0, shift_start_};
    report_.report(Diagnostic::Kind::BaudMismatch, at, DR,
                   std::string(receive ? "receives" : "sends") + " at " + std::to_string(rate) +
                       " baud but the console " + (receive ? "sends at " : "expects ") +
                       std::to_string(expected_baud_) + " baud (" +
                       std::to_string(static_cast<int>(std::lround(off * 100))) + "% off)");
}

// Starts the idle frame if the caller has set shifting_idle_, else moves TDR into the shift
// register. With no valid rate nothing changes: TXE stays clear, which is how the BRR write finds
// the waiting byte.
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
        check_baud(bit, ctx, false);
        // Raised last, so that a DR write made by the DMA within the raise finds TXE set and the
        // shift register busy, and its byte waits in TDR.
        if (cr3_ & kDmat) tx_request_.raise(at);
    }
}

void Usart::advance(Cycle now) {
    // Events in cycle order; at one cycle the transmitter's first.
    for (;;) {
        const Cycle tx = shifting_ ? shift_end_ : kNever;
        // Each handler plans what follows from the event's own cycle, not from `now`, so one late
        // sync over several frames gives the same cycles as many prompt ones.
        const Cycle first = std::min({tx, rx_end_, idle_at_});
        if (first > now) break;
        if (tx == first) {
            finish_frame();
        } else if (rx_end_ == first) {
            finish_receiving();
        } else {
            detect_idle();
        }
    }
    refresh();
}

void Usart::refresh() {
    due_ = std::min({shifting_ ? shift_end_ : kNever, rx_end_, idle_at_});
    const bool level = line_level();
    if (level != line_) {
        line_ = level;
        if (on_line) on_line(level);
    }
    // Asked only after line_ is up to date, since next_interrupt() answers kNever while the line
    // is high.
    const Cycle interrupt = next_interrupt();
    if (due_ != told_due_ || interrupt != told_interrupt_) {
        // Stored before the call, so that a refresh() from within on_schedule does not announce
        // the same values again.
        told_due_ = due_;
        told_interrupt_ = interrupt;
        if (on_schedule) on_schedule();
    }
}

bool Usart::line_level() const {
    return ((cr1_ & kTxeie) && txe_) || ((cr1_ & kTcie) && tc_) ||
           ((cr1_ & kRxneie) && (rxne_ || ore_)) || ((cr1_ & kIdleie) && idle_);
}

// Gives the earliest cycle at which the line may rise, not a promise: with TCIE alone, a frame
// ending while TDR is full starts the next one and leaves TC as it was. refresh() then announces
// the later cycle.
Cycle Usart::next_interrupt() const {
    if (line_) return kNever;  // already high: nothing to raise
    Cycle at = kNever;
    if ((cr1_ & (kTxeie | kTcie)) && shifting_) at = shift_end_;
    if (cr1_ & kRxneie) at = std::min(at, rx_end_);
    if (cr1_ & kIdleie) at = std::min({at, rx_end_, idle_at_});  // idle_at_ follows rx_end_
    return at;
}

bool Usart::rx_interrupt() const {
    return (cr1_ & kRxneie) != 0;
}

bool Usart::receiving() const {
    return (cr1_ & kUe) && (cr1_ & kRe);
}

void Usart::receive(std::span<const std::uint8_t> bytes, Cycle now) {
    // Catches up before queueing, so that frames and idle times that ended by `now` are settled
    // before the new bytes can affect them.
    sync(now);
    rx_queue_.insert(rx_queue_.end(), bytes.begin(), bytes.end());
    start_receiving(now);
    refresh();
}

// Puts at most one frame on the line. Its byte stays at the front of the queue until
// finish_receiving() pops it, so a frame cut short by switching the receiver off loses nothing.
void Usart::start_receiving(Cycle now) {
    if (!receiving() || rx_end_ != kNever || rx_queue_.empty()) return;
    const Cycle start = std::max(now, rx_free_);
    // If the last frame ended at 10000 and a frame lasts 1388 cycles, a start at 11000 cancels the
    // idle frame due at 11388; a start at 11388 or later does not.
    if (start < idle_at_) idle_at_ = kNever;  // a start bit before a whole idle frame
    rx_end_ = start + line_frame_cycles();
    const Cycle bit = bit_cycles();
    if (bit != 0) check_baud(bit, nullptr, true);
}

// The queue cannot be empty here: rx_end_ is set only with a byte waiting, and reset() clears both
// together.
void Usart::finish_receiving() {
    const std::uint8_t byte = rx_queue_.front();
    rx_queue_.pop_front();
    const bool taken = !rxne_;
    if (taken) {
        rdr_ = byte;
        rxne_ = true;
        idle_armed_ = true;
    } else {
        ore_ = true;  // RDR keeps the unread byte; the new one is lost
    }
    rx_free_ = rx_end_;
    rx_end_ = kNever;
    // Assumes that nothing follows; if another byte is queued, start_receiving() begins it at
    // rx_free_ and cancels this idle frame.
    idle_at_ = rx_free_ + line_frame_cycles();
    start_receiving(rx_free_);
    // Last: the DMA reads DR within the raise, which syncs this model again; with rx_end_ not
    // yet moved on, that sync would finish the next frame at this one's cycle, overrunning it.
    if (taken && (cr3_ & kDmar)) rx_request_.raise(rx_free_);
}

// The arming flag keeps a quiet line from setting IDLE again after software has cleared it; only a
// byte taken into RDR re-arms it.
void Usart::detect_idle() {
    idle_at_ = kNever;
    if (idle_armed_) idle_ = true;
    idle_armed_ = false;
}

// ORE and IDLE go only if an earlier SR read saw one of them set; a DR read alone clears just
// RXNE. RDR keeps its value, so a second read returns the same byte.
std::uint32_t Usart::read_dr() {
    looked_for_input_ = true;
    if (sr_read_for_errors_) ore_ = idle_ = false;  // SR read, then DR read
    sr_read_for_errors_ = false;
    rxne_ = false;
    return rdr_;
}

void Usart::finish_frame() {
    shifting_ = false;
    if (!shifting_idle_) {
        if (sink_) sink_({wire_byte(shift_value_), shift_start_, shift_bit_});
    }
    // Cleared before the next start, because start_frame() would otherwise take the waiting data
    // byte for another idle frame.
    shifting_idle_ = false;
    if (!txe_ && transmitter_on()) {
        // Starting at shift_end_ leaves no gap between frames, however late the sync is. If TDR is
        // full but the transmitter is off, neither branch runs: the byte waits and TC is left
        // alone.
        start_frame(shift_end_, nullptr);
    } else if (txe_) {
        tc_ = true;
        sr_read_since_tc_ = false;
    }
}

std::uint32_t Usart::sr() const {
    return (tc_ ? kTc : 0) | (txe_ ? kTxe : 0) | (rxne_ ? kRxne : 0) | (idle_ ? kIdle : 0) |
           (ore_ ? kOre : 0);  // PE, FE and NF never set: the line is clean
}

std::uint32_t Usart::read(std::uint32_t offset, unsigned size, const AccessContext &ctx) {
    sync(ctx.cycle);
    // A byte of DR is one 8-bit frame's data, the usual way a DMA stream with PSIZE byte moves
    // it (the bridge puts the byte on every lane); the other registers want half-words or words.
    if (size == 1 && word_offset(offset) != DR)
        report_.guest_error(ctx, offset, "byte read; registers take half-words/words");
    const std::uint32_t value = lane_read(read_word(word_offset(offset), ctx), offset, size);
    // The read itself can clear RXNE, ORE or IDLE and so lower the interrupt line.
    refresh();
    return value;
}

std::uint32_t Usart::read_word(std::uint32_t offset, const AccessContext &ctx) {
    switch (offset) {
        case SR:
            // Reading SR has side effects: this line and the next arm the first halves of the
            // sequences that a DR write (for TC) or a DR read (for ORE and IDLE) completes.
            if (tc_) sr_read_since_tc_ = true;
            if (ore_ || idle_) sr_read_for_errors_ = true;
            // A loop that waits for TXE leaves at the first read showing it and then writes DR,
            // which forgets that read. A second such read with no write between means that the
            // firmware waits for something else.
            if (txe_ && sr_read_with_txe_) looked_for_input_ = true;
            sr_read_with_txe_ = txe_;
            return sr();
        case DR:
            return read_dr();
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
    if (size == 1 && word_offset(offset) != DR)  // as in read()
        report_.guest_error(ctx, offset, "byte write; registers take half-words/words");
    // A narrow write still acts on the whole register, with the value repeated over the lanes.
    write_word(word_offset(offset), apb_replicate(value, size), ctx);
    refresh();
}

void Usart::write_word(std::uint32_t offset, std::uint32_t value, const AccessContext &ctx) {
    value &= 0xFFFF;  // every register is 16 bits wide; the upper half is reserved
    switch (offset) {
        // Firmware clears one flag by writing 0 to it and 1 to the other: 0xFFDF clears RXNE and
        // keeps TC.
        case SR:
            // RXNE, TC, LBD and CTS clear on writing 0 (LBD and CTS never set here); the other
            // flags are read-only.
            if (!(value & kTc)) tc_ = false;
            if (!(value & kRxne)) rxne_ = false;
            break;
        case DR:
            write_dr(value, ctx);
            break;
        case BRR:
            if (shifting_ && value != brr_) {
                report_.guest_error(ctx, offset, "BRR changed during a transmission");
            }
            // A frame already under way keeps its timing, since start_frame() fixed its end and
            // bit length; the new rate applies from the next one.
            brr_ = value;
            if ((cr1_ & kOver8) && (brr_ & 0x8)) {
                report_.guest_error(ctx, offset, "BRR bit 3 must be 0 with OVER8=1");
            }
            // A byte written while BRR gave no rate is still in TDR with TXE clear; the first
            // valid rate starts its frame here.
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
            write_cr3(value, ctx);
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
    // Taken before cr1_ changes, because only the step from off to on sends the opening idle
    // frame.
    const bool was_on = transmitter_on();
    const std::uint32_t changed = cr1_ ^ value;
    if (shifting_ && (changed & (kM | kPce | kPs | kOver8))) {
        report_.guest_error(ctx, CR1, "frame format changed during a transmission");
    }
    cr1_ = value;
    if (value & (kRxneie | kIdleie)) looked_for_input_ = true;
    if (value & kSbk) report_.not_modelled(ctx, CR1, "break frames (SBK)");
    if (value & kRwu) report_.not_modelled(ctx, CR1, "receiver mute mode (RWU)");
    if (value & kPeie) report_.not_modelled(ctx, CR1, "the parity error interrupt (PEIE)");
    if (value & kM) report_.not_modelled(ctx, CR1, "9-bit frames on the console");
    if ((value & kRe) && (value & kPce))
        report_.not_modelled(ctx, CR1, "parity checking on receive (PCE, PS)");
    if ((value & kRe) && (cr2_ & (3u << 12)))
        report_.not_modelled(ctx, CR1, "stop bits other than 1 on receive (CR2 STOP)");
    if (!was_on && transmitter_on() && !shifting_) {
        // The transmitter opens with an idle frame; data waiting in TDR follows it.
        shifting_idle_ = true;
        start_frame(ctx.cycle, &ctx);
        // Without a valid rate no idle frame began; a mark left set would turn the next data byte
        // into an idle frame that never reaches the sink.
        if (!shifting_) shifting_idle_ = false;
    }
    // Bytes queued while the receiver was off start arriving now; if it is off, or a frame is
    // under way, this does nothing.
    start_receiving(ctx.cycle);
    if (!receiving() && rx_end_ != kNever) {
        rx_end_ = kNever;  // the frame under way is not taken; the line sends it again
        idle_at_ = kNever;
    }
}

void Usart::write_cr3(std::uint32_t value, const AccessContext &ctx) {
    if (value & ~kCr3Valid) report_.guest_error(ctx, CR3, "CR3 reserved bits set");
    // Only newly set bits count. A request is normally raised as its flag rises, so enabling DMA
    // with the flag already up must raise it here: after reset TXE is set, and setting DMAT asks
    // for the first byte at once.
    const std::uint32_t raised = value & ~cr3_;
    cr3_ = value & kCr3Valid;
    if ((raised & kDmar) && rxne_) rx_request_.raise(ctx.cycle);
    if ((raised & kDmat) && txe_) tx_request_.raise(ctx.cycle);
    for (const Cr3Mode &mode : kCr3Modes)
        if (cr3_ & mode.mask) report_.not_modelled(ctx, CR3, mode.words);
}

// With UE clear the value is dropped. With only TE clear it is reported but kept in TDR, and goes
// out after the idle frame once the transmitter comes on.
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
    sr_read_with_txe_ = false;
    tdr_ = static_cast<std::uint16_t>(value & ((cr1_ & kM) ? 0x1FF : 0xFF));
    txe_ = false;
    if (sr_read_since_tc_) tc_ = false;  // SR read then DR write clears TC
    sr_read_since_tc_ = false;
    // With the shift register free, the byte moves on within this same write and TXE is set again
    // before it returns.
    if (transmitter_on() && !shifting_) start_frame(ctx.cycle, &ctx);
}

}  // namespace corvale::sim
