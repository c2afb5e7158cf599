// corvale-sim with a scenario's button column on tests/images/ports_probe.S, seen in --vcd: the
// press pulls PC13 low at its time, the EXTI15_10 handler toggles LD2 on PA5 microseconds later,
// the release raises PC13 again and interrupts nothing (the probe takes falling edges only).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "paths.h"
#include "run_process.h"

namespace corvale::test {
namespace {

namespace fs = std::filesystem;

using Changes = std::vector<std::pair<std::uint64_t, char>>;  // ps, level

// Every value change of each named wire after the initial dump, at its time in picoseconds.
std::map<std::string, Changes> read_vcd(const std::string &path) {
    std::ifstream in(path);
    std::map<std::string, std::string> name_of;  // id -> name
    std::map<std::string, Changes> changes;
    std::string line;
    std::uint64_t time = 0, unit_ps = 1;
    bool dumped = false;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "$timescale") {
            std::string unit;
            words >> unit_ps >> unit;
            EXPECT_EQ(unit, "ps");
        } else if (first == "$var") {
            std::string wire, width, id, name;
            words >> wire >> width >> id >> name;
            name_of[id] = name;
        } else if (first == "$end") {
            dumped = true;
        } else if (!first.empty() && first[0] == '#') {
            time = std::stoull(first.substr(1)) * unit_ps;
        } else if (dumped && !first.empty() && (first[0] == '0' || first[0] == '1')) {
            changes[name_of.at(first.substr(1))].emplace_back(time, first[0]);
        }
    }
    return changes;
}

TEST(ButtonVcd, ScenarioPressShowsOnPc13AndTheLedOnPa5) {
    const fs::path dir = fs::temp_directory_path() / ("corvale-button-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string scenario = (dir / "press.csv").string(), vcd = (dir / "pins.vcd").string();
    std::ofstream(scenario) << "time_s,x,y,z,button\n0,0,0,1,0\n0.2,0,0,1,1\n0.3,0,0,1,0\n";
    const ProcessResult r = run_process({sim_exe(), "--headless", "--seconds", "0.5", "--scenario",
                                         scenario, "--vcd", vcd, test_image("ports_probe")});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("no faults"), std::string::npos) << r.out;
    const auto changes = read_vcd(vcd);
    fs::remove_all(dir);

    constexpr std::uint64_t kMs = 1'000'000'000;  // ps
    ASSERT_EQ(changes.count("PC13"), 1u);
    const Changes &pc13 = changes.at("PC13");
    ASSERT_EQ(pc13.size(), 2u);
    EXPECT_EQ(pc13[0], std::make_pair(200 * kMs, '0')) << "pressed at 0.2 s, the core asleep";
    EXPECT_EQ(pc13[1], std::make_pair(300 * kMs, '1')) << "released at 0.3 s";
    ASSERT_EQ(changes.count("PA5_SCK"), 1u) << "LD2's pin on its named channel";
    const Changes &pa5 = changes.at("PA5_SCK");
    ASSERT_EQ(pa5.size(), 1u) << "one toggle: the release is a rising edge";
    EXPECT_EQ(pa5[0].second, '1');
    EXPECT_GT(pa5[0].first, pc13[0].first);
    EXPECT_LT(pa5[0].first, pc13[0].first + kMs / 200) << "within 5 us of the press";
}

}  // namespace
}  // namespace corvale::test
