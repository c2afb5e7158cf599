/*
 * Measures what armed breakpoints cost a debugger's continue. Each measurement builds a new board,
 * plants its points in flash away from the firmware's code, and times one continue over a fixed
 * cycle budget. The two settings run in pairs, and each is reduced to its own median.
 */
#include "debug_speed.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <vector>

#include <fmt/format.h>

#include "corvale/sim/board.h"
#include "devices/spi_bus.h"

namespace corvale::bench {
namespace {

// Far beyond the image in flash: never run, so every point costs its check and no stop.
constexpr std::uint32_t kUnusedFlash = 0x0804'0000;

double continue_speed(const std::string &elf, unsigned points, double virtual_seconds) {
    sim::BoardOptions options;
    options.access_log_capacity = 0;
    sim::Board board(options);
    board.load_elf(elf);
    board.spi_bus().set_recording(false);
    board.set_debugging(true);
    // Two bytes apart, as Thumb instructions are halfword aligned: 1000 points span 0x08040000 to
    // 0x080407CE.
    for (unsigned i = 0; i < points; ++i) board.set_breakpoint(kUnusedFlash + 2 * i, true);
    const auto cycles =
        static_cast<sim::Cycle>(virtual_seconds * static_cast<double>(board.hclk_hz()));
    const auto begin = std::chrono::steady_clock::now();
    const sim::DebugStop stop = board.debug_run(false, cycles);
    const auto end = std::chrono::steady_clock::now();
    // Only an exhausted cycle budget counts; a breakpoint stop or an early end would give a speed
    // over a shorter run.
    if (stop.kind != sim::DebugStop::Kind::Board ||
        stop.reason.kind != sim::StopReason::Kind::Budget)
        throw std::runtime_error(fmt::format("debug speed run stopped before {} s: {}",
                                             virtual_seconds, stop.reason.message));
    // The board is new and ran nothing before the clock was read, so its total virtual time is
    // that of the run.
    return board.seconds() / std::chrono::duration<double>(end - begin).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

DebugSpeed measure_debug_speed(const std::string &elf, double virtual_seconds, unsigned runs) {
    std::vector<double> one, thousand;
    // Alternated, so that a slower stretch of the machine weighs on both alike.
    for (unsigned r = 0; r < runs; ++r) {
        one.push_back(continue_speed(elf, 1, virtual_seconds));
        thousand.push_back(continue_speed(elf, 1000, virtual_seconds));
    }
    return {median(one), median(thousand)};
}

}  // namespace corvale::bench
