// corvale-sim's command line.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace corvale::sim::cli {

inline constexpr const char *kVersion = "0.1.0";
inline constexpr std::uint16_t kDefaultWebPort = 8411;  // --web without a port

enum class Pace { Auto, Realtime, Fast };  // Auto: real time when stdout is a terminal

struct CliOptions {
    std::string elf;
    std::optional<double> seconds;
    std::optional<std::uint64_t> frames;
    Pace pace = Pace::Auto;
    std::optional<std::array<double, 3>> accel;  // g
    std::string scenario;
    // --analog PIN=VOLTS: the voltage on an ADC1 input, checked (periph/adc.h).
    struct AnalogInput {
        std::string pin;
        double volts;
    };
    std::vector<AnalogInput> analog;
    bool tilt = false;
    bool no_sensor = false;
    bool no_panel = false;
    bool panel_on_i2c = false;   // --panel i2c
    bool sensor_on_i2c = false;  // --sensor i2c
    bool headless = false;
    std::string png;
    std::uint64_t png_every = 0;  // 0: only at the end
    std::string vcd;
    std::string trace;
    std::string uart;          // empty: stdout
    std::string uart1, uart6;  // USART1's and USART6's output; empty: none
    std::string uart_in;       // bytes for USART2's receiver; empty: stdin if it is a pipe
    // Kept across runs: read at the start if it exists, written at the end.
    std::string flash_image;
    double hse_mhz = 8.0;
    std::optional<std::uint16_t> gdb_port;  // serve GDB on 127.0.0.1 before the run (0: any port)
    std::optional<std::uint16_t> web_port;  // serve the board's page on 127.0.0.1 (0: any port)
    bool hot_engine = true;    // --engine hot: the board's own engine runs hot code (unicorn: not)
    bool fast_forward = true;  // --no-fast-forward turns off skipping clock-governed poll loops
    // Checks for CI: texts the panel or console must show (all), must not show (any), the
    // virtual seconds they have, and a JUnit XML report of them.
    std::vector<std::string> expect_texts;
    std::vector<std::string> fail_texts;
    std::optional<double> timeout;
    std::string junit;
};

struct ParseOutcome {
    std::optional<CliOptions> options;  // absent: the program ends with exit_code
    int exit_code = 0;
};

// Help and version go to `out`; a bad option is one line "corvale-sim: error: ..." on `err`.
ParseOutcome parse_options(int argc, const char *const *argv, std::ostream &out, std::ostream &err);

}  // namespace corvale::sim::cli
