/*
 * Collects what a simulation produces in files and on stdout, from opening the destinations to
 * moving the finished files into place. The constructor opens what the options ask for, attach()
 * hangs callbacks on the board, and from then on the emulation itself pushes serial bytes, bus
 * transactions and frames in. Between slices advance() moves the VCD forward and turns a
 * remembered failure into an exception. finish() comes last, and only its commits make the results
 * appear under the names the user gave. The options and the board are held by reference and
 * pointer, so both must outlive the hooks.
 */
#include "cli/outputs.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

#include <fmt/format.h>

#include "cli/exit_codes.h"
#include "devices/i2c_bus.h"
#include "devices/spi_bus.h"
#include "periph/i2c.h"
#include "devices/ssd1306.h"
#include "view/vcd_board.h"

namespace corvale::sim::cli {

namespace {

// The stream writes to the hidden file that `out` has just created, while errors name the path the
// user typed.
void open_or_throw(std::optional<OutputFile> &out, std::ofstream &file, const std::string &path) {
    out.emplace(path);
    file.open(out->write_path(), std::ios::binary | std::ios::trunc);
    if (!file) {
        throw CliError(kExitOutputError,
                       fmt::format("cannot write {}: {}", path, std::strerror(errno)));
    }
}

// Decimal megabytes with one digit: 12,400,000 bytes give "12.4 MB".
std::string megabytes(std::uintmax_t bytes) {
    return fmt::format("{:.1f} MB", static_cast<double>(bytes) / 1e6);
}

}  // namespace

Outputs::Outputs(const CliOptions &options)
    : options_(options), ports_{{1, options.uart1, {}, {}}, {6, options.uart6, {}, {}}} {
    for (PortFile &port : ports_)
        if (!port.path.empty()) open_or_throw(port.out, port.file, port.path);
    if (!options.uart.empty()) {
        uart_out_.emplace(options.uart);
        console_ = std::fopen(uart_out_->write_path().c_str(), "wb");
        if (console_ == nullptr) {
            throw CliError(kExitOutputError,
                           fmt::format("cannot write {}: {}", options.uart, std::strerror(errno)));
        }
    }
    if (!options.vcd.empty()) open_or_throw(vcd_out_, vcd_file_, options.vcd);
    if (!options.trace.empty()) open_or_throw(trace_out_, trace_file_, options.trace);
    // No stream is opened here: finish() hands the reserved path to write_png(), but a bad path
    // already fails now.
    if (!options.png.empty()) png_out_.emplace(options.png);
}

void Outputs::attach(Board &board, bool console_to_stdout) {
    board_ = &board;
    if (console_ == nullptr && console_to_stdout) console_ = stdout;

    if (vcd_file_.is_open()) {
        // Starting point for advance(), which locates a clock switch relative to the last known
        // cycle and time.
        last_hz_ = board.hclk_hz();
        last_cycles_ = board.cycles();
        last_seconds_ = board.seconds();
        try {
            vcd_ = std::make_unique<VcdWriter>(vcd_file_, last_hz_, vcd_levels_of(board));
        } catch (const std::runtime_error &e) {
            throw CliError(kExitOutputError,
                           fmt::format("cannot write {}: {}", options_.vcd, e.what()));
        }
        record_vcd(board, *vcd_);
    }

    // One serial hook for both users: the board may keep only the last hook of each kind.
    if (console_ != nullptr || vcd_) {
        board.on_serial([this](const SerialByte &byte) { serial(byte); });
    }

    for (PortFile &port : ports_) {
        if (!port.file.is_open()) continue;
        // Capturing the element by reference works because ports_ is a member array of an object
        // that cannot be copied. A failed put() stays in the stream's state, where check() finds
        // it.
        board.on_uart(port.number, [&port](const SerialByte &byte) {
            port.file.put(static_cast<char>(byte.value));
        });
    }

    if (trace_file_.is_open()) {
        trace_ = std::make_unique<TraceWriter>(trace_file_);
        SpiBus &bus = board.spi_bus();
        // The bus has a single callback slot, so the one already there is kept and called first;
        // overwriting it would silence its owner.
        auto previous = bus.on_transaction;
        bus.on_transaction = [this, previous](const SpiBus::Transaction &t) {
            if (previous) previous(t);
            trace_->write(t);
        };
        I2cBus &i2c = board.i2c_bus();
        auto previous_i2c = i2c.on_transaction;
        i2c.on_transaction = [this, previous_i2c](const I2cBus::Transaction &t) {
            if (previous_i2c) previous_i2c(t);
            trace_->write(t);
        };
    }

    if (!options_.png.empty() && options_.png_every > 0) {
        // With png_every at 10, uploads 10, 20 and 30 each get their own numbered file, put in
        // place at once rather than at finish(). The test for 0 above also keeps the modulo from
        // dividing by zero.
        board.on_frame([this] {
            const std::uint64_t frame = board_->panel_uploads();
            if (failure_ || frame % options_.png_every != 0) return;
            try {
                write_replacing(numbered_path(options_.png, frame), [this](const std::string &p) {
                    write_png(p, board_->panel().panel_image());
                });
            } catch (const std::runtime_error &e) {  // OutputError, CliError
                fail(e.what());
            }
        });
    }
}

// Closes only a --uart file, not stdout. finish() sets console_ to null, so this acts only when
// the run ended before that.
Outputs::~Outputs() {
    if (uart_out_ && console_ != nullptr) std::fclose(console_);
}

void Outputs::serial(const SerialByte &byte) {
    if (console_ != nullptr) {
        if (std::fputc(byte.value, console_) == EOF) {
            fail(fmt::format("cannot write the console to {}: {}",
                             uart_out_ ? options_.uart : "stdout", std::strerror(errno)));
        }
        if (console_ == stdout) {
            stdout_at_line_start_ = byte.value == '\n';
            // A script reading stdout sees each byte as it leaves.
            if (std::fflush(stdout) != 0) {
                fail(fmt::format("cannot write the console to stdout: {}", std::strerror(errno)));
            }
        }
    }
    if (vcd_) vcd_->serial_byte(byte);
}

// The first message is kept, so the error reported is the one that came first.
void Outputs::fail(const std::string &message) {
    if (!failure_) failure_ = message;
}

void Outputs::check() {
    if (vcd_out_ && !vcd_file_) fail("cannot write " + options_.vcd);
    if (trace_out_ && !trace_file_) fail("cannot write " + options_.trace);
    for (const PortFile &port : ports_)
        if (port.out && !port.file) fail("cannot write " + port.path);
    if (failure_) throw CliError(kExitOutputError, *failure_);
}

void Outputs::advance() {
    if (vcd_) {
        const Cycle cycles = board_->cycles();
        const double seconds = board_->seconds();
        const std::uint64_t hz = board_->hclk_hz();
        if (hz != last_hz_) {
            // The board tells the clock only as it is now; one switch inside the slice, at cycle c,
            // is where the slice's virtual time fits both rates:
            //   seconds = last_seconds + (c - last_cycles) / last_hz + (cycles - c) / hz.
            const double a = 1.0 / static_cast<double>(last_hz_), b = 1.0 / static_cast<double>(hz);
            // That equation solved for c. Example: from cycle 0 and 0 s at 16 MHz to cycle 116000
            // and 0.002 s at 100 MHz gives (0.002 - 0.00116) / (62.5 ns - 10 ns) = 16000. The
            // rates differ here, so the divisor is not zero.
            const double c = (seconds - last_seconds_ - static_cast<double>(cycles) * b +
                              static_cast<double>(last_cycles_) * a) /
                             (a - b);
            // Rounding error could put the result just outside the slice, or below zero, where the
            // cast to Cycle would go wrong.
            const double at = std::clamp(std::round(c), static_cast<double>(last_cycles_),
                                         static_cast<double>(cycles));
            vcd_->clock_changed(static_cast<Cycle>(at), hz);
            last_hz_ = hz;
        }
        last_cycles_ = cycles;
        last_seconds_ = seconds;
        vcd_->advance(cycles);
    }
    check();
}

void Outputs::finish() {
    if (vcd_) {
        vcd_->finish(board_->cycles());
        vcd_file_.flush();
    }
    if (trace_) {
        for (const auto &t : board_->spi_bus().unfinished()) trace_->write(t, true);
        if (const auto t = board_->i2c_bus().unfinished()) trace_->write(*t, true);
        trace_file_.flush();
    }
    if (console_ != nullptr && std::fflush(console_) != 0) {
        fail(fmt::format("cannot write the console to {}: {}", uart_out_ ? options_.uart : "stdout",
                         std::strerror(errno)));
    }
    if (png_out_ && !failure_) {
        try {
            write_png(png_out_->write_path(), board_->panel().panel_image());
        } catch (const OutputError &e) {
            fail(e.what());
        }
    }
    if (uart_out_) {
        // fclose() writes out what is still buffered, so it can fail even now. The stream is gone
        // either way, hence the null below.
        if (std::fclose(console_) != 0) {
            fail(fmt::format("cannot write {}: {}", options_.uart, std::strerror(errno)));
        }
        console_ = nullptr;
    }
    if (vcd_file_.is_open()) vcd_file_.close();
    if (trace_file_.is_open()) trace_file_.close();
    for (PortFile &port : ports_)
        if (port.file.is_open()) port.file.close();
    // Closing can reveal a last write error, so this runs after the closes and before the first
    // commit: a failure found here leaves every earlier file as it was.
    check();
    for (auto *out :
         {&uart_out_, &vcd_out_, &trace_out_, &png_out_, &ports_[0].out, &ports_[1].out}) {
        if (*out) (*out)->commit();
    }
}

// Meaningful after finish(): before the commit, the final path holds an older file or none. A size
// that cannot be read just leaves the text empty.
std::string Outputs::sizes() const {
    if (!vcd_out_) return {};
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(vcd_out_->path(), ec);
    return ec ? std::string() : fmt::format("; {} {}", vcd_out_->path(), megabytes(bytes));
}

}  // namespace corvale::sim::cli
