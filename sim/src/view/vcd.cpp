#include "view/vcd.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <stdexcept>

#include <fmt/format.h>

namespace corvale::sim {

namespace {

constexpr std::uint64_t kPicosecondsPerSecond = 1'000'000'000'000ULL;

// Letters and digits, not the punctuation VCD also allows: '$' and '#' ids confuse some readers.
// The seven are a-g; any other pin its port's capital and its number in hex (PC13 is "CD").
std::string vcd_id(unsigned signal) {
    return std::string(1, static_cast<char>('a' + signal));
}
std::string pin_vcd_id(unsigned pin) {
    return {static_cast<char>('A' + pin / kPinsPerPort), "0123456789ABCDEF"[pin % kPinsPerPort]};
}

std::uint8_t bit(PinLevel level) {
    return level == PinLevel::High ? 1 : 0;
}

}  // namespace

const char *vcd_name(VcdSignal signal) {
    constexpr std::array<const char *, kVcdSignalCount> names{
        "PA0_CS_MPU", "PA1_CS_OLED", "PA5_SCK", "PA6_MISO", "PA7_MOSI", "PA10_DC", "PA2_TX"};
    return names[static_cast<std::size_t>(signal)];
}

VcdWriter::Levels VcdWriter::default_levels() {
    return {PinLevel::High, PinLevel::High, PinLevel::Low, PinLevel::High,
            PinLevel::Low,  PinLevel::Low,  PinLevel::High};
}

VcdWriter::VcdWriter(std::ostream &out, std::uint64_t hclk_hz, const Levels &initial)
    : out_(out), body_(std::tmpfile(), &std::fclose), first_hz_(hclk_hz) {
    if (!body_) throw std::runtime_error("no temporary file for the VCD's changes");
    signal_of_pin_.fill(-1);
    for (std::size_t i = 0; i < kVcdSignalCount; ++i) {
        const auto signal = static_cast<VcdSignal>(i);
        ids_.push_back(vcd_id(static_cast<unsigned>(i)));
        names_.emplace_back(vcd_name(signal));
        current_.push_back(bit(initial[i]));
        signal_of_pin_[vcd_pin(signal)] = static_cast<std::int16_t>(i);
    }
    initial_ = current_;
    stamped_ = true;  // the header's #0
    last_stamp_ = 0;
    sck_idle_ = current_[static_cast<std::size_t>(VcdSignal::Sck)];
    clocks_.push_back({0, hclk_hz, 0});
}

std::uint64_t VcdWriter::timescale_ps() const {
    if (unit_ps_ != 0) return unit_ps_;
    // Nothing changed after 0: one cycle of the first clock, when it is a whole number of ps.
    const bool whole = first_hz_ != 0 && kPicosecondsPerSecond % first_hz_ == 0;
    return whole ? kPicosecondsPerSecond / first_hz_ : 1;
}

void VcdWriter::header(std::uint64_t unit_ps) {
    out_ << "$version corvale-sim $end\n";
    out_ << fmt::format(
        "$comment the pins of the virtual STM32F411 board; one sample is {} ps ({} Hz)", unit_ps,
        kPicosecondsPerSecond / unit_ps);
    if (first_hz_ != 0 && kPicosecondsPerSecond % first_hz_ == 0) {
        out_ << fmt::format("; one processor cycle at {} Hz is {} ps", first_hz_,
                            kPicosecondsPerSecond / first_hz_);
    }
    out_ << " $end\n";
    out_ << fmt::format("$timescale {} ps $end\n", unit_ps);
    out_ << "$scope module corvale $end\n";
    for (std::size_t i = 0; i < ids_.size(); ++i)
        out_ << fmt::format("$var wire 1 {} {} $end\n", ids_[i], names_[i]);
    out_ << "$upscope $end\n$enddefinitions $end\n";
    out_ << "#0\n$dumpvars\n";
    for (std::size_t i = 0; i < ids_.size(); ++i)
        out_ << static_cast<char>('0' + initial_[i]) << ids_[i] << '\n';
    out_ << "$end\n";
}

void VcdWriter::stamp(std::uint64_t ps) {
    unit_ps_ = std::gcd(unit_ps_, ps);
    line_ += '#';
    line_ += std::to_string(ps);
    line_ += '\n';
    stamped_ = true;
    last_stamp_ = ps;
}

// The changes, their stamps divided by the unit.
void VcdWriter::copy_body(std::uint64_t unit_ps) {
    std::FILE *body = body_.get();
    std::rewind(body);
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, body) != nullptr) {
        if (buffer[0] == '#') {
            out_ << '#' << std::strtoull(buffer + 1, nullptr, 10) / unit_ps << '\n';
        } else {
            out_ << buffer;
        }
    }
    if (std::ferror(body)) out_.setstate(std::ios::badbit);
}

std::uint64_t VcdWriter::picoseconds(std::uint64_t tick) const {
    auto segment =
        std::upper_bound(clocks_.begin(), clocks_.end(), tick,
                         [](std::uint64_t t, const ClockSegment &s) { return t < s.first_tick; });
    const ClockSegment &s = *(segment - 1);
    // Ticks are half cycles: ps = ticks * 1e12 / (2 * hz), exact in 128 bits.
    unsigned __int128 delta = tick - s.first_tick;
    return s.ps_at_first + static_cast<std::uint64_t>(delta * kPicosecondsPerSecond / (2 * s.hz));
}

void VcdWriter::push(std::uint64_t tick, std::uint16_t signal, unsigned value) {
    // A report older than what is already written cannot go back in time; it takes the earliest
    // time still open so the file stays ordered.
    pending_.push_back({std::max(tick, written_tick_), signal, static_cast<std::uint8_t>(value)});
}

std::uint16_t VcdWriter::add_channel(unsigned pin, std::string name, unsigned initial) {
    const auto signal = static_cast<std::uint16_t>(ids_.size());
    signal_of_pin_[pin] = static_cast<std::int16_t>(signal);
    ids_.push_back(pin_vcd_id(pin));
    names_.push_back(std::move(name));
    initial_.push_back(static_cast<std::uint8_t>(initial));
    current_.push_back(initial_.back());
    return signal;
}

void VcdWriter::pin(unsigned pin, PinLevel level, Cycle cycle) {
    if (!pin_exists(pin)) return;
    // A change: the other level until then.
    if (signal_of_pin_[pin] < 0) add_channel(pin, pin_name(pin), bit(level) ^ 1u);
    push(2 * cycle, static_cast<std::uint16_t>(signal_of_pin_[pin]), bit(level));
    latest_seen_ = std::max(latest_seen_, cycle);
}

void VcdWriter::spi_frame(std::uint16_t mosi, std::uint16_t miso, const SpiFrameFormat &format,
                          Cycle start, Cycle end) {
    const unsigned bits = format.sixteen_bit ? 16 : 8;
    const std::uint64_t half = std::max<Cycle>(format.bit_cycles, 1);  // ticks per half bit
    const unsigned idle = format.cpol ? 1 : 0;
    const std::uint64_t t0 = 2 * start;
    if (idle != sck_idle_) {
        // The clock polarity changed: the master reconfigured between frames, so the idle level
        // moves right after the previous frame. Moving it later could draw a spurious edge inside
        // a chip-select bracket that a decoder would take for a bit.
        push(std::min(last_frame_end_tick_ + 1, t0 > 0 ? t0 - 1 : 0), VcdSignal::Sck, idle);
        sck_idle_ = idle;
    }
    for (unsigned i = 0; i < bits; ++i) {
        const unsigned index = format.lsb_first ? i : bits - 1 - i;
        const std::uint64_t t = t0 + 2 * half * i;
        const std::uint64_t leading = format.cpha ? t : t + half;
        const std::uint64_t trailing = leading + half;
        // CPHA=0: data is set half a bit before the sampling leading edge; CPHA=1: it is shifted
        // out on the leading edge and sampled on the trailing one.
        push(leading, VcdSignal::Sck, idle ^ 1u);
        push(t, VcdSignal::Mosi, (mosi >> index) & 1u);
        push(t, VcdSignal::Miso, (miso >> index) & 1u);
        push(trailing, VcdSignal::Sck, idle);
    }
    last_frame_end_tick_ = std::max(last_frame_end_tick_, t0 + 2 * half * bits);
    latest_seen_ = std::max(latest_seen_, end);
}

void VcdWriter::serial_byte(const SerialByte &byte) {
    const std::uint64_t t0 = 2 * byte.start;
    const std::uint64_t step = 2 * byte.bit_cycles;
    push(t0, VcdSignal::Tx, 0);
    for (unsigned i = 0; i < 8; ++i)
        push(t0 + step * (i + 1), VcdSignal::Tx, (byte.value >> i) & 1u);
    push(t0 + step * 9, VcdSignal::Tx, 1);
    latest_seen_ = std::max(latest_seen_, byte.start);
}

void VcdWriter::add_i2c_channels(unsigned scl_pin, unsigned sda_pin) {
    scl_ = add_channel(scl_pin, pin_name(scl_pin) + "_SCL", 1);
    sda_ = add_channel(sda_pin, pin_name(sda_pin) + "_SDA", 1);
}

void VcdWriter::i2c_byte(std::uint8_t byte, bool ack, Cycle start, Cycle end) {
    const std::uint64_t t0 = 2 * start;
    const std::uint64_t period = 2 * (end - start) / 9;  // ticks
    for (unsigned i = 0; i < 9; ++i) {
        const std::uint64_t t = t0 + period * i;
        const unsigned level = i < 8 ? (byte >> (7 - i)) & 1u : (ack ? 0u : 1u);
        push(t, scl_, 0);
        push(t + period / 4, sda_, level);
        push(t + period / 2, scl_, 1);
    }
    push(2 * end, scl_, 0);
    latest_seen_ = std::max(latest_seen_, end);
}

void VcdWriter::i2c_condition(bool is_start, Cycle begin, Cycle end) {
    const std::uint64_t b = 2 * begin, e = 2 * end, span = e - b;
    if (is_start) {  // from idle or, repeated, from SCL low: SDA falls while SCL is high
        push(b, sda_, 1);
        push(b + span / 4, scl_, 1);
        push(b + span / 2, sda_, 0);
        push(e, scl_, 0);
    } else {  // SDA rises while SCL is high
        push(b + span / 4, sda_, 0);
        push(b + span / 2, scl_, 1);
        push(e, sda_, 1);
    }
    latest_seen_ = std::max(latest_seen_, end);
}

void VcdWriter::clock_changed(Cycle at, std::uint64_t hz) {
    if (hz == 0 || hz == clocks_.back().hz) return;
    const std::uint64_t tick = std::max(2 * at, clocks_.back().first_tick);
    const std::uint64_t ps = picoseconds(tick);
    if (tick == clocks_.back().first_tick) {
        clocks_.back().hz = hz;
    } else {
        clocks_.push_back({tick, hz, ps});
    }
}

void VcdWriter::advance(Cycle now) {
    latest_seen_ = std::max(latest_seen_, now);
    if (latest_seen_ > kLateReportWindow) flush_before(2 * (latest_seen_ - kLateReportWindow));
}

void VcdWriter::finish(Cycle end) {
    flush_before(UINT64_MAX);
    const std::uint64_t ps = picoseconds(std::max(2 * end, written_tick_));
    if (!stamped_ || ps > last_stamp_) stamp(ps);
    write_line();
    if (std::fflush(body_.get()) != 0) out_.setstate(std::ios::badbit);
    const std::uint64_t unit = timescale_ps();
    header(unit);
    copy_body(unit);
    out_.flush();
}

void VcdWriter::write_line() {
    if (!line_.empty() && std::fwrite(line_.data(), 1, line_.size(), body_.get()) != line_.size()) {
        out_.setstate(std::ios::badbit);
    }
    line_.clear();
}

void VcdWriter::flush_before(std::uint64_t limit) {
    if (pending_.empty()) return;
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const Event &a, const Event &b) { return a.tick < b.tick; });
    auto done = std::lower_bound(pending_.begin(), pending_.end(), limit,
                                 [](const Event &e, std::uint64_t t) { return e.tick < t; });
    for (auto it = pending_.begin(); it != done;) {
        // All events of one instant: the last one per signal is the level from then on.
        const std::uint64_t tick = it->tick;
        auto stop = it;
        std::vector<int> &final = final_;
        final.assign(ids_.size(), -1);
        for (; stop != done && stop->tick == tick; ++stop) final[stop->signal] = stop->value;
        bool stamp_written = false;
        for (std::size_t i = 0; i < final.size(); ++i) {
            if (final[i] < 0 || final[i] == current_[i]) continue;
            if (!stamp_written) {
                const std::uint64_t ps = picoseconds(tick);
                if (!stamped_ || ps != last_stamp_) stamp(ps);
                stamp_written = true;
            }
            current_[i] = static_cast<std::uint8_t>(final[i]);
            line_ += static_cast<char>('0' + current_[i]);
            line_ += ids_[i];
            line_ += '\n';
        }
        written_tick_ = tick;
        it = stop;
    }
    pending_.erase(pending_.begin(), done);
    write_line();
}

}  // namespace corvale::sim
