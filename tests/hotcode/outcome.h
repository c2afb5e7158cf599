// Everything a run leaves that the board promises is the same whether it ran hot code itself or
// left it all to Unicorn, and the first place two such outcomes differ.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "corvale/sim/board.h"

namespace corvale::sim::test {

struct Outcome {
    StopReason stop;
    std::array<std::uint32_t, 17> regs{};  // r0-r12, sp, lr, pc, xpsr
    std::array<std::uint32_t, 32> fp{};    // s0-s31
    std::uint32_t control = 0;
    std::vector<std::uint8_t> ram;  // all of SRAM
    Cycle cycles = 0;
    std::uint64_t instructions = 0;
    std::vector<Access> log;
    std::vector<Diagnostic> diagnostics;
    std::string console;
    std::vector<std::uint8_t> panel;  // the SSD1306's display RAM
    std::uint64_t panel_uploads = 0;
    std::uint64_t hot_blocks = 0;
};

Outcome outcome_of(Board &board, const StopReason &stop);

// A board with the core test image booted to its idle loop, with hot code on or off; the
// programs under test are written into its flash from there.
std::unique_ptr<Board> idle_core_board(bool hot_code);

// "" when `on` matches `off` in everything but hot_blocks; else, in words, each register that
// differs and the first difference of each other kind, "; " between them (off's value first).
std::string differences(const Outcome &off, const Outcome &on);

}  // namespace corvale::sim::test
