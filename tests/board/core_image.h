// The board-core test image (tests/images/board_core.S) on a fresh board.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "corvale/sim/board.h"
#include "paths.h"

namespace corvale::sim::test {

inline std::unique_ptr<Board> core_board(BoardOptions options = {}, bool boot = true) {
    auto board = std::make_unique<Board>(options);
    board->load_elf(corvale::test::test_image("board_core"));
    if (boot) {
        // Reset_Handler opens the FPU, then parks in idle.
        const StopReason stop = board->run_until_symbol("idle", 10'000);
        EXPECT_EQ(stop.kind, StopReason::Kind::Reached) << stop.message;
    }
    return board;
}

}  // namespace corvale::sim::test
