// The product firmware, its readings moving (the command line's --tilt), run for ten passes with
// hot code on and off: the same trace, counts, console, panel and RAM, and most blocks hot.
#include <gtest/gtest.h>

#include "devices/mpu9250.h"
#include "outcome.h"
#include "paths.h"

namespace corvale::sim::test {
namespace {

constexpr std::uint64_t kPasses = 10;

Outcome ten_passes(bool hot) {
    BoardOptions options;
    options.run_hot_code = hot;
    Board board(options);
    board.load_elf(corvale::test::firmware_elf());
    board.sensor().set_gentle_tilt();
    const StopReason stop =
        board.run_until([&] { return board.panel_uploads() >= kPasses; }, 200'000'000);
    EXPECT_EQ(stop.kind, StopReason::Kind::Reached) << stop.message;
    return outcome_of(board, stop);
}

TEST(HotCode, FirmwareRunsAsOnUnicornAlone) {
    const Outcome off = ten_passes(false), on = ten_passes(true);
    EXPECT_EQ(off.hot_blocks, 0u);
    EXPECT_GT(on.hot_blocks, 10'000u) << "the firmware's hot loops did not run in the board";
    EXPECT_EQ(differences(off, on), "");
    EXPECT_GE(off.log.size(), 1000u);
}

}  // namespace
}  // namespace corvale::sim::test
