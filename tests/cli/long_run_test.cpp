// A firmware that prints without end (test image console_flood): what the board keeps of the
// console is a bounded tail; and --frames ends a run that makes no uploads. (corvale-sim's memory
// over long runs: tests/soak/memory_test.cpp.)
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "corvale/sim/board.h"
#include "paths.h"
#include "run_process.h"

namespace corvale::test {
namespace {

namespace fs = std::filesystem;
using sim::Board;

constexpr sim::Cycle kSecond = 16'000'000;  // the image stays on the 16 MHz HSI

// The tail is the end of the stream and has a bound; the count is the stream's length.
TEST(BoardConsoleTest, KeepsTheLastBytesAndCountsThemAll) {
    Board board;
    board.load_elf(test_image("console_flood"));
    std::string stream;
    board.on_serial(
        [&](const sim::SerialByte &b) { stream.push_back(static_cast<char>(b.value)); });
    board.run_for(15 * kSecond);  // about 172 KB at 115200 baud: the tail wraps twice
    ASSERT_GT(stream.size(), 2 * Board::kConsoleTail);
    EXPECT_EQ(board.console_total(), stream.size());
    const std::string &tail = board.console();
    EXPECT_GE(tail.size(), Board::kConsoleTail);
    EXPECT_LT(tail.size(), 2 * Board::kConsoleTail);
    EXPECT_EQ(tail, stream.substr(stream.size() - tail.size()));
    ASSERT_EQ(board.console_bytes().size(), tail.size());
    EXPECT_EQ(board.console_bytes().back().value, static_cast<std::uint8_t>(stream.back()));
}

// --frames waits for uploads; an image that makes none ends after the board's stuck time (1 s)
// instead of running for ever.
TEST(FramesLimitTest, NoUploadForTheStuckTimeEndsTheRun) {
    const ProcessResult r = run_process({sim_exe(), "--headless", "--frames", "3", "--uart",
                                         "/dev/null", test_image("console_flood")},
                                        60);
    EXPECT_EQ(r.exit_code, 11) << r.err;
    EXPECT_NE(r.err.find("stuck: no panel upload for 1.000 s (0 of the 3 frames asked for)"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("corvale-sim: 1.000 s virtual"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace corvale::test
