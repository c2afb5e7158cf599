// A probe image (tests/images: one exporting `idle`, `load_word` and `store_word`) on a fresh
// board, run to its idle loop, and single word accesses made by the core itself: through the
// bus, the clock gates and the access log, as the firmware's own would be.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "corvale/sim/board.h"
#include "paths.h"

namespace corvale::test {

inline std::unique_ptr<sim::Board> probe_at_idle(const std::string &image) {
    auto board = std::make_unique<sim::Board>();
    board->load_elf(test_image(image));
    const sim::StopReason stop = board->run_until_symbol("idle", 10'000);
    EXPECT_EQ(stop.kind, sim::StopReason::Kind::Reached) << stop.message;
    return board;
}

inline std::uint32_t load(sim::Board &board, std::uint32_t address) {
    const sim::CallResult r = board.call("load_word", {address});
    EXPECT_EQ(r.stop.kind, sim::StopReason::Kind::Reached) << r.stop.message;
    return r.r0;
}

inline void store(sim::Board &board, std::uint32_t address, std::uint32_t value) {
    const sim::CallResult r = board.call("store_word", {address, value});
    EXPECT_EQ(r.stop.kind, sim::StopReason::Kind::Reached) << r.stop.message;
}

}  // namespace corvale::test
