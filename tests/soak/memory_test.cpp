// corvale-sim's memory over long runs: a firmware that prints without end (test image
// console_flood) and one that writes a register no model implements without end (stray_writer)
// keep the resident size flat over ten times the virtual time. RUSAGE_CHILDREN holds the largest
// child so far, so each test compares a long run with the shorter one before it. These are long
// runs (label soak): under the sanitizers the resident size would be theirs, not the board's.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "paths.h"
#include "run_process.h"

namespace corvale::test {
namespace {

namespace fs = std::filesystem;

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

// A million unmodelled writes over 60 virtual s: what the board keeps of its reports is bounded,
// and each warning is given once, not for each write.
TEST(LongRunMemoryTest, EndlessUnmodelledWritesKeepMemoryFlat) {
    const auto run = [](const char *seconds) {
        return run_process(
            {sim_exe(), "--seconds", seconds, "--headless", "--fast", test_image("stray_writer")},
            300);
    };
    const ProcessResult r6 = run("6");
    ASSERT_EQ(r6.exit_code, 0) << r6.err;
    const long short_run = peak_child_kilobytes();
    const ProcessResult r60 = run("60");
    ASSERT_EQ(r60.exit_code, 0) << r60.err;
    EXPECT_LT(peak_child_kilobytes(), short_run + short_run / 10 + 4096)
        << "KB after 6 s: " << short_run;
    EXPECT_NE(r60.err.find("0x40023888"), std::string::npos) << r60.err;
    EXPECT_LT(r60.err.size(), 4096u) << "warnings are not repeated for each write";
}

}  // namespace
}  // namespace corvale::test
