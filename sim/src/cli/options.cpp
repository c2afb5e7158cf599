/*
 * Turns the command line into a CliOptions, or into an exit code when there is nothing to run.
 * parse_options() first declares the options to CLI11 with the variables they fill, their value
 * checks and the options they exclude; app.parse() then fills the variables and enforces those
 * rules. The vector of --accel and the pins and voltages of --analog arrive as plain text and are
 * taken apart afterwards by the helpers here, and a few local switches are folded into fields at
 * the end. Bad values are reported on err and come back as kExitBadOption without options.
 */
#include "cli/options.h"

#include <charconv>
#include <cmath>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "cli/exit_codes.h"
#include "periph/adc.h"

namespace corvale::sim::cli {

namespace {

constexpr double kWidestRangeG = 16.0;  // the MPU9250's ACCEL_FS_SEL = 3

constexpr const char *kScenarioGrammar =
    "Scenario files (--scenario, e.g. examples/shake.csv):\n"
    "  one point per line: time_s,x,y,z  (seconds since reset, then g), separated by commas\n"
    "  and an optional fifth field, button: 0 or 1, the user button B1 from that time on\n"
    "  times from 0 up, increasing; between points the vector is interpolated\n"
    "  linearly, before the first and after the last it is held; a time on two lines in\n"
    "  a row is a step: from that time on the second line holds\n"
    "  '#' starts a comment; blank lines are skipped; an optional first line of names\n"
    "  (time_s,x,y,z[,button]) is a header; at most 16 MiB, from a file or a pipe\n"
    "  analog columns: a header may name more columns after the four (beside button), each\n"
    "  an ADC1 input (PA0 or analog:PA0; PA0-PA7, PB0-PB1, PC0-PC5); each point then gives\n"
    "  every named column, volts 0 to 3.6, interpolated and held as the vector is (--analog\n"
    "  for the same pin wins)";

constexpr const char *kLiveKeys =
    "Live view (stdout a terminal, no --headless): arrow keys tilt the board,\n"
    "0 levels it, b presses the user button for 100 ms (held while the key repeats),\n"
    "q quits; the status line shows the LED LD2 (filled disc: lit). Once the firmware\n"
    "listens on USART2, typed keys go to it and these keys follow Ctrl-A (Ctrl-A q quits).";

// "PA0=1.65": the pin and its voltage, or why not, in words.
std::string parse_analog(const std::string &text, CliOptions::AnalogInput &input) {
    // The text is split at its first '='. A missing '=' and an empty pin name ("=1.65") share one
    // message; an empty voltage ("PA0=") gets past this and is refused by the number test.
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0)
        return fmt::format("expected PIN=VOLTS (e.g. PA0=1.65), got '{}'", text);
    input.pin = text.substr(0, equals);
    const std::string number = text.substr(equals + 1);
    // from_chars takes no leading space or plus sign and ignores the locale, so the decimal mark
    // is a point everywhere. It stops at the first character it cannot use: "1.65V" gives 1.65
    // with end at the 'V', and the next test refuses it because text is left over.
    const auto [end, ec] =
        std::from_chars(number.data(), number.data() + number.size(), input.volts);
    if (number.empty() || ec != std::errc() || end != number.data() + number.size())
        return fmt::format("{}: '{}' is not a voltage", input.pin, number);
    // The number is well formed by now; whether the pin and the voltage are acceptable is decided
    // by this call. An empty string means accepted, which is what parse_options() tests for.
    return analog_input_error(input.pin, input.volts);
}

// Gives three finite numbers or nothing. It does not say which part was wrong, so the caller
// quotes the whole text in its message.
std::optional<std::array<double, 3>> parse_vector(const std::string &text) {
    std::array<double, 3> v{};
    std::size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t comma = text.find(',', pos);
        const bool last = i == 2;
        // The first two parts must be followed by a comma and the third must not. "0,0" fails at i
        // = 1, where no comma is left, and "0,0,1,2" fails at i = 2, where one still follows.
        if (last != (comma == std::string::npos)) return std::nullopt;
        const std::string part = text.substr(pos, last ? std::string::npos : comma - pos);
        try {
            std::size_t used = 0;
            v[i] = std::stod(part, &used);
            // stod() stops quietly at what it cannot use and also reads "inf" and "nan", hence
            // both tests. It skips leading spaces, so "0, 0, 1" is accepted, but a space after a
            // number is left over and refused.
            if (used != part.size() || part.empty() || !std::isfinite(v[i])) return std::nullopt;
        } catch (const std::exception &) {
            return std::nullopt;
        }
        // After the third part comma is npos and this wraps to 0, which does no harm because the
        // loop ends there.
        pos = comma + 1;
    }
    return v;
}

// CLI11's own range checks print the largest double in full; this says it in words. "inf"
// and "nan" are no numbers here: an endless --seconds would never end a run without a terminal.
const CLI::Validator kPositive(
    [](std::string &text) -> std::string {
        // A validator returns an empty string to accept and the complaint to refuse. stod() throws
        // for text without a number and for one beyond the range of a double ("1e999"); the empty
        // catch lets these reach the same message as "0", "inf" or "5s".
        try {
            std::size_t used = 0;
            const double value = std::stod(text, &used);
            if (std::isfinite(value) && value > 0 && used == text.size()) return {};
        } catch (const std::exception &) {
        }
        return "must be a number greater than 0, got '" + text + "'";
    },
    "> 0");

// A count: CLI11 alone takes a number too large for 64 bits as the largest one, silently.
const CLI::Validator kCount(
    [](std::string &text) -> std::string {
        std::uint64_t value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // Asked first because an overflow would otherwise end in the general message below.
        // 18446744073709551616, one more than 64 bits hold, is a whole number greater than 0, so
        // that message would mislead.
        if (ec == std::errc::result_out_of_range) return "'" + text + "' is too large";
        // An unsigned parse accepts no sign, so "-1" fails outright. "10x" leaves text over, and
        // "0" parses but is not above 0.
        if (ec == std::errc() && end == text.data() + text.size() && value > 0) return {};
        return "must be a whole number greater than 0, got '" + text + "'";
    },
    "> 0");

// Every panel and console holds the empty text: a check of it could not fail.
const CLI::Validator kText([](std::string &text)
                               -> std::string { return text.empty() ? "must not be empty" : ""; },
                           "not empty");

// An output named "" would be no file at all; CLI11 takes it as a value and it was ignored.
const CLI::Validator kFileName(
    [](std::string &text) -> std::string {
        return text.empty() ? "needs a file name, got ''" : std::string();
    },
    "");

// The picture is always PNG: a name saying otherwise would mislead whoever opens it.
const CLI::Validator kPngName(
    [](std::string &text) -> std::string {
        const auto dot = text.find_last_of('.');
        std::string extension = dot == std::string::npos ? "" : text.substr(dot);
        // Lower case lets "shot.PNG" through. The cast to unsigned char is needed because
        // tolower() is undefined for negative values, which bytes from 0x80 up can be.
        for (char &c : extension)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Something must stand between the last slash and the dot. Without a slash npos + 1 is 0,
        // so "shot.png" passes with 0 < 4 and ".png" fails with 0 < 0; "out/.png" fails with 4 <
        // 4.
        if (extension == ".png" && text.find_last_of('/') + 1 < dot) return {};
        return "'" + text + "': the picture is written as PNG, so its name must end in .png";
    },
    "");

}  // namespace

ParseOutcome parse_options(int argc, const char *const *argv, std::ostream &out,
                           std::ostream &err) {
    // CLI11 keeps references to these fields and to the locals declared below and writes to them
    // during app.parse(). They must outlive that call, and none holds the user's value before it.
    CliOptions o;
    CLI::App app{
        "Runs a Corvale firmware image on the virtual STM32F411 board: an emulated "
        "Cortex-M4 with models of its peripherals, the MPU9250 sensor and the SSD1306 "
        "panel.",
        "corvale-sim"};
    app.set_version_flag("--version", fmt::format("corvale-sim {}", kVersion));
    app.footer(std::string(kScenarioGrammar) + "\n\n" + kLiveKeys + "\n\n" + kExitCodeTable);

    app.add_option("ELF", o.elf, "firmware image to run")->required()->type_name("FILE");
    app.add_option("--seconds", o.seconds,
                   "stop after S seconds of virtual time (default: 5 when stdout is not a terminal "
                   "and no --frames is given; on a terminal the run goes on until q)")
        ->check(kPositive)
        ->type_name("S");
    // The returned pointer is kept because --no-panel names this option in its exclusion further
    // down; the other pointers kept here serve the same kind of rule.
    auto *frames =
        app.add_option(
               "--frames", o.frames,
               "stop after N panel uploads (the product makes two before its first pass); ends "
               "as stuck (11) when no upload comes for 1 virtual second")
            ->check(kCount)
            ->type_name("N");
    bool realtime = false, fast = false;
    auto *rt = app.add_flag("--realtime", realtime,
                            "pace virtual time to the wall clock (default when stdout is a "
                            "terminal)");
    auto *ff = app.add_flag("--fast", fast, "run as fast as possible");
    rt->excludes(ff);

    std::string accel;
    auto *acc =
        app.add_option(
               "--accel", accel,
               "constant acceleration in g, each within 16 (default: the sensor lies level, "
               "0,0,1)")
            ->type_name("X,Y,Z");
    auto *sc =
        app.add_option(
               "--scenario", o.scenario,
               "acceleration (and analog inputs) over time, a CSV file (see Scenario files below)")
            ->type_name("FILE");
    std::vector<std::string> analog;
    app.add_option("--analog", analog,
                   "the voltage on an ADC1 input, 0 to 3.6 V (VREF+ 3.3 V), from the start "
                   "(repeatable; pins PA0-PA7, PB0-PB1, PC0-PC5; default 0 V)")
        ->type_name("PIN=VOLTS");
    auto *tilt = app.add_flag("--tilt", o.tilt, "built-in gentle tilt (what `make run` uses)");
    auto *none =
        app.add_flag("--no-sensor", o.no_sensor, "no accelerometer on the bus (MISO floats high)");
    // The four sources of acceleration rule each other out. CLI11 applies an exclusion in both
    // directions, so each of the six pairs is stated once.
    acc->excludes(sc, tilt, none);
    sc->excludes(tilt, none);
    tilt->excludes(none);
    // The callback runs during app.parse(), long after this lambda has returned; it may, because
    // on_i2c refers to a field of o and not to a local of the lambda. IsMember limits the value to
    // the two names, so anything but "i2c" means spi. Without the option the callback does not run
    // and the field keeps its default.
    const auto wiring = [&app](const char *name, bool &on_i2c, const std::string &what) {
        app.add_option_function<std::string>(
               name, [&on_i2c](const std::string &v) { on_i2c = v == "i2c"; }, what)
            ->check(CLI::IsMember({"spi", "i2c"}))
            ->type_name("BUS");
    };
    wiring("--panel", o.panel_on_i2c,
           "the SSD1306's wiring: spi (default, SPI1) or i2c (I2C1 at 0x3C, PB8 SCL, PB9 SDA)");
    wiring("--sensor", o.sensor_on_i2c,
           "the MPU9250's wiring: spi (default, SPI1) or i2c (I2C1 at 0x68, PB8 SCL, PB9 SDA)");
    // Without a panel no upload is ever counted: --frames would never be reached.
    app.add_flag("--no-panel", o.no_panel, "no OLED panel on the bus")->excludes(frames);

    // Excluding by name looks the option up at once, so --no-panel has to be declared before this
    // line.
    auto *png = app.add_option("--png", o.png, "write the panel as PNG at the end of the run")
                    ->check(kPngName)
                    ->excludes("--no-panel")
                    ->type_name("FILE");
    // The numbered names are derived from the --png name, so this option is refused without it.
    app.add_option("--png-every", o.png_every,
                   "also write FILE-NNNNNN.png (the upload's number) every N panel uploads")
        ->check(kCount)
        ->type_name("N")
        ->needs(png);
    app.add_option("--vcd", o.vcd,
                   "write the pins' waveforms as a VCD file, one sample per processor cycle "
                   "(about 7 MB per virtual second of the product)")
        ->check(kFileName)
        ->type_name("FILE");
    app.add_option(
           "--trace", o.trace,
           "write the bus transactions (SPI, and I2C) as JSON lines (times in processor cycles)")
        ->check(kFileName)
        ->type_name("FILE");
    app.add_option("--uart", o.uart, "write the serial console to FILE instead of stdout")
        ->check(kFileName)
        ->type_name("FILE");
    app.add_option("--uart-in", o.uart_in,
                   "send FILE's bytes to USART2's receiver at the console's rate once the "
                   "firmware turns it on (without it: stdin's bytes when stdin is a pipe)")
        ->check(kFileName)
        ->type_name("FILE");
    app.add_option("--uart1", o.uart1, "write what USART1 sends to FILE")
        ->check(kFileName)
        ->type_name("FILE");
    app.add_option("--uart6", o.uart6, "write what USART6 sends to FILE")
        ->check(kFileName)
        ->type_name("FILE");
    app.add_option("--flash-image", o.flash_image,
                   "keep the flash across runs in FILE (512 KB): loaded over the ELF's contents "
                   "at the start if it exists, written at the end; the ELF is never changed")
        ->check(kFileName)
        ->type_name("FILE");
    app.add_flag("--headless", o.headless, "no live panel in the terminal");
    app.add_option("--hse-mhz", o.hse_mhz, "frequency of the external crystal (default 8)")
        ->check(CLI::Range(1.0, 50.0, "1 to 50"))
        ->type_name("F");

    app.add_option("--gdb", o.gdb_port,
                   "wait for GDB on 127.0.0.1:PORT (0: any free port) and run as it says; "
                   "after it detaches the run goes on")
        ->check(CLI::Range(0, 65535, "0 to 65535"))
        ->type_name("PORT");

    // Switches for telling a difference apart: both give the same run, cycle for cycle.
    std::string engine = "hot";
    // The variable starts as "hot", so leaving the option out and naming the default give the same
    // hot_engine value at the end.
    app.add_option("--engine", engine,
                   "hot (default): Unicorn, and the board's own engine for hot code; unicorn: "
                   "Unicorn for everything")
        ->check(CLI::IsMember({"hot", "unicorn"}))
        ->type_name("hot|unicorn");
    // The switch is worded as a negative while the field is positive, so it is collected here and
    // inverted after the parse.
    bool no_fast_forward = false;
    app.add_flag("--no-fast-forward", no_fast_forward,
                 "run every poll loop through instead of skipping to the event it waits for");

    app.add_option("--expect-text", o.expect_texts,
                   "pass when TEXT shows on the panel or the console (repeatable: all must); "
                   "the run ends once all have")
        ->check(kText)
        ->type_name("TEXT");
    app.add_option("--fail-text", o.fail_texts,
                   "fail as soon as TEXT shows on the panel or the console (repeatable)")
        ->check(kText)
        ->type_name("TEXT");
    app.add_option("--timeout", o.timeout,
                   "virtual seconds the expected texts have to show (default: the run's length)")
        ->check(kPositive)
        ->type_name("S");
    app.add_option("--junit", o.junit, "write the checks as a JUnit XML report")->type_name("FILE");

    // The value is optional: a bare --web is treated as if the default_str had been typed. The
    // exclusions after it look the other options up by name, so this has to follow their
    // declarations; a new option that makes no sense with the page belongs in that list.
    auto *web = app.add_option("--web", o.web_port,
                               fmt::format("serve the board as a page on 127.0.0.1:PORT (default "
                                           "{}, 0: any free port) and run it from there; the URL "
                                           "is printed, Ctrl-C ends it",
                                           kDefaultWebPort))
                    ->expected(0, 1)
                    ->default_str(std::to_string(kDefaultWebPort))
                    ->check(CLI::Range(0, 65535, "0 to 65535"))
                    ->type_name("[PORT]");
    // The page makes the inputs and the downloads, and the run lasts until Ctrl-C.
    for (const char *other :
         {"--gdb", "--scenario", "--tilt", "--seconds", "--frames", "--png", "--vcd", "--trace",
          "--uart", "--uart-in", "--uart1", "--uart6", "--flash-image", "--headless",
          "--expect-text", "--fail-text", "--timeout", "--junit"})
        web->excludes(other);

    // Requests for help or the version also arrive as exceptions, and their types derive from
    // ParseError. Their handlers must therefore stand before the general one, or --help would be
    // reported as an error.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp &e) {
        // exit() prints the text asked for to out and returns CLI11's status for it, which is 0.
        // With no options in the result, main() returns that status without starting a run.
        return {std::nullopt, app.exit(e, out, err)};
    } catch (const CLI::CallForAllHelp &e) {
        return {std::nullopt, app.exit(e, out, err)};
    } catch (const CLI::CallForVersion &e) {
        return {std::nullopt, app.exit(e, out, err)};
    } catch (const CLI::ParseError &e) {
        // CLI11's exit() is bypassed here because it would return the library's own error numbers;
        // the documented status for a bad option is 2.
        err << "corvale-sim: error: " << e.what() << " (see --help)\n";
        return {std::nullopt, kExitBadOption};
    }
    if (!accel.empty()) {
        o.accel = parse_vector(accel);
        if (!o.accel) {
            err << "corvale-sim: error: --accel: expected X,Y,Z in g (three finite numbers), got '"
                << accel << "'\n";
            return {std::nullopt, kExitBadOption};
        }
        for (double g : *o.accel) {
            // The limit itself is allowed and the sign does not matter: -16 and 16 pass, 16.1 is
            // refused. The values are known to be finite, since parse_vector() turns "nan" away.
            if (std::fabs(g) <= kWidestRangeG) continue;
            err << "corvale-sim: error: --accel: " << g
                << " g is beyond the sensor's widest range (±" << kWidestRangeG << " g)\n";
            return {std::nullopt, kExitBadOption};
        }
    }
    // The first bad entry ends the parse. Good ones are added in the order given, and a pin named
    // twice yields two entries, as nothing is merged here.
    for (const std::string &text : analog) {
        CliOptions::AnalogInput input;
        const std::string error = parse_analog(text, input);
        if (!error.empty()) {
            err << "corvale-sim: error: --analog: " << error << "\n";
            return {std::nullopt, kExitBadOption};
        }
        o.analog.push_back(input);
    }
    // Both switches cannot be set at this point, because they exclude each other. With neither,
    // Auto leaves the choice to the run, which by the help text depends on whether stdout is a
    // terminal.
    o.pace = realtime ? Pace::Realtime : fast ? Pace::Fast : Pace::Auto;
    o.hot_engine = engine == "hot";
    o.fast_forward = !no_fast_forward;
    return {o, kExitOk};
}

}  // namespace corvale::sim::cli
