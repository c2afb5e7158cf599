// corvale-sim with option values at the far ends of what it accepts: each run must end where the
// other limit puts it, with status 0, instead of ending at once, hanging or overflowing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "paths.h"
#include "run_process.h"

namespace corvale::test {
namespace {

struct BoundCase {
    const char *name;
    std::vector<std::string> args;  // before the ELF
    const char *summary;            // part of the closing line
};

class CliBounds : public ::testing::TestWithParam<BoundCase> {};

TEST_P(CliBounds, EndsWhereTheOtherLimitSays) {
    std::vector<std::string> argv = {sim_exe(), "--headless", "--fast"};
    for (const auto &a : GetParam().args) argv.push_back(a);
    argv.push_back(firmware_elf());
    const ProcessResult r = run_process(argv, 60);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    EXPECT_NE(r.out.find(GetParam().summary), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, CliBounds,
    ::testing::Values(
        // More cycles than 64 bits hold: the frames end the run.
        BoundCase{"HugeSeconds", {"--seconds", "1e300", "--frames", "2"}, " 2 frames, no faults"},
        // The largest count there is: the seconds end the run.
        BoundCase{"LargestFrames",
                  {"--frames", "18446744073709551615", "--seconds", "0.1"},
                  "0.100 s virtual"},
        BoundCase{"TinySeconds", {"--seconds", "1e-9"}, "0.000 s virtual"}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvale::test
