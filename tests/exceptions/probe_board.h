// The exception-model test image (tests/images/exception_probe.S) on a fresh board, and what
// its handlers leave in RAM.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "corvale/sim/board.h"
#include "paths.h"

namespace corvale::sim::test {

inline std::unique_ptr<Board> probe_board(BoardOptions options = {}) {
    auto board = std::make_unique<Board>(options);
    board->load_elf(corvale::test::test_image("exception_probe"));
    const StopReason stop = board->run_until_symbol("idle", 10'000);
    EXPECT_EQ(stop.kind, StopReason::Kind::Reached) << stop.message;
    return board;
}

// The marks the handlers and the thread left, in order.
inline std::vector<std::uint32_t> marks(const Board &board) {
    std::vector<std::uint32_t> out;
    const std::uint32_t n = board.read_u32(board.symbol("mark_count"));
    for (std::uint32_t i = 0; i < n && i < 32; ++i)
        out.push_back(board.read_u32(board.symbol("marks") + 4 * i));
    return out;
}

}  // namespace corvale::sim::test
