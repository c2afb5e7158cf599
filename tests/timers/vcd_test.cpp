// PWM seen as a logic analyser sees it: corvale-sim's --vcd of a firmware that puts PWM 1 on PA3
// (tests/images/pwm_tim2.S) has PA3 high for 250 cycles of every 1000.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "paths.h"
#include "run_process.h"

namespace corvale::sim::test {
namespace {

namespace fs = std::filesystem;

struct Change {
    std::uint64_t ps;
    char value;
};

// The changes of the channel named `name` in a VCD file, and the file's timescale.
std::vector<Change> channel(const std::string &text, const std::string &name,
                            std::uint64_t &timescale_ps) {
    std::istringstream in(text);
    std::string word, id;
    std::vector<Change> out;
    std::uint64_t now = 0;
    while (in >> word) {
        if (word == "$timescale") {
            in >> timescale_ps;
        } else if (word == "$var") {
            std::string type, width, code, var;
            in >> type >> width >> code >> var;
            if (var == name) id = code;
        } else if (word[0] == '#') {
            now = std::stoull(word.substr(1));
        } else if ((word[0] == '0' || word[0] == '1') && !id.empty() && word.substr(1) == id) {
            out.push_back({now, word[0]});
        }
    }
    return out;
}

TEST(PwmVcd, Pa3IsHighAQuarterOfEveryPeriod) {
    const fs::path vcd =
        fs::temp_directory_path() / ("corvale-pwm-" + std::to_string(getpid()) + ".vcd");
    const corvale::test::ProcessResult r =
        corvale::test::run_process({corvale::test::sim_exe(), "--headless", "--seconds", "0.001",
                                    "--vcd", vcd.string(), corvale::test::test_image("pwm_tim2")});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::ifstream in(vcd);
    std::stringstream text;
    text << in.rdbuf();
    fs::remove(vcd);
    std::uint64_t scale = 0;
    const std::vector<Change> changes = channel(text.str(), "PA3", scale);
    ASSERT_GT(scale, 0u);
    ASSERT_GE(changes.size(), 20u) << "16 periods of 1000 cycles in 1 ms";
    const std::uint64_t cycle_ps = 1'000'000'000'000 / 16'000'000 / scale;  // per unit
    std::size_t first = 0;  // the first rise: at CC4E, a few cycles before CEN
    while (first < changes.size() && changes[first].value != '1') ++first;
    for (std::size_t i = first + 4; i + 1 < changes.size(); i += 2) {
        SCOPED_TRACE(i);
        ASSERT_EQ(changes[i].value, '1');
        EXPECT_EQ((changes[i + 1].ps - changes[i].ps) / cycle_ps, 250u) << "high";
        EXPECT_EQ((changes[i].ps - changes[i - 2].ps) / cycle_ps, 1000u) << "period";
    }
}

}  // namespace
}  // namespace corvale::sim::test
