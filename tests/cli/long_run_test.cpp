// Long runs of a firmware that prints without end (test image console_flood): what the board
// keeps of the console is a bounded tail, corvale-sim's memory stays flat over ten times the
// virtual time, and the --uart file still gets every byte.
#include <gtest/gtest.h>

#include <sys/resource.h>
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
    board.run_for(30 * kSecond);  // about 345 KB at 115200 baud
    ASSERT_GT(stream.size(), 2 * Board::kConsoleTail);
    EXPECT_EQ(board.console_total(), stream.size());
    const std::string &tail = board.console();
    EXPECT_GE(tail.size(), Board::kConsoleTail);
    EXPECT_LT(tail.size(), 2 * Board::kConsoleTail);
    EXPECT_EQ(tail, stream.substr(stream.size() - tail.size()));
    ASSERT_EQ(board.console_bytes().size(), tail.size());
    EXPECT_EQ(board.console_bytes().back().value, static_cast<std::uint8_t>(stream.back()));
}

long peak_child_kilobytes() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss;
}

// The peak resident size of every child so far: after a 600 s run it may exceed that of a 60 s
// run only by a margin (the console kept whole grew by 0.46 MB per virtual second: 250 MB).
TEST(LongRunMemoryTest, PrintingFirmwareStaysFlatAndItsConsoleFileComplete) {
    const fs::path dir = fs::temp_directory_path() / ("corvale-long-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string uart = (dir / "console.txt").string();
    const auto run = [&](const char *seconds) {
        const ProcessResult r = run_process({sim_exe(), "--headless", "--fast", "--seconds",
                                             seconds, "--uart", uart, test_image("console_flood")},
                                            300);
        EXPECT_EQ(r.exit_code, 0) << r.err;
    };
    run("60");
    const long short_run = peak_child_kilobytes();
    run("600");
    const long long_run = peak_child_kilobytes();
    EXPECT_LT(long_run, short_run + short_run / 10 + 4096) << "KB after 60 s: " << short_run;

    // Lines 0, 1, ... each once and in order, the last one perhaps cut by the end of the run.
    std::ifstream in(uart);
    std::string line;
    unsigned long expected = 0;
    while (std::getline(in, line)) {
        if (in.eof()) break;
        ASSERT_EQ(line, "console flood line " + std::to_string(expected)) << uart;
        ++expected;
    }
    EXPECT_GT(expected, 600UL * 11'000 / 25) << "about 25 bytes a line at 11.5 KB/s";
    fs::remove_all(dir);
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
