// corvale-bench in its quick modes: it exits cleanly, and its JSON is well-formed and holds every
// figure with its row texts and numbers. Values are not judged against targets here: that is the
// bench's own table, and wall-clock figures never decide a test.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "paths.h"
#include "run_process.h"

namespace corvale::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// One way of running the bench: its extra arguments, and whether they leave the speed figures
// measured or skipped, which decides what the test expects of them.
struct QuickMode {
    const char *name;
    std::vector<std::string> args;
    bool speed_measured;
};

class BenchJsonTest : public ::testing::TestWithParam<QuickMode> {
  protected:
    void SetUp() override {
        // The mode's name and the process id keep test processes running side by side from sharing
        // a file.
        file_ = fs::temp_directory_path() / (std::string("corvale-bench-") + GetParam().name + "-" +
                                             std::to_string(getpid()) + ".json");
    }
    // Removing a file that does not exist is no error, so this also holds when the bench ended
    // before writing one.
    void TearDown() override { fs::remove(file_); }
    fs::path file_;
};

// Every numeric field a figure must carry, by figure.
const std::vector<std::pair<std::string, std::vector<std::string>>> kFigures{
    {"flash_used", {"bytes", "text", "rodata", "data_load"}},
    {"static_ram", {"bytes", "data", "bss", "heap_stack_reservation"}},
    {"heap_high_water", {"bytes", "last_growth_pass"}},
    {"stack_peak", {"bytes", "lowest_sp"}},
    {"pass_period", {"cycles_max", "cycles_min", "ms_max", "hclk_hz"}},
    {"pass_period_moving", {"cycles_max", "cycles_min", "ms_max"}},
    {"stack_peak_moving", {"bytes"}},
    {"pass_breakdown", {"pass_cycles", "work_cycles"}},
    {"spi_efficiency", {"ratio", "upload_bytes", "serial_clock_hz", "upload_cycles"}},
    {"board_speed", {}},
    {"blink_speed", {}},
    {"breakpoint_cost", {}},
    {"long_run_memory", {}},
    {"long_run_memory_printing", {}},
    {"vcd_decode", {}},
};
// The shares a pass is split into; each must appear under pass_breakdown with its own cycle count.
const std::vector<std::string> kParts{"sensor_read", "conversion", "formatting", "text_drawing",
                                      "upload",      "wait",       "other"};

// Runs the bench as a child process, then checks its JSON against the tables above and against the
// text it printed. ASSERT guards what later lines depend on, such as a key about to be looked up;
// EXPECT lets the remaining figures still be checked.
TEST_P(BenchJsonTest, WritesEveryFigure) {
    std::vector<std::string> argv{CORVALE_BENCH_EXE};
    argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());
    // The image path goes last, after the mode's options and the output file.
    argv.insert(argv.end(), {"--json", file_.string(), firmware_elf()});
    const ProcessResult r = run_process(argv, 120);
    ASSERT_EQ(r.exit_code, 0) << r.err;

    std::ifstream in(file_);
    ASSERT_TRUE(in) << "no JSON written";
    // With exceptions off, malformed text gives a discarded value, which the next line turns into
    // a plain test failure.
    const json doc = json::parse(in, nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << "JSON does not parse";
    ASSERT_TRUE(doc.contains("figures"));
    const json &figures = doc["figures"];
    // The loop below finds a missing figure; the equal count also catches one added to the bench
    // but not to kFigures.
    EXPECT_EQ(figures.size(), kFigures.size());
    // A missing key reads as 0 and fails; 20 is what both modes pass as --passes, so a new mode
    // must pass it too.
    EXPECT_EQ(doc.value("passes", 0), 20);

    for (const auto &[key, numbers] : kFigures) {
        SCOPED_TRACE(key);
        // Must stop here on a missing key: operator[] on a const json object requires the key to
        // exist.
        ASSERT_TRUE(figures.contains(key));
        const json &f = figures[key];
        for (const char *text : {"figure", "value", "target", "status"}) {
            ASSERT_TRUE(f.contains(text) && f[text].is_string()) << text;
            EXPECT_FALSE(f[text].get<std::string>().empty()) << text;
            // The table shows the same row.
            if (std::string(text) != "status") {
                // Status is left out of this comparison; the other three texts must occur in the
                // printed output exactly as they stand in the JSON.
                EXPECT_NE(r.out.find(f[text].get<std::string>()), std::string::npos) << text;
            }
        }
        const std::string status = f["status"];
        EXPECT_TRUE(status == "ok" || status == "MISSED" || status == "skipped") << status;
        for (const std::string &n : numbers) {
            EXPECT_TRUE(f.contains(n) && f[n].is_number()) << n;
        }
    }

    const json &parts = figures["pass_breakdown"]["parts"];
    for (const std::string &p : kParts) {
        SCOPED_TRACE(p);
        ASSERT_TRUE(parts.contains(p));
        // The parser stores only non-negative integers as unsigned, so 12 passes while -1 and 12.0
        // fail.
        EXPECT_TRUE(parts[p]["cycles"].is_number_unsigned());
    }

    const json &cost = figures["breakpoint_cost"];
    // Comparing two bools checks both directions: skipped when speed is not measured, and not
    // skipped when it is.
    EXPECT_EQ(cost["status"] == "skipped", !GetParam().speed_measured);
    EXPECT_EQ(cost["ratio"].is_number(), GetParam().speed_measured);

    const json &speed = figures["board_speed"];
    EXPECT_EQ(speed["status"] == "skipped", !GetParam().speed_measured);
    for (const char *mode : {"fast_forward", "stepping", "asleep"}) {
        SCOPED_TRACE(mode);
        // Without measurement each mode must still have its key, holding null, so there are no
        // fields to look into.
        if (!GetParam().speed_measured) {
            EXPECT_TRUE(speed[mode].is_null());
            continue;
        }
        ASSERT_TRUE(speed[mode].is_object());
        EXPECT_TRUE(speed[mode]["ratio"].is_number());
        EXPECT_TRUE(speed[mode]["mips"].is_number());
        // One run, from --speed-runs 1 in the ShortSpeed arguments; the two must change together.
        EXPECT_EQ(speed[mode]["runs"].size(), 1u);
    }
}

// The names become part of the test names, where googletest accepts only letters, digits and
// underscores, and also part of the JSON file's name.
INSTANTIATE_TEST_SUITE_P(
    QuickModes, BenchJsonTest,
    ::testing::Values(QuickMode{"NoSpeed", {"--passes", "20", "--no-speed"}, false},
                      QuickMode{"ShortSpeed",
                                {"--passes", "20", "--speed-runs", "1", "--speed-seconds", "0.05"},
                                true}),
    [](const auto &info) { return std::string(info.param.name); });

// A failure to open the image must end in exit code 1 and a message naming the path.
TEST(BenchErrorsTest, MissingImageIsOneLineError) {
    const ProcessResult r =
        run_process({CORVALE_BENCH_EXE, "--no-speed", "/nonexistent/corvale.elf"}, 30);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("/nonexistent/corvale.elf"), std::string::npos) << r.err;
    // Counting newlines wants exactly one: extra lines fail, and so does a message without its
    // line end.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

}  // namespace
}  // namespace corvale::test
