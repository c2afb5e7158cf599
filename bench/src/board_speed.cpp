/*
 * Times a firmware image on fresh simulated boards and reduces the runs to median figures. Each
 * pass loads the image, optionally boots it to idle and redirects it to another symbol, then runs
 * a fixed cycle budget between two clock readings. A pass that ends for any other reason throws,
 * so the medians rest on complete runs alone.
 */
#include "board_speed.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include <fmt/format.h>
#include <unicorn/unicorn.h>

#include "corvale/sim/board.h"
#include "devices/spi_bus.h"

namespace corvale::bench {

namespace {

// Works on a copy, so the caller's order survives the sort; v must hold at least one value. 1, 2,
// 3, 4 gives (2 + 3) / 2 = 2.5.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

SpeedFigures measure_speed(const std::string &elf, bool fast_forward, double virtual_seconds,
                           unsigned runs, const std::string &entry) {
    SpeedFigures f;
    f.fast_forward = fast_forward;
    for (unsigned r = 0; r < runs; ++r) {
        sim::BoardOptions options;
        options.fast_forward = fast_forward;
        options.run_hot_code = fast_forward;  // stepping: every block on Unicorn
        // As a long command-line run: no access log and no record of bus transactions, which
        // would only grow (tens of thousands of entries a virtual second).
        options.access_log_capacity = 0;
        sim::Board board(options);
        board.load_elf(elf);
        board.spi_bus().set_recording(false);
        if (!entry.empty()) {
            const sim::StopReason boot = board.run_until_symbol("idle", 1'000'000);
            if (boot.kind != sim::StopReason::Kind::Reached)
                throw std::runtime_error(fmt::format("{} did not boot: {}", elf, boot.message));
            // Only the program counter is set here: the entry code starts with the stack as the
            // boot left it at idle.
            board.set_reg(UC_ARM_REG_PC, board.symbol(entry));
        }
        // Virtual time spent booting is subtracted later, so it does not raise the ratio.
        const double start_seconds = board.seconds();
        // Computed after any boot, from the clock rate reported then: 2 s at 16 MHz is 32,000,000
        // cycles.
        const auto cycles =
            static_cast<sim::Cycle>(virtual_seconds * static_cast<double>(board.hclk_hz()));

        const auto begin = std::chrono::steady_clock::now();
        const sim::StopReason stop = board.run_for(cycles);
        const auto end = std::chrono::steady_clock::now();

        if (stop.kind != sim::StopReason::Kind::Budget)
            throw std::runtime_error(
                fmt::format("speed run stopped before {} s: {}", virtual_seconds, stop.message));
        SpeedRun run;
        run.virtual_seconds = board.seconds() - start_seconds;
        run.wall_seconds = std::chrono::duration<double>(end - begin).count();
        run.instructions = board.instructions();
        f.runs.push_back(run);
    }
    std::vector<double> ratios, mips;
    for (const SpeedRun &r : f.runs) {
        ratios.push_back(r.ratio());
        mips.push_back(r.mips());
    }
    f.median_ratio = median(ratios);
    f.median_mips = median(mips);
    return f;
}

}  // namespace corvale::bench
