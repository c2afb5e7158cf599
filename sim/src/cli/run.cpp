#include "cli/run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "cli/checks.h"
#include "cli/debug_session.h"
#include "cli/elf_check.h"
#include "cli/exit_codes.h"
#include "cli/outputs.h"
#include "core/elf_image.h"
#include "corvale/sim/board.h"
#include "devices/mpu9250.h"
#include "devices/scenario.h"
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

// Warnings from the models, once per kind and address. While the live panel owns the terminal
// they are held back and printed after it closes.
class DiagnosticPrinter {
  public:
    explicit DiagnosticPrinter(bool defer) : defer_(defer) {}

    void poll(const Board &board) {
        const auto &all = board.diagnostics();
        for (; next_ < all.size(); ++next_) {
            const Diagnostic &d = all[next_];
            if (d.kind == Diagnostic::Kind::Info) continue;
            if (!seen_.insert({static_cast<int>(d.kind), d.address}).second) continue;
            std::string line =
                fmt::format("corvale-sim: warning: {} (address 0x{:08x}, pc 0x{:08x}, cycle {})\n",
                            d.message, d.address, d.pc, d.cycle);
            if (defer_) {
                held_.push_back(std::move(line));
            } else {
                std::fputs(line.c_str(), stderr);
            }
        }
    }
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
        out += "panel text:\n";
        for (const auto &line : font.read_lines(image)) out += "  " + line + "\n";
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

}  // namespace

int run_simulation(const CliOptions &options) {
    check_firmware_file(options.elf);
    // Input files are all checked before the board is built.
    std::optional<Scenario> scenario;
    if (!options.scenario.empty()) scenario = load_scenario(options.scenario);
    Outputs outputs(options);

    BoardOptions board_options;
    board_options.strict = false;  // unmodelled accesses are warnings here
    board_options.hse_hz = static_cast<std::uint64_t>(std::llround(options.hse_mhz * 1e6));
    board_options.sensor_present = !options.no_sensor;
    board_options.panel_present = !options.no_panel;
    // Nothing here reads the access log or the bus's own record (outputs hook the events), and
    // both grow with every register access and transaction of a long run.
    board_options.access_log_capacity = 0;
    Board board(board_options);
    board.spi_bus().set_recording(false);
    try {
        board.load_elf(options.elf);
    } catch (const ElfError &e) {
        // What the checks above let through (a file changed meanwhile, a truncated segment).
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
    apply_sensor_options(options, std::move(scenario), board);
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
    const bool killed = options.gdb_port && !serve_debugger(board, *options.gdb_port);
    install_stop_signals();

    std::optional<TerminalView> view;
    std::optional<RawKeyboard> keyboard;
    if (live) {
        view.emplace(stdout);
        keyboard.emplace();
    }

    const auto wall_start = WallClock::now();
    auto last_draw = wall_start - kRedrawInterval;
    const double virtual_start = board.seconds();
    Ending ending;
    bool quit = killed;
    while (!quit && !stop_requested()) {
        if (seconds && board.seconds() >= *seconds) break;
        if (options.frames && board.panel_uploads() >= *options.frames) break;

        const double hz = static_cast<double>(board.hclk_hz());
        Cycle slice = std::max<Cycle>(1, static_cast<Cycle>(hz * kSliceSeconds));
        if (seconds) {
            // Compared as doubles: the cycles left of a long run (--seconds 1e300) do not fit
            // a Cycle, and converting them was undefined (it ended the run at once).
            const double left = std::ceil((*seconds - board.seconds()) * hz);
            if (left < static_cast<double>(slice)) slice = static_cast<Cycle>(std::max(1.0, left));
        }
        const StopReason stop =
            options.frames
                ? board.run_until([&] { return board.panel_uploads() >= *options.frames; }, slice)
                : board.run_for(slice);
        ending = judge(stop);
        if (checks) checks->update();
        diagnostics.poll(board);
        outputs.advance();

        if (keyboard) {
            for (Key key : keyboard->poll()) {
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
                }
            }
        }
        const auto now = WallClock::now();
        const double wall = std::chrono::duration<double>(now - wall_start).count();
        const double elapsed = board.seconds() - virtual_start;
        if (view && (now - last_draw >= kRedrawInterval || ending.code != kExitOk)) {
            view->draw(board.panel().panel_image(), board.console(),
                       {board.seconds(), board.panel_uploads(), board.hclk_hz(),
                        wall > 0 ? elapsed / wall : 0.0});
            last_draw = now;
        }
        if (ending.code != kExitOk || (checks && checks->settled())) break;
        if (realtime && elapsed > wall) {
            std::this_thread::sleep_for(std::chrono::duration<double>(elapsed - wall));
        }
    }

    outputs.finish();
    keyboard.reset();
    view.reset();
    diagnostics.release();
    if (!live) {
        if (!outputs.stdout_at_line_start()) std::fputc('\n', stdout);
        print_panel(board, !options.no_panel);
    }
    if (checks) std::fputs(checks->lines().c_str(), stdout);
    std::fputs(fmt::format("corvale-sim: {:.3f} s virtual, {} cycles, {} frames, {}\n",
                           board.seconds(), board.cycles(), board.panel_uploads(), ending.words)
                   .c_str(),
               stdout);
    std::fflush(stdout);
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
