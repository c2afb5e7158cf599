// The firmware's own figures on the virtual board: memory high-water marks and pass periods over
// many passes, then one pass taken apart by the functions the loop calls. Everything here is
// virtual time, so the figures repeat exactly from run to run.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "call_map.h"
#include "corvale/sim/board.h"
#include "elf_facts.h"

namespace corvale::bench {

struct PassFigures {
    unsigned passes = 0;
    std::uint64_t hclk_hz = 0;
    std::uint32_t heap_start = 0;        // _end
    std::uint32_t heap_high_water = 0;   // bytes above _end
    unsigned heap_last_growth_pass = 0;  // 0: the break never moved during the passes
    std::uint32_t stack_top = 0;         // _estack
    std::uint32_t stack_peak = 0;        // bytes below _estack
    sim::Cycle period_min = 0, period_max = 0;
    double period_mean = 0;
};

struct PassBreakdown {
    sim::Cycle pass = 0;  // from one return of delay to the next
    std::array<sim::Cycle, kPartCount> inclusive{};
    std::array<unsigned, kPartCount> calls{};
    sim::Cycle other() const;  // the loop's own instructions between the calls
    // The upload's serial traffic.
    std::uint64_t upload_bytes = 0;
    sim::Cycle bit_cycles = 0;  // processor cycles per serial clock period during the upload
    sim::Cycle upload_wire() const { return upload_bytes * 8 * bit_cycles; }
};

// Runs `passes` passes from reset (the panel upload closes each one). Throws std::runtime_error
// when the run stops for any other reason.
PassFigures measure_passes(sim::Board &board, const ElfFacts &elf, unsigned passes);

// Takes the next whole pass apart: inclusive cycles of every call the loop makes, by part.
PassBreakdown profile_pass(sim::Board &board, const CallMap &map);

}  // namespace corvale::bench
