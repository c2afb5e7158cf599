// The virtual board's own speed: how many virtual seconds of the firmware it runs per wall-clock
// second. The only wall-clock figure of the bench, so it is the median of several runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvale::bench {

struct SpeedRun {
    double virtual_seconds = 0;
    double wall_seconds = 0;
    std::uint64_t instructions = 0;
    double ratio() const { return virtual_seconds / wall_seconds; }  // x real time
    double mips() const { return static_cast<double>(instructions) / wall_seconds / 1e6; }
};

struct SpeedFigures {
    bool fast_forward = true;
    std::vector<SpeedRun> runs;
    double median_ratio = 0;
    double median_mips = 0;
};

// `runs` fresh boards, each running the image from reset for `virtual_seconds`, or, given an
// `entry` symbol, from there once the image has reached its `idle` symbol. Throws
// std::runtime_error when a run stops before its time is up.
SpeedFigures measure_speed(const std::string &elf, bool fast_forward, double virtual_seconds,
                           unsigned runs, const std::string &entry = "");

}  // namespace corvale::bench
