// Figures of corvale-sim itself over long runs, measured on the program as users run it (child
// processes): its peak resident memory after 600 virtual seconds against 10 (the product, and an
// image that prints without end), and how long sigrok-cli takes to decode a 10 s VCD of the
// product against the run that wrote it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace corvale::bench {

struct ChildRun {
    int status = -1;  // exit status, or 128 + signal
    double wall_seconds = 0;
    long peak_kilobytes = 0;  // ru_maxrss
};

// Runs `argv` (argv[0] looked up in PATH) with stdin and stdout on /dev/null.
ChildRun run_child(const std::vector<std::string> &argv);

struct MemoryFigures {
    long short_kb = 0;  // 10 virtual s
    long long_kb = 0;   // 600 virtual s
    double growth() const {
        return short_kb ? static_cast<double>(long_kb - short_kb) / static_cast<double>(short_kb)
                        : 0.0;
    }
};
// Throws std::runtime_error when a run fails.
MemoryFigures measure_long_run_memory(const std::string &sim, const std::string &elf,
                                      double short_seconds, double long_seconds);

struct DecodeFigures {
    double run_seconds = 0;     // corvale-sim writing the VCD
    double decode_seconds = 0;  // sigrok-cli decoding the panel's SPI bytes from it
    double vcd_megabytes = 0;
    double ratio() const { return run_seconds > 0 ? decode_seconds / run_seconds : 0.0; }
};
// Empty when sigrok-cli is not installed. Throws std::runtime_error when a run fails.
std::optional<DecodeFigures> measure_vcd_decode(const std::string &sim, const std::string &elf,
                                                double virtual_seconds);

}  // namespace corvale::bench
