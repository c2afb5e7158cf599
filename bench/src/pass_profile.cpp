#include "pass_profile.h"

#include <unicorn/unicorn.h>

#include <memory>
#include <numeric>
#include <stdexcept>
#include <vector>

#include <fmt/format.h>

#include "devices/spi_bus.h"

namespace corvale::bench {

namespace {

using sim::Cycle;
using sim::StopReason;

// Generous: a pass is about 30 ms of virtual time.
constexpr double kSecondsPerPassBudget = 0.5;

void expect_reached(const StopReason &stop, const std::string &what) {
    if (stop.kind != StopReason::Kind::Reached)
        throw std::runtime_error(fmt::format("{}: {}", what, stop.message));
}

Cycle pass_budget(const sim::Board &board, unsigned passes) {
    return static_cast<Cycle>(static_cast<double>(board.hclk_hz()) * kSecondsPerPassBudget *
                              passes);
}

}  // namespace

Cycle PassBreakdown::other() const {
    const Cycle parts = std::accumulate(inclusive.begin(), inclusive.end(), Cycle{0});
    return pass > parts ? pass - parts : 0;
}

PassFigures measure_passes(sim::Board &board, const ElfFacts &elf, unsigned passes) {
    PassFigures f;
    f.passes = passes;
    f.heap_start = elf.symbol("_end").address;
    f.stack_top = elf.symbol("_estack").address;

    // The first upload is the cleared screen of the panel's start-up; pass k closes with upload
    // k + 1. Each sample is taken as that upload completes.
    struct Sample {
        Cycle cycle;
        std::uint32_t brk;
    };
    // Listeners stay with the board for its life: the record is shared and closed afterwards.
    struct Record {
        bool open = true;
        std::vector<Sample> samples;
    };
    auto record = std::make_shared<Record>();
    record->samples.reserve(passes + 1);
    board.on_frame([record, &board] {
        if (record->open) record->samples.push_back({board.cycles(), board.heap_break()});
    });
    const std::vector<Sample> &samples = record->samples;

    const StopReason stop = board.run_until([&] { return samples.size() >= passes + 1u; },
                                            pass_budget(board, passes + 1));
    expect_reached(stop, fmt::format("running {} passes", passes));
    record->open = false;
    f.hclk_hz = board.hclk_hz();

    std::uint32_t highest = 0;
    for (unsigned k = 1; k <= passes; ++k) {
        const std::uint32_t brk = samples[k].brk;
        if (brk > highest) highest = brk;
        if (brk != samples[k - 1].brk) f.heap_last_growth_pass = k;
    }
    f.heap_high_water = highest > f.heap_start ? highest - f.heap_start : 0;
    f.stack_peak = f.stack_top - board.lowest_stack_pointer();

    // Periods between the uploads that close two consecutive passes.
    Cycle sum = 0;
    for (unsigned k = 2; k <= passes; ++k) {
        const Cycle p = samples[k].cycle - samples[k - 1].cycle;
        if (k == 2 || p < f.period_min) f.period_min = p;
        if (p > f.period_max) f.period_max = p;
        sum += p;
    }
    if (passes >= 2) f.period_mean = static_cast<double>(sum) / (passes - 1);
    return f;
}

PassBreakdown profile_pass(sim::Board &board, const CallMap &map) {
    const Cycle budget = pass_budget(board, 2);
    std::optional<Part> entered;
    auto at_measured_call = [&] {
        entered = map.part_at(board.reg(UC_ARM_REG_PC));
        return entered && map.in_caller(board.reg(UC_ARM_REG_LR) & ~1u);
    };
    sim::SpiBus &bus = board.spi_bus();

    // Runs to the loop's next measured call and through it; books it into `b` if given.
    auto next_call = [&](PassBreakdown *b) {
        expect_reached(board.run_until(at_measured_call, budget), "finding the loop's next call");
        const Part part = *entered;
        const std::uint32_t ret = board.reg(UC_ARM_REG_LR) & ~1u;
        const Cycle enter = board.cycles();

        const std::size_t before = bus.transactions().size();
        auto previous_bits = bus.on_frame_bits;
        const bool upload = b && part == Part::Upload;
        if (upload) {
            // The master's serial clock as it clocks the upload's frames.
            bus.on_frame_bits = [&, b](std::uint16_t mosi, std::uint16_t miso,
                                       const sim::SpiFrameFormat &format, Cycle s, Cycle e) {
                if (b->bit_cycles == 0) b->bit_cycles = format.bit_cycles;
                if (previous_bits) previous_bits(mosi, miso, format, s, e);
            };
        }
        expect_reached(board.run_until_address(ret, budget),
                       fmt::format("returning from {}", part_key(part)));
        if (upload) {
            bus.on_frame_bits = previous_bits;
            const auto &all = bus.transactions();
            for (std::size_t i = before; i < all.size(); ++i) {
                if (all[i].device == "SSD1306") b->upload_bytes += all[i].mosi.size();
            }
        }
        if (b) {
            const auto index = static_cast<unsigned>(part);
            b->inclusive[index] += board.cycles() - enter;
            ++b->calls[index];
        }
        return part;
    };

    // Line up on the start of a pass: the loop's return from its wait.
    while (next_call(nullptr) != Part::Wait) {
    }
    PassBreakdown b;
    const Cycle start = board.cycles();
    while (next_call(&b) != Part::Wait) {
    }
    b.pass = board.cycles() - start;
    return b;
}

}  // namespace corvale::bench
