/*
 * Models an I2C master as a state machine that advances one bus event at a time. begin() enters a
 * timed phase and sets due_, the cycle of its end. complete() then performs the event on wire_,
 * sets the flags and either begins the next phase or parks until software acts. Register accesses
 * supply what a parked phase waits for: a byte in DR, an SR1 then SR2 read, or START and STOP in
 * CR1. update_lines() turns the flags into the two interrupt lines, so it has to run after flag
 * changes.
 */
#include "periph/i2c.h"

#include <fmt/format.h>

#include "chip/stm32f411.h"
#include "periph/bus_lanes.h"

namespace corvale::sim {

namespace {
// CR1 (RM0383 18.6.1)
constexpr std::uint32_t kPe = 1u << 0, kSmbus = 1u << 1, kEnArp = 1u << 4, kEnPec = 1u << 5,
                        kEnGc = 1u << 6, kNoStretch = 1u << 7, kStart = 1u << 8, kStop = 1u << 9,
                        kAck = 1u << 10, kPos = 1u << 11, kPec = 1u << 12, kSwrst = 1u << 15;
constexpr std::uint32_t kCr1Valid = 0xBFFB;
// CR2 (18.6.2)
constexpr std::uint32_t kFreqMask = 0x3F, kIterren = 1u << 8, kItevten = 1u << 9,
                        kItbufen = 1u << 10, kDmaen = 1u << 11, kLast = 1u << 12,
                        kCr2Valid = 0x1F3F;
// SR1 (18.6.6); the error flags are rc_w0
constexpr std::uint32_t kSb = 1u << 0, kAddr = 1u << 1, kBtf = 1u << 2, kRxne = 1u << 6,
                        kTxe = 1u << 7, kBerr = 1u << 8, kArlo = 1u << 9, kAf = 1u << 10,
                        kOvr = 1u << 11;
// SR2 (18.6.7)
constexpr std::uint32_t kMsl = 1u << 0, kBusy = 1u << 1, kTra = 1u << 2;
// CCR (18.6.8)
constexpr std::uint32_t kCcrMask = 0xFFF, kDuty = 1u << 14, kFs = 1u << 15;
constexpr std::uint32_t kAddMode = 1u << 15, kEndual = 1u << 0;

constexpr unsigned kBitsPerByte = 9;  // eight data bits and the acknowledge
}  // namespace

std::unique_ptr<Peripheral> make_i2c(const chip::Wiring &wiring) {
    const unsigned index = (wiring.row->base - I2c::kI2c1Base) / I2c::kStride + 1;
    auto model =
        std::make_unique<I2c>(index, wiring.sink, *wiring.clocks, wiring.line, *wiring.i2c_bus);
    // The callback is stored in the model it points to, so the bare pointer is enough. joined
    // registers the model as timed once, at its first scheduled phase; one that never starts a
    // transfer is not added.
    model->on_schedule = [timed = wiring.timed, recheck = wiring.recheck, m = model.get(),
                          joined = false]() mutable {
        if (!joined) timed(*m, true);
        joined = true;
        recheck();  // its next interrupt may come before the one looked for
    };
    return model;
}

I2c::I2c(unsigned index, DiagnosticSink diag, const ClockTree &clocks, Line line, I2cBus &bus)
    : index_(index),
      name_{'I', '2', 'C', static_cast<char>('0' + index), 0},
      base_(kI2c1Base + (index - 1) * kStride),
      report_(std::move(diag), name_, base_),
      clocks_(clocks),
      line_(std::move(line)),
      bus_(bus) {
    tx_request_.level = [this] { return txe_ && (cr2_ & kDmaen); };
    rx_request_.level = [this] { return rxne_ && (cr2_ & kDmaen); };
    reset();
}

void I2c::reset() {
    // Has to come first: it needs msl_ and phase_start_ before they are cleared. Start and end are
    // the same cycle, so this STOP takes no time.
    if (msl_) wire_->stop(phase_start_, phase_start_);  // the lines are released
    cr1_ = cr2_ = oar1_ = oar2_ = ccr_ = fltr_ = 0;
    trise_ = 2;
    dr_ = shift_ = 0;
    sb_ = addr_ = btf_ = txe_ = rxne_ = af_ = berr_ = arlo_ = ovr_ = false;
    msl_ = busy_ = tra_ = sr1_read_ = nacked_ = ack_at_start_ = held_ = false;
    phase_ = Phase::Idle;
    phase_start_ = 0;
    due_ = kNever;
    update_lines();
}

// One SCL clock in cycles. Standard mode counts CCR twice, fast mode three times, or 25 times with
// DUTY (16 low and 9 high). CCR 210 in standard mode with an APB1 divider of 2 gives 420 * 2 =
// 840. A CCR of 0 counts as one PCLK1 period, so that the phase still takes time.
Cycle I2c::scl_period() const {
    const std::uint32_t ccr = ccr_ & kCcrMask;
    std::uint32_t pclk = 2 * ccr;  // standard mode: Thigh = Tlow = CCR
    if (ccr_ & kFs) pclk = (ccr_ & kDuty) ? 25 * ccr : 3 * ccr;
    return Cycle{pclk == 0 ? 1u : pclk} * clocks_.apb1_divider();
}

std::uint32_t I2c::sr1() const {
    return (sb_ ? kSb : 0) | (addr_ ? kAddr : 0) | (btf_ ? kBtf : 0) | (rxne_ ? kRxne : 0) |
           (txe_ ? kTxe : 0) | (berr_ ? kBerr : 0) | (arlo_ ? kArlo : 0) | (af_ ? kAf : 0) |
           (ovr_ ? kOvr : 0);
}

std::uint32_t I2c::sr2() const {
    return (msl_ ? kMsl : 0) | (busy_ ? kBusy : 0) | (tra_ ? kTra : 0);
}

std::uint32_t I2c::read(std::uint32_t offset, unsigned size, const AccessContext &ctx) {
    sync(ctx.cycle);
    if (size == 1 && word_offset(offset) != DR)
        report_.guest_error(ctx, offset, "byte read; registers take half-words/words");
    const std::uint32_t value = lane_read(read_word(word_offset(offset), ctx), offset, size);
    update_lines();
    return value;
}

std::uint32_t I2c::read_word(std::uint32_t offset, const AccessContext &ctx) {
    switch (offset) {
        case CR1:
            return cr1_;
        case CR2:
            return cr2_;
        case OAR1:
            return oar1_;
        case OAR2:
            return oar2_;
        case DR:
            return read_dr(ctx.cycle);
        case SR1:
            // Remembers that software has seen SB, ADDR or BTF, the first half of the sequence
            // that clears them. A read while none is set stores false, so it can't count for a
            // flag raised later.
            sr1_read_ = sb_ || addr_ || btf_;
            return sr1();
        case SR2: {
            const std::uint32_t value = sr2();
            if (addr_ && sr1_read_) clear_addr(ctx.cycle);
            return value;
        }
        case CCR:
            return ccr_;
        case TRISE:
            return trise_;
        case FLTR:
            return fltr_;
        default:
            report_.no_register(ctx, offset, false);
            return 0;
    }
}

// Up to two received bytes can wait: one in dr_ and, when held_ is set, the next in shift_.
// Without a held byte the read just clears RxNE.
std::uint32_t I2c::read_dr(Cycle now) {
    if (btf_ && sr1_read_ && !tra_) btf_ = false;
    const std::uint8_t value = dr_;
    if (!held_) {
        rxne_ = false;
        return value;
    }
    // The waiting byte moves up (RxNE stays set) and the bus runs again.
    dr_ = shift_;
    held_ = btf_ = false;
    raise_rx(now);
    // When a STOP or START has already begun, phase_ is no longer RxHold and is left alone.
    // Otherwise a byte that was not acknowledged ends reception, and an acknowledged one is
    // followed by the next.
    if (phase_ == Phase::RxHold && !condition_asked(now)) {
        if (nacked_) {
            phase_ = Phase::NackHold;
        } else {
            receive_next(now);
        }
    }
    return value;
}

void I2c::write(std::uint32_t offset, unsigned size, std::uint32_t value,
                const AccessContext &ctx) {
    sync(ctx.cycle);
    if (size == 1 && word_offset(offset) != DR)
        report_.guest_error(ctx, offset, "byte write; registers take half-words/words");
    write_word(word_offset(offset), apb_replicate(value, size), ctx);
    update_lines();
}

void I2c::write_word(std::uint32_t offset, std::uint32_t value, const AccessContext &ctx) {
    if ((cr1_ & kSwrst) && offset != CR1) return;  // held in reset
    switch (offset) {
        case CR1:
            write_cr1(value & kCr1Valid, ctx);
            break;
        case CR2:
            write_cr2(value, ctx);
            break;
        case OAR1:
            oar1_ = value & 0xC3FF;
            if (oar1_ & kAddMode) report_.not_modelled(ctx, OAR1, "10-bit own address (ADDMODE)");
            if (oar1_ & 0x3FF)
                report_.report(Diagnostic::Kind::Info, ctx, OAR1,
                               "own address stored; slave mode is not modelled, and with no "
                               "other master on the board nothing can address the chip");
            break;
        case OAR2:
            oar2_ = value & 0xFF;
            if (oar2_ & kEndual) report_.not_modelled(ctx, OAR2, "dual addressing (ENDUAL)");
            break;
        case DR:
            write_dr(value & 0xFF, ctx);
            break;
        case SR1:  // the error flags clear on 0, the rest are read-only
            // Writing 0xFBFF, for example, clears AF alone.
            if (!(value & kBerr)) berr_ = false;
            if (!(value & kArlo)) arlo_ = false;
            if (!(value & kAf)) af_ = false;
            if (!(value & kOvr)) ovr_ = false;
            break;
        case SR2:
            break;  // read-only
        case CCR:
            if (cr1_ & kPe) report_.guest_error(ctx, CCR, "CCR written while PE is set");
            ccr_ = value & (kCcrMask | kDuty | kFs);
            break;
        case TRISE:
            if (cr1_ & kPe) report_.guest_error(ctx, TRISE, "TRISE written while PE is set");
            trise_ = value & 0x3F;
            break;
        case FLTR:
            fltr_ = value & 0x1F;
            break;
        default:
            report_.no_register(ctx, offset, true);
            break;
    }
}

void I2c::write_cr1(std::uint32_t value, const AccessContext &ctx) {
    if (value & kSwrst) {
        reset();
        cr1_ = kSwrst;
        return;
    }
    if (value & (kSmbus | kEnArp)) report_.not_modelled(ctx, CR1, "SMBus mode");
    if (value & (kEnPec | kPec)) report_.not_modelled(ctx, CR1, "packet error checking (PEC)");
    if (value & kEnGc) report_.not_modelled(ctx, CR1, "general call (ENGC): slave mode");
    if (value & kNoStretch) report_.not_modelled(ctx, CR1, "NOSTRETCH: slave mode");
    if ((value & kStart) && !(value & kPe)) {
        report_.guest_error(ctx, CR1, "START set with PE clear: no START is generated");
        value &= ~kStart;
    }
    const bool was_on = (cr1_ & kPe) != 0;
    cr1_ = value;
    if (was_on && !(cr1_ & kPe)) {
        // The peripheral switched off: flags and the bus go back to idle.
        if (phase_ != Phase::Idle)
            report_.guest_error(ctx, CR1, "PE cleared during a transfer: the lines are released");
        // reset() ends any transfer and clears the configuration too, so that is saved around it.
        // START, STOP, ACK, POS and PEC are not restored.
        const std::uint32_t keep = cr1_ & ~(kStart | kStop | kAck | kPos | kPec);
        const std::uint32_t cr2 = cr2_, oar1 = oar1_, oar2 = oar2_, ccr = ccr_, trise = trise_;
        const std::uint32_t fltr = fltr_;
        reset();
        cr1_ = keep;
        cr2_ = cr2, oar1_ = oar1, oar2_ = oar2, ccr_ = ccr, trise_ = trise, fltr_ = fltr;
        return;
    }
    if (!(cr1_ & kPe)) return;
    // START takes effect at once in the idle state, and START or STOP in a parked phase. During a
    // timed phase the bits just stay in cr1_ until a later condition_asked() picks them up.
    if ((cr1_ & kStart) && phase_ == Phase::Idle) {
        check_timing(ctx);
        begin(Phase::Starting, ctx.cycle, scl_period());
    } else if (phase_ == Phase::TxHold || phase_ == Phase::RxHold || phase_ == Phase::NackHold ||
               phase_ == Phase::WaitAddress) {
        if (cr1_ & (kStart | kStop)) condition_asked(ctx.cycle);
    }
}

void I2c::write_cr2(std::uint32_t value, const AccessContext &ctx) {
    // A flag already set when DMAEN turns on needs its request here, as raise_tx() and raise_rx()
    // did nothing while DMAEN was clear.
    const std::uint32_t raised = value & ~cr2_;
    cr2_ = value & kCr2Valid;
    if (raised & kDmaen) {
        if (rxne_) rx_request_.raise(ctx.cycle);
        if (txe_) tx_request_.raise(ctx.cycle);
    }
}

void I2c::raise_tx(Cycle at) {
    if (cr2_ & kDmaen) tx_request_.raise(at);
}

void I2c::raise_rx(Cycle at) {
    if (cr2_ & kDmaen) rx_request_.raise(at);
}

// Findings are only reported; the transfer runs with the programmed CCR whatever FREQ and TRISE
// say.
void I2c::check_timing(const AccessContext &ctx) {
    const unsigned freq = cr2_ & kFreqMask;
    const std::uint64_t pclk1 = clocks_.hclk_hz() / clocks_.apb1_divider();
    if (freq < 2 || freq > 50) {
        report_.guest_error(ctx, CR2, fmt::format("FREQ {} outside 2-50 MHz", freq));
    } else if (std::uint64_t{freq} * 1'000'000 != pclk1) {
        report_.guest_error(ctx, CR2,
                            fmt::format("FREQ {} MHz but PCLK1 runs at {} Hz: on the chip the "
                                        "bus timing would be off",
                                        freq, pclk1));
    }
    const bool fast = (ccr_ & kFs) != 0;
    const std::uint32_t ccr = ccr_ & kCcrMask;
    if (ccr < (fast ? 1u : 4u))
        report_.guest_error(
            ctx, CCR,
            fmt::format("CCR {} below the {} mode minimum", ccr, fast ? "fast" : "standard"));
    // The longest rise time the mode allows (1000 ns standard, 300 ns fast) in PCLK1 periods, + 1.
    const unsigned trise = (fast ? freq * 300 / 1000 : freq) + 1;
    // FREQ 42 gives 43 in standard mode and 42 * 300 / 1000 + 1 = 13 in fast mode, the division
    // rounding down.
    if ((trise_ & 0x3F) != trise)
        report_.guest_error(ctx, TRISE,
                            fmt::format("TRISE {} where the {} mode's rise time gives {}", trise_,
                                        fast ? "fast" : "standard", trise));
}

void I2c::write_dr(std::uint32_t value, const AccessContext &ctx) {
    if (!(cr1_ & kPe)) {
        report_.guest_error(ctx, DR, "DR written while PE is clear");
        return;
    }
    const auto byte = static_cast<std::uint8_t>(value);
    switch (phase_) {
        case Phase::WaitAddress:
            if (!sr1_read_) {
                report_.guest_error(ctx, DR,
                                    "DR written with SB set but SR1 not read first: SB stays set "
                                    "and the address waits");
                dr_ = byte;
                return;
            }
            sb_ = sr1_read_ = false;
            shift_ = byte;
            // A read address forgets the NACK that ended an earlier reception.
            if (byte & 1) nacked_ = false;
            begin(Phase::Address, ctx.cycle, kBitsPerByte * scl_period());
            return;
        case Phase::TxHold:
            if (btf_ && sr1_read_) btf_ = false;
            // The byte skips dr_, so TxE stays set and software can write the following byte right
            // away.
            shift_ = byte;
            btf_ = false;
            begin(Phase::Transmit, ctx.cycle, kBitsPerByte * scl_period());
            raise_tx(ctx.cycle);  // the shift register took it: DR is empty again
            return;
        case Phase::Transmit:
            if (!txe_)
                report_.guest_error(ctx, DR, "DR written while TxE=0: the waiting byte is lost");
            dr_ = byte;
            txe_ = false;
            return;
        default:
            dr_ = byte;  // no transfer takes it: it stays in DR
            return;
    }
}

// The SR1 and SR2 reads release the bus after the address. A transmitter then waits in TxHold for
// its first byte, unless a STOP or START is already requested. A receiver starts its first byte at
// once and takes up such a request when that byte ends.
void I2c::clear_addr(Cycle now) {
    addr_ = sr1_read_ = false;
    phase_ = Phase::Idle;
    if (tra_) {
        txe_ = true;
        if (!condition_asked(now)) {
            phase_ = Phase::TxHold;
            raise_tx(now);
        }
    } else {
        receive_next(now);
    }
}

void I2c::receive_next(Cycle at) {
    // Latched for POS, where byte_received() uses ACK as it stood when the byte began.
    ack_at_start_ = (cr1_ & kAck) != 0;
    begin(Phase::Receive, at, kBitsPerByte * scl_period());
}

void I2c::begin(Phase phase, Cycle at, Cycle length) {
    phase_ = phase;
    phase_start_ = at;
    due_ = at + length;
    // Has to come after due_ is set, since the callback makes the scheduler look again for the
    // next event.
    if (on_schedule) on_schedule();
}

void I2c::complete(Cycle at) {
    const Phase phase = phase_;
    const Cycle start = phase_start_;
    // Cleared before the switch, since the handlers may call begin() and set a new due_.
    due_ = kNever;
    phase_start_ = at;
    switch (phase) {
        case Phase::Starting:
            // The wire is chosen anew at each START, a repeated one included, and unrouted_ stands
            // in when lines_reach_bus says no. A problem text is reported in either case.
            wire_ = &bus_;
            if (lines_reach_bus) {
                std::string problem;
                if (!lines_reach_bus(problem)) wire_ = &unrouted_;
                if (!problem.empty()) report_.guest_error({0, start}, CR1, problem);
            }
            wire_->start(start, at);
            sb_ = msl_ = busy_ = true;
            tra_ = txe_ = btf_ = false;
            cr1_ &= ~kStart;
            phase_ = Phase::WaitAddress;
            break;
        case Phase::Address:
            if (wire_->address(shift_, start, at)) {
                addr_ = true;
                // Bit 0 of the address byte is the direction: 0xA0 sends, so TRA is set; 0xA1
                // receives.
                tra_ = (shift_ & 1) == 0;
                // WaitAddr waits for software to clear ADDR; WaitAddress, entered after START,
                // waits for the address byte in DR.
                phase_ = Phase::WaitAddr;
            } else {
                af_ = true;
                phase_ = Phase::NackHold;
                condition_asked(at);
            }
            break;
        case Phase::Transmit:
            byte_sent(start, at);
            break;
        case Phase::Receive:
            byte_received(start, at);
            break;
        case Phase::Stopping:
            stopped(start, at);
            break;
        default:
            break;
    }
    update_lines();
}

void I2c::byte_sent(Cycle start, Cycle at) {
    if (!wire_->write(shift_, start, at)) {
        af_ = true;
        phase_ = Phase::NackHold;
        condition_asked(at);
        return;
    }
    if (condition_asked(at)) return;
    // With a waiting byte the next transfer starts in the same cycle and TxE rises again. With
    // none, both registers are empty: BTF goes up and the bus holds until DR is written or a STOP
    // or START is asked for.
    if (!txe_) {
        shift_ = dr_;
        txe_ = true;
        begin(Phase::Transmit, at, kBitsPerByte * scl_period());
        raise_tx(at);
    } else {
        btf_ = true;
        phase_ = Phase::TxHold;
    }
}

void I2c::byte_received(Cycle start, Cycle at) {
    // Without POS, ACK is read at the end of the byte it applies to. With POS the value latched at
    // its start counts, so clearing ACK during the first of two bytes still acknowledges that one
    // and refuses the second.
    bool ack = (cr1_ & kPos) ? ack_at_start_ : (cr1_ & kAck) != 0;
    // LAST: the byte after the stream's last but one item is the transfer's last.
    if ((cr2_ & (kDmaen | kLast)) == (kDmaen | kLast) && rx_request_.last_item()) ack = false;
    const std::uint8_t byte = wire_->read(ack, start, at);
    nacked_ = !ack;
    if (rxne_) {
        shift_ = byte;  // DR still full: the byte waits, SCL stretched
        held_ = btf_ = true;
        phase_ = Phase::RxHold;
        condition_asked(at);  // a STOP or START still comes; the byte moves up when DR is read
        return;
    }
    dr_ = byte;
    rxne_ = true;
    phase_ = Phase::Idle;
    raise_rx(at);
    // Without a pending STOP or START, the next byte begins before DR is read, which is how it can
    // find RxNE still set. After a NACK no further byte is clocked in, and the master waits for
    // STOP or START.
    if (condition_asked(at)) return;
    if (nacked_) {
        phase_ = Phase::NackHold;
    } else {
        receive_next(at);
    }
}

// Returns true when it has begun a phase, and the caller must then leave phase_ alone. With both
// bits set STOP goes first; START stays in cr1_ and stopped() begins it.
bool I2c::condition_asked(Cycle at) {
    if (cr1_ & kStop) {
        begin(Phase::Stopping, at, scl_period());
        return true;
    }
    if (cr1_ & kStart) {
        begin(Phase::Starting, at, scl_period());
        return true;
    }
    return false;
}

void I2c::stopped(Cycle start, Cycle at) {
    wire_->stop(start, at);
    cr1_ &= ~kStop;
    // rxne_ and af_ are left as they are, so the last byte and a NACK can still be read after the
    // STOP.
    msl_ = busy_ = tra_ = txe_ = btf_ = false;
    phase_ = Phase::Idle;
    if (cr1_ & kStart) begin(Phase::Starting, at, scl_period());
}

bool I2c::interrupts_enabled() const {
    return (cr2_ & (kItevten | kIterren)) != 0;
}

// TxE and RxNE interrupt only with both ITBUFEN and ITEVTEN set. line_ is called on changes alone,
// with 0 for events and 1 for errors, so repeated calls do no harm.
void I2c::update_lines() {
    const bool buffer = (cr2_ & kItbufen) && (txe_ || rxne_);
    const bool ev = (cr2_ & kItevten) && (sb_ || addr_ || btf_ || buffer);
    const bool er = (cr2_ & kIterren) && (af_ || berr_ || arlo_ || ovr_);
    if (ev != ev_line_) line_(0, ev_line_ = ev);
    if (er != er_line_) line_(1, er_line_ = er);
}

}  // namespace corvale::sim
