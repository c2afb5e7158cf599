#include "cli/run.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <set>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "cli/checks.h"
#include "cli/debug_session.h"
#include "cli/elf_check.h"
#include "cli/exit_codes.h"
#include "chip/memory_map.h"
#include "cli/file_roles.h"
#include "cli/output_file.h"
#include "cli/outputs.h"
#include "board/elf_image.h"
#include "corvale/sim/board.h"
#include "devices/mpu9250.h"
#include "devices/scenario.h"
#include "devices/i2c_bus.h"
#include "devices/spi_bus.h"
#include "devices/ssd1306.h"
#include "view/screen_text.h"
#include "view/terminal.h"

namespace corvale::sim::cli {

namespace {

using WallClock = std::chrono::steady_clock;

constexpr double kDefaultSeconds = 5.0;   // without a terminal and without a limit
constexpr double kSliceSeconds = 0.01;    // virtual time between checks, redraws, pacing
constexpr double kTiltStepDegrees = 5.0;  // per arrow key
constexpr auto kRedrawInterval = std::chrono::milliseconds(33);
constexpr double kButtonHoldSeconds = 0.1;  // per 'b' key (repeats while held extend it)

Scenario load_scenario(const std::string &path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        throw CliError(kExitMissingFile, fmt::format("{}: {}", path, std::strerror(errno)));
    }
    try {
        return Scenario::load(path);
    } catch (const ScenarioError &e) {
        throw CliError(kExitBadScenario, e.what());
    }
}

// --uart-in's bytes, read before the board is built.
std::vector<std::uint8_t> load_serial_input(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    struct stat info {};
    if (!in || stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) {
        throw CliError(kExitMissingFile, fmt::format("{}: {}", path,
                                                     S_ISDIR(info.st_mode) ? "is a directory"
                                                                           : std::strerror(errno)));
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Headless with stdin a pipe: what has come through it since the last call, without waiting.
class PipeInput {
  public:
    PipeInput() {
        struct stat info {};
        open_ = fstat(STDIN_FILENO, &info) == 0 && S_ISFIFO(info.st_mode);
    }
    bool open() const { return open_; }
    std::vector<std::uint8_t> poll() {
        std::vector<std::uint8_t> bytes;
        pollfd ready{STDIN_FILENO, POLLIN, 0};
        while (open_ && ::poll(&ready, 1, 0) == 1 && (ready.revents & (POLLIN | POLLHUP))) {
            std::uint8_t buffer[256];
            const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0) {
                open_ = false;  // the writer is gone
                break;
            }
            bytes.insert(bytes.end(), buffer, buffer + n);
        }
        return bytes;
    }

  private:
    bool open_ = false;
};

// A flash image to load must hold the whole flash; one not there yet is made at the end.
void check_flash_image(const std::string &path) {
    if (path.empty()) return;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return;
    const auto expected = static_cast<off_t>(chip::kFlash.size);
    if (!S_ISREG(info.st_mode) || info.st_size != expected)
        throw CliError(
            kExitMissingFile,
            fmt::format("{}: not a flash image: it must hold {} bytes (the whole flash), "
                        "it holds {}",
                        path, expected, static_cast<long long>(info.st_size)));
}

// Warnings from the models, once per kind and address. While the live panel owns the terminal
// they are held back and printed after it closes.
class DiagnosticPrinter {
  public:
    explicit DiagnosticPrinter(bool defer) : defer_(defer) {}

    void poll(const Board &board) {
        const auto &all = board.diagnostics();
        for (; next_ < all.size(); ++next_) {
            const Diagnostic &d = all[next_];
            if (d.kind == Diagnostic::Kind::Info) {
                // Of the board's own notes, the watchdog resets are told as they come.
                if (d.message.find("watchdog reset at") != std::string::npos)
                    emit(fmt::format("corvale-sim: {} (cycle {})\n", d.message, d.cycle));
                continue;
            }
            if (!seen_.insert({static_cast<int>(d.kind), d.address}).second) continue;
            // No instruction behind it (input arriving on a pin, a timed event): no pc to name.
            const std::string pc = d.pc ? fmt::format(", pc 0x{:08x}", d.pc) : std::string();
            emit(fmt::format("corvale-sim: warning: {} (address 0x{:08x}{}, cycle {})\n", d.message,
                             d.address, pc, d.cycle));
        }
    }
    void emit(std::string line) {
        if (defer_) {
            held_.push_back(std::move(line));
        } else {
            std::fputs(line.c_str(), stderr);
        }
    }
    // A line of the program's own (how the debug session ended), held back like the warnings.
    void hold(std::string line) { held_.push_back(std::move(line)); }
    void release() {
        for (const auto &line : held_) std::fputs(line.c_str(), stderr);
        held_.clear();
        defer_ = false;
    }

  private:
    bool defer_;
    std::size_t next_ = 0;
    std::set<std::pair<int, std::uint32_t>> seen_;
    std::vector<std::string> held_;
};

void apply_sensor_options(const CliOptions &options, std::optional<Scenario> scenario,
                          Board &board) {
    if (options.no_sensor) return;
    Mpu9250 &sensor = board.sensor();
    if (options.accel) {
        const auto &a = *options.accel;
        sensor.set_constant({a[0], a[1], a[2]});
    } else if (scenario) {
        sensor.set_scenario(std::move(*scenario));
    } else if (options.tilt) {
        sensor.set_gentle_tilt();
    }
}

// The largest component the sensor was asked for, |g|; 0 for none.
double asked_peak_g(const CliOptions &options, const std::optional<Scenario> &scenario) {
    double peak = 0;
    const auto take = [&](double g) { peak = std::max(peak, std::fabs(g)); };
    if (options.accel) {
        for (double g : *options.accel) take(g);
    } else if (scenario) {
        for (const ScenarioPoint &p : scenario->points()) {
            take(p.g.x);
            take(p.g.y);
            take(p.g.z);
        }
    }
    return peak;
}

// The sensor saturates at the range the firmware chose (ACCEL_CONFIG); a reading asked beyond it
// shows as the limit, which would pass for a real reading without this.
void warn_if_clipped(double peak_g, Board &board, bool sensor_present) {
    if (!sensor_present || peak_g <= board.sensor().range_g()) return;
    std::fprintf(stderr,
                 "corvale-sim: warning: the acceleration asked for reaches %g g, beyond the "
                 "\u00b1%g g range the firmware set: the sensor read its limit there\n",
                 peak_g, board.sensor().range_g());
}

void print_panel(Board &board, bool panel_present) {
    if (!panel_present) {
        std::fputs("panel: none\n", stdout);
        return;
    }
    const PanelImage image = board.panel().panel_image();
    std::string out = "\u250c";
    for (unsigned x = 0; x < PanelImage::kWidth; ++x) out += "\u2500";
    out += "\u2510\n";
    for (const auto &line : half_block_lines(image)) out += "\u2502" + line + "\u2502\n";
    out += "\u2514";
    for (unsigned x = 0; x < PanelImage::kWidth; ++x) out += "\u2500";
    out += "\u2518\n";
    try {
        const GlyphTable font = GlyphTable::from_image(board);
        std::string text;
        for (const auto &line : font.read_lines(image)) {
            if (line.find_first_not_of(' ') != std::string::npos) text += "  " + line + "\n";
        }
        if (!text.empty()) out += "panel text:\n" + text;  // a blank panel has none
    } catch (const std::runtime_error &) {
        // An image without the firmware's font: the picture above is all there is.
    }
    std::fputs(out.c_str(), stdout);
}

struct Ending {
    ExitCode code = kExitOk;
    std::string words = "no faults";
};

// The board's own report leads with its verdict ("parked in ...", "stuck in ..."); give it that
// word where it does not.
std::string in_words(const char *verdict, const std::string &message) {
    return message.rfind(verdict, 0) == 0 ? message : fmt::format("{}: {}", verdict, message);
}

Ending judge(const StopReason &stop) {
    switch (stop.kind) {
        case StopReason::Kind::Reached:
        case StopReason::Kind::Budget:
            return {};
        case StopReason::Kind::Stuck:
            return {kExitStuck, in_words("stuck", stop.message)};
        case StopReason::Kind::Parked:
            return {kExitFirmwareFault, in_words("parked", stop.message)};
        case StopReason::Kind::StackOverflow:
        case StopReason::Kind::Fault:
        case StopReason::Kind::NotModelled:
            return {kExitFirmwareFault, in_words("fault", stop.message)};
    }
    return {kExitInternal, in_words("unknown stop", stop.message)};
}

// --frames waits for uploads; a firmware that stops making them (or never starts) would keep the
// run going for ever. No upload for the board's stuck time ends it as stuck.
class UploadWatch {
  public:
    UploadWatch(std::uint64_t wanted, double quiet_seconds)
        : wanted_(wanted), quiet_seconds_(quiet_seconds) {}

    Ending check(const Board &board) {
        if (board.panel_uploads() != seen_ || board.panel_uploads() >= wanted_) {
            seen_ = board.panel_uploads();
            since_ = board.seconds();
            return {};
        }
        const double quiet = board.seconds() - since_;
        if (quiet < quiet_seconds_) return {};
        return {kExitStuck, fmt::format("stuck: no panel upload for {:.3f} s ({} of the {} frames "
                                        "asked for)",
                                        quiet, seen_, wanted_)};
    }

  private:
    std::uint64_t wanted_;
    double quiet_seconds_;
    std::uint64_t seen_ = 0;
    double since_ = 0;
};

}  // namespace

BoardOptions board_options_for(const CliOptions &options) {
    BoardOptions board_options;
    board_options.strict = false;  // unmodelled accesses are warnings here
    board_options.hse_hz = static_cast<std::uint64_t>(std::llround(options.hse_mhz * 1e6));
    board_options.sensor_present = !options.no_sensor;
    board_options.panel_present = !options.no_panel;
    board_options.panel_on_i2c = options.panel_on_i2c;
    board_options.sensor_on_i2c = options.sensor_on_i2c;
    board_options.run_hot_code = options.hot_engine;
    board_options.fast_forward = options.fast_forward;
    board_options.flash_image = options.flash_image;
    // Nothing here reads the access log or the bus's own record (outputs hook the events), and
    // both grow with every register access and transaction of a long run.
    board_options.access_log_capacity = 0;
    return board_options;
}

void throw_load_error(const ElfError &e) {
    // What the checks before loading let through (a file changed meanwhile, a truncated segment).
    switch (e.kind()) {
        case ElfError::Kind::Missing:
            throw CliError(kExitMissingFile, e.what());
        case ElfError::Kind::DoesNotFit:
            throw CliError(kExitDoesNotFit, e.what());
        case ElfError::Kind::NotArm:
        case ElfError::Kind::Malformed:
            throw CliError(kExitNotArmElf, e.what());
    }
    throw CliError(kExitNotArmElf, e.what());
}

int run_simulation(const CliOptions &options) {
    check_file_roles(options);
    check_firmware_file(options.elf);
    check_flash_image(options.flash_image);
    // Input files are all checked before the board is built.
    std::optional<Scenario> scenario;
    if (!options.scenario.empty()) scenario = load_scenario(options.scenario);
    const double peak_g = asked_peak_g(options, scenario);
    std::vector<std::uint8_t> serial_input;
    if (!options.uart_in.empty()) serial_input = load_serial_input(options.uart_in);
    const std::vector<ButtonChange> button_changes =
        scenario ? scenario->button_changes() : std::vector<ButtonChange>{};
    Outputs outputs(options);

    const BoardOptions board_options = board_options_for(options);
    Board board(board_options);
    board.spi_bus().set_recording(false);
    board.i2c_bus().set_recording(false);
    try {
        board.load_elf(options.elf);
    } catch (const ElfError &e) {
        throw_load_error(e);
    }
    if (scenario && !scenario->analog().empty()) {
        const auto script = std::make_shared<const Scenario>(*scenario);
        for (std::size_t i = 0; i < script->analog().size(); ++i)
            board.set_analog(script->analog()[i].pin,
                             [script, i](double seconds) { return script->analog_at(i, seconds); });
    }
    apply_sensor_options(options, std::move(scenario), board);
    board.uart_input(2, serial_input);  // it waits for the firmware to turn the receiver on
    for (const CliOptions::AnalogInput &input : options.analog)
        board.set_analog(input.pin, input.volts);
    std::optional<Checks> checks;
    if (!options.expect_texts.empty() || !options.fail_texts.empty() || !options.junit.empty())
        checks.emplace(options, board);

    const bool live = !options.headless && isatty(STDOUT_FILENO);
    const bool realtime =
        options.pace == Pace::Realtime || (options.pace == Pace::Auto && isatty(STDOUT_FILENO));
    std::optional<double> seconds = options.seconds;
    if (options.timeout) seconds = std::min(seconds.value_or(*options.timeout), *options.timeout);
    if (!seconds && !options.frames && !live) seconds = kDefaultSeconds;

    outputs.attach(board, !live);
    DiagnosticPrinter diagnostics(live);
    // Before the debug session: Ctrl-C or SIGTERM while it waits or serves ends the run too.
    install_stop_signals();

    std::optional<TerminalView> view;
    std::optional<RawKeyboard> keyboard;
    std::optional<PipeInput> pipe;
    if (!live && options.uart_in.empty()) pipe.emplace();
    // A file, a pipe or the keyboard feeds USART2: a firmware waiting for it is not stuck (the
    // run ends at its limit), even once a file or pipe has given everything.
    board.set_uart_input_open(2, !options.uart_in.empty() || (pipe && pipe->open()) || live);
    const auto start_view = [&] {
        if (!live || view) return;
        view.emplace(stdout);
        keyboard.emplace();
    };

    UploadWatch uploads(options.frames.value_or(0),
                        static_cast<double>(board_options.stuck_after_seconds_x1000) / 1000.0);
    auto wall_start = WallClock::now();
    auto last_draw = wall_start - kRedrawInterval;
    double virtual_start = board.seconds();
    const auto restart_pacing = [&] {
        wall_start = WallClock::now();
        virtual_start = board.seconds();
    };
    Ending ending;
    bool quit = false;
    const auto limit_reached = [&] {
        return (seconds && board.seconds() >= *seconds) ||
               (options.frames && board.panel_uploads() >= *options.frames);
    };
    // The button as the scenario and the 'b' key hold it: each change at the start of the slice
    // that begins at or after its time (slices end there).
    std::size_t next_change = 0;  // of button_changes
    constexpr double kNoTime = std::numeric_limits<double>::infinity();
    double key_release_at = kNoTime;  // the 'b' key's press ends then
    const auto press_due = [&] {
        for (; next_change < button_changes.size() &&
               button_changes[next_change].seconds <= board.seconds();
             ++next_change)
            board.press_button(button_changes[next_change].pressed);
        if (key_release_at <= board.seconds()) {
            board.press_button(false);
            key_release_at = kNoTime;
        }
    };
    // The cycles of the next slice: kSliceSeconds, or what is left of --seconds or up to the
    // button's next change.
    const auto slice_cycles = [&] {
        press_due();
        const double hz = static_cast<double>(board.hclk_hz());
        Cycle slice = std::max<Cycle>(1, static_cast<Cycle>(hz * kSliceSeconds));
        double until = std::min(seconds.value_or(kNoTime), key_release_at);
        if (next_change < button_changes.size())
            until = std::min(until, button_changes[next_change].seconds);
        if (until < kNoTime) {
            // Compared as doubles: the cycles left of a long run (--seconds 1e300) do not fit
            // a Cycle, and converting them was undefined (it ended the run at once).
            const double left = std::ceil((until - board.seconds()) * hz);
            if (left < static_cast<double>(slice)) {
                slice = static_cast<Cycle>(std::max(1.0, left));
                // The product above rounds either way: the slice ends exactly at the first cycle
                // whose time reaches `until`, where a recorded button change was made.
                const Cycle now = board.cycles();
                while (slice > 1 && board.seconds_at(now + slice - 1) >= until) --slice;
                while (board.seconds_at(now + slice) < until) ++slice;
            }
        }
        return slice;
    };
    const auto settled = [&] { return checks && checks->settled(); };
    // After each slice: checks, warnings, outputs, keys, the live view and pacing.
    const auto tend = [&] {
        if (checks) checks->update();
        diagnostics.poll(board);
        outputs.advance();

        const bool typing = board.uart_listening(2);
        if (keyboard) {
            keyboard->set_typing(typing);
            const auto keys = keyboard->poll();
            const std::string typed = keyboard->take_typed();
            board.uart_input(2, {typed.begin(), typed.end()});
            for (Key key : keys) {
                switch (key) {
                    case Key::Quit:
                        quit = true;
                        break;
                    case Key::Left:
                        board.sensor().tilt(-kTiltStepDegrees, 0);
                        break;
                    case Key::Right:
                        board.sensor().tilt(kTiltStepDegrees, 0);
                        break;
                    case Key::Up:
                        board.sensor().tilt(0, kTiltStepDegrees);
                        break;
                    case Key::Down:
                        board.sensor().tilt(0, -kTiltStepDegrees);
                        break;
                    case Key::Level:
                        board.sensor().clear_tilt();
                        break;
                    case Key::Button:
                        board.press_button(true);
                        key_release_at = board.seconds() + kButtonHoldSeconds;
                        break;
                }
            }
        }
        if (resumed()) {
            // Back from Ctrl-Z: the stopped time is no virtual time to catch up.
            restart_pacing();
            if (view) view->clear();
            last_draw = wall_start - kRedrawInterval;
        }
        const auto now = WallClock::now();
        const double wall = std::chrono::duration<double>(now - wall_start).count();
        const double elapsed = board.seconds() - virtual_start;
        if (view && (now - last_draw >= kRedrawInterval || ending.code != kExitOk)) {
            view->draw(board.panel().panel_image(), board.console(),
                       {board.seconds(), board.panel_uploads(), board.hclk_hz(),
                        wall > 0 ? elapsed / wall : 0.0, keyboard->active(), board.led_on(),
                        board.button_pressed(), typing});
            last_draw = now;
        }
        if (ending.code == kExitOk && !settled() && realtime && elapsed > wall) {
            std::this_thread::sleep_for(std::chrono::duration<double>(elapsed - wall));
        }
    };

    if (options.gdb_port) {
        // A continue runs as the run does, a slice at a time, until the debugger stops it or
        // the run's own end (its limit, 'q', a stop signal) comes.
        DebugHooks hooks;
        hooks.stop_requested = stop_requested;
        hooks.control.slice = slice_cycles;
        hooks.control.started = [&] {
            start_view();
            restart_pacing();
        };
        hooks.control.go_on = [&] {
            tend();
            return !quit && !stop_requested() && !limit_reached() && !settled();
        };
        hooks.say = [&](const std::string &line) {
            if (view) {
                diagnostics.hold(line + "\n");
            } else {
                std::fprintf(stderr, "%s\n", line.c_str());
            }
        };
        quit = !serve_debugger(board, *options.gdb_port, hooks);
    }
    start_view();
    restart_pacing();
    while (!quit && !stop_requested() && !limit_reached()) {
        if (pipe) board.uart_input(2, pipe->poll());  // what came before the slice, sent in it
        const Cycle slice = slice_cycles();
        const StopReason stop =
            options.frames
                ? board.run_until([&] { return board.panel_uploads() >= *options.frames; }, slice)
                : board.run_for(slice);
        ending = judge(stop);
        if (ending.code == kExitOk && options.frames) ending = uploads.check(board);
        tend();
        if (ending.code != kExitOk || settled()) break;
    }

    outputs.finish();
    if (!options.flash_image.empty()) {
        write_replacing(options.flash_image, [&](const std::string &path) {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char *>(board.flash().data()),
                      static_cast<std::streamsize>(board.flash().size()));
            out.close();
            if (!out)
                throw CliError(kExitOutputError, fmt::format("{}: cannot write the flash image",
                                                             options.flash_image));
        });
    }
    keyboard.reset();
    view.reset();
    diagnostics.release();
    warn_if_clipped(peak_g, board, !options.no_sensor);
    if (!live) {
        if (!outputs.stdout_at_line_start()) std::fputc('\n', stdout);
        print_panel(board, !options.no_panel);
    }
    if (checks) std::fputs(checks->lines().c_str(), stdout);
    const std::uint64_t frames = board.panel_uploads();
    std::fputs(
        fmt::format("corvale-sim: {:.3f} s virtual, {} cycles, {} frame{}, {}{}\n", board.seconds(),
                    board.cycles(), frames, frames == 1 ? "" : "s", ending.words, outputs.sizes())
            .c_str(),
        stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "corvale-sim: error: cannot write stdout: %s\n", std::strerror(errno));
        return kExitOutputError;
    }
    if (ending.code != kExitOk) {
        std::fprintf(stderr, "corvale-sim: firmware %s\n", ending.words.c_str());
    }
    if (!checks) return ending.code;
    checks->write_report(ending.words, ending.code == kExitOk);
    const ExitCode code = checks->verdict(ending.code);
    if (code == kExitFailText || code == kExitTimeout) {
        std::fprintf(stderr, "corvale-sim: check failed: %s\n", checks->failure().c_str());
    }
    return code;
}

}  // namespace corvale::sim::cli
