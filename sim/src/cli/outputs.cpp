#include "cli/outputs.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "cli/exit_codes.h"
#include "devices/spi_bus.h"
#include "devices/ssd1306.h"

namespace corvale::sim::cli {

namespace {

void open_or_throw(std::ofstream &file, const std::string &path) {
    file.open(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        throw CliError(kExitOutputError,
                       fmt::format("cannot write {}: {}", path, std::strerror(errno)));
    }
}

VcdWriter::Levels initial_levels(const Board &board) {
    VcdWriter::Levels levels = VcdWriter::default_levels();
    for (VcdSignal s : {VcdSignal::CsMpu, VcdSignal::CsOled, VcdSignal::Dc}) {
        levels[static_cast<std::size_t>(s)] = board.pins().level(vcd_pin(s));
    }
    return levels;
}

// Every pin of the chip but the seven named channels, with its level now.
VcdWriter::PinLevels other_pins(const Board &board) {
    VcdWriter::PinLevels pins;
    for (unsigned id = 0; id < kPinIds; ++id) {
        bool named = false;
        for (std::size_t s = 0; s < kVcdSignalCount; ++s)
            named = named || vcd_pin(static_cast<VcdSignal>(s)) == id;
        if (pin_exists(id) && !named) pins.emplace_back(id, board.pins().level(id));
    }
    return pins;
}

}  // namespace

Outputs::Outputs(const CliOptions &options) : options_(options) {
    if (!options.uart.empty()) {
        console_ = std::fopen(options.uart.c_str(), "wb");
        if (console_ == nullptr) {
            throw CliError(kExitOutputError,
                           fmt::format("cannot write {}: {}", options.uart, std::strerror(errno)));
        }
        console_owned_ = true;
    }
    if (!options.vcd.empty()) open_or_throw(vcd_file_, options.vcd);
    if (!options.trace.empty()) open_or_throw(trace_file_, options.trace);
    if (!options.png.empty()) {
        // A dark panel for now: proves the path is writable and leaves a valid picture even if
        // the run ends early.
        try {
            write_png(options.png, PanelImage{});
        } catch (const OutputError &e) {
            throw CliError(kExitOutputError, e.what());
        }
    }
}

void Outputs::attach(Board &board, bool console_to_stdout) {
    board_ = &board;
    if (console_ == nullptr && console_to_stdout) console_ = stdout;

    if (vcd_file_.is_open()) {
        last_hz_ = board.hclk_hz();
        last_cycles_ = board.cycles();
        last_seconds_ = board.seconds();
        vcd_ = std::make_unique<VcdWriter>(vcd_file_, last_hz_, initial_levels(board),
                                           other_pins(board));
        board.on_pin(
            [this](unsigned pin, PinLevel level, Cycle cycle) { vcd_->pin(pin, level, cycle); });
        SpiBus &bus = board.spi_bus();
        auto previous = bus.on_frame_bits;
        bus.on_frame_bits = [this, previous](std::uint16_t mosi, std::uint16_t miso,
                                             const SpiFrameFormat &format, Cycle start, Cycle end) {
            if (previous) previous(mosi, miso, format, start, end);
            vcd_->spi_frame(mosi, miso, format, start, end);
        };
    }

    // One serial hook for both users: the board may keep only the last hook of each kind.
    if (console_ != nullptr || vcd_) {
        board.on_serial([this](const SerialByte &byte) { serial(byte); });
    }

    if (trace_file_.is_open()) {
        trace_ = std::make_unique<TraceWriter>(trace_file_);
        SpiBus &bus = board.spi_bus();
        auto previous = bus.on_transaction;
        bus.on_transaction = [this, previous](const SpiBus::Transaction &t) {
            if (previous) previous(t);
            trace_->write(t);
        };
    }

    if (!options_.png.empty() && options_.png_every > 0) {
        board.on_frame([this] {
            const std::uint64_t frame = board_->panel_uploads();
            if (failure_ || frame % options_.png_every != 0) return;
            try {
                write_png(numbered_path(options_.png, frame), board_->panel().panel_image());
            } catch (const OutputError &e) {
                fail(e.what());
            }
        });
    }
}

Outputs::~Outputs() {
    if (console_owned_) std::fclose(console_);
}

void Outputs::serial(const SerialByte &byte) {
    if (console_ != nullptr) {
        if (std::fputc(byte.value, console_) == EOF) {
            fail(fmt::format("cannot write the console to {}: {}",
                             console_owned_ ? options_.uart : "stdout", std::strerror(errno)));
        }
        if (console_ == stdout) {
            stdout_at_line_start_ = byte.value == '\n';
            std::fflush(stdout);  // a script reading stdout sees each byte as it leaves
        }
    }
    if (vcd_) vcd_->serial_byte(byte);
}

void Outputs::fail(const std::string &message) {
    if (!failure_) failure_ = message;
}

void Outputs::check() {
    if (vcd_file_.is_open() && !vcd_file_) fail("cannot write " + options_.vcd);
    if (trace_file_.is_open() && !trace_file_) fail("cannot write " + options_.trace);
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
            const double c = (seconds - last_seconds_ - static_cast<double>(cycles) * b +
                              static_cast<double>(last_cycles_) * a) /
                             (a - b);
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
    if (trace_) trace_file_.flush();
    if (console_ != nullptr && std::fflush(console_) != 0) {
        fail(fmt::format("cannot write the console: {}", std::strerror(errno)));
    }
    if (!options_.png.empty() && !failure_) {
        try {
            write_png(options_.png, board_->panel().panel_image());
        } catch (const OutputError &e) {
            fail(e.what());
        }
    }
    check();
}

}  // namespace corvale::sim::cli
