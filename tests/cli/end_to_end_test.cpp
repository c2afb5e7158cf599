// corvale-sim run as a script would run it, on the real firmware image: what it prints, the
// pictures and traces it writes, and how they agree with each other.
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "corvale/sim/board.h"
#include "paths.h"
#include "run_process.h"
#include "screen_reader.h"
#include "sigrok.h"

namespace corvale::test {
namespace {

namespace fs = std::filesystem;

class EndToEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("corvale-e2e-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string &name) const { return (dir_ / name).string(); }

    ProcessResult sim(std::vector<std::string> args, unsigned timeout = 60) const {
        args.insert(args.begin(), sim_exe());
        return run_process(args, timeout);
    }

    fs::path dir_;
};

// The lines under "panel text:" in the command's output.
std::vector<std::string> printed_panel_text(const std::string &out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line == "panel text:") {
            inside = true;
        } else if (inside && line.rfind("  ", 0) == 0) {
            lines.push_back(line.substr(2));
        } else if (inside) {
            break;
        }
    }
    return lines;
}

// The firmware's font, for reading pictures: from the image itself.
std::vector<std::string> text_of(const sim::PanelImage &image) {
    sim::Board board;
    board.load_elf(firmware_elf());
    return read_lines(board, image);
}

// Four uploads: the blank one of the panel's start-up, then passes 0, 1 and 2 of the loop, so
// the last picture shows counter 2 and the second one counter 0.
TEST_F(EndToEndTest, FramesRunPrintsAndPicturesThePanel) {
    const auto r = sim({"--frames", "4", "--png", path("panel.png"), "--png-every", "2",
                        "--headless", "--accel", "0.5,-0.25,1", firmware_elf()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The firmware reads each axis with the opposite sign of the sensor's own.
    const std::vector<std::string> expected = {"ax=-0.50", "ay=0.25", "az=-1.00", "2"};
    EXPECT_EQ(printed_panel_text(r.out), expected) << r.out;
    EXPECT_NE(r.out.find(", 4 frames, no faults\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.rfind("corvale-sim: "), r.out.rfind('\n', r.out.size() - 2) + 1)
        << "the summary is the last line";

    EXPECT_EQ(text_of(read_panel_png(path("panel.png"))), expected);
    EXPECT_EQ(text_of(read_panel_png(path("panel-000004.png"))), expected);
    EXPECT_EQ(text_of(read_panel_png(path("panel-000002.png"))),
              (std::vector<std::string>{"ax=-0.50", "ay=0.25", "az=-1.00", "0"}));
    EXPECT_FALSE(fs::exists(path("panel-000001.png")));
    EXPECT_FALSE(fs::exists(path("panel-000003.png")));
}

struct SensorCase {
    const char *name;
    std::vector<std::string> options;
    const char *scenario;  // written to a file and passed with --scenario when not null
    std::vector<std::string> lines;
};
void PrintTo(const SensorCase &c, std::ostream *os) {
    *os << c.name;
}

class SensorOptionTest : public EndToEndTest, public ::testing::WithParamInterface<SensorCase> {};

// Each way of feeding the sensor reaches the panel (three uploads: the second pass shows "1").
TEST_P(SensorOptionTest, ReadingsReachThePanel) {
    const SensorCase &c = GetParam();
    std::vector<std::string> args = {"--frames", "3", "--headless"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    if (c.scenario != nullptr) {
        std::ofstream(path("motion.csv")) << c.scenario;
        args.insert(args.end(), {"--scenario", path("motion.csv")});
    }
    args.push_back(firmware_elf());
    const auto r = sim(args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(printed_panel_text(r.out), c.lines) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Sources, SensorOptionTest,
    ::testing::Values(
        SensorCase{"Default", {}, nullptr, {"ax=0.00", "ay=0.00", "az=-1.00", "1"}},
        SensorCase{"Accel",
                   {"--accel", "-1.5,0.75,0.125"},
                   nullptr,
                   {"ax=1.50", "ay=-0.75", "az=-0.12", "1"}},
        // Held before the first point and after the last: the whole run reads the last one.
        SensorCase{"Scenario",
                   {},
                   "time_s,x,y,z\n0,0.25,0,1\n0.001,0.5,-0.5,0\n",
                   {"ax=-0.50", "ay=0.50", "az=0.00", "1"}},
        // MISO floats high: six 0xFF bytes are counts of -1, which read +1/16384 g.
        SensorCase{"NoSensor", {"--no-sensor"}, nullptr, {"ax=0.00", "ay=0.00", "az=0.00", "1"}},
        // Tilted 20 degrees toward +X at the start, circling once in 6 s: when the second pass
        // reads the sensor (some 35 ms in, 2.1 degrees turned) gravity's X part is still
        // sin 20 = 0.34 g and its Y part is sin 20 * sin 2.1 = 0.013 g.
        SensorCase{"Tilt", {"--tilt"}, nullptr, {"ax=-0.34", "ay=-0.01", "az=-0.94", "1"}}),
    [](const auto &info) { return std::string(info.param.name); });

// The README's scenario command, run from the source tree with the shipped example: the board is
// put down tipped toward +Y at 2.5 s and held there.
TEST_F(EndToEndTest, ShippedScenarioRunsAsTheReadmeSays) {
    std::ifstream readme(source_file("README.md"));
    const std::string text((std::istreambuf_iterator<char>(readme)), {});
    EXPECT_NE(text.find("corvale-sim --scenario examples/shake.csv --seconds 10 build/corvale.elf"),
              std::string::npos);
    const auto r = run_process({"sh", "-c",
                                "cd \"$0\" && exec \"$1\" --headless --scenario examples/shake.csv "
                                "--seconds 3 \"$2\"",
                                source_file(""), sim_exe(), firmware_elf()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto lines = printed_panel_text(r.out);
    ASSERT_EQ(lines.size(), 4u) << r.out;
    EXPECT_EQ(lines[0], "ax=0.00");
    EXPECT_EQ(lines[1], "ay=-0.50");
    EXPECT_EQ(lines[2], "az=-0.87");
}

// Before the first upload the panel is blank: its picture is printed, but no empty text block.
TEST_F(EndToEndTest, BlankPanelHasNoTextBlock) {
    const auto r = sim({"--seconds", "0.001", "--headless", firmware_elf()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("\u2514"), std::string::npos) << "the picture's frame: " << r.out;
    EXPECT_EQ(r.out.find("panel text:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(", 0 frames, no faults"), std::string::npos) << r.out;
}

TEST_F(EndToEndTest, WithoutPanelTheRunSaysSo) {
    const auto r = sim({"--seconds", "0.1", "--no-panel", "--headless", firmware_elf()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("panel: none\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(", 0 frames, no faults"), std::string::npos) << r.out;
}

// The waveforms, decoded by sigrok, carry exactly the bytes of the bus trace, device by device.
TEST_F(EndToEndTest, VcdDecodesToTheTracedBytes) {
    const auto r = sim({"--seconds", "0.1", "--vcd", path("wires.vcd"), "--trace",
                        path("bus.jsonl"), "--headless", "--accel", "0.12,0.5,-1", firmware_elf()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The summary says how large the VCD grew.
    const auto size_at = r.out.find("no faults; " + path("wires.vcd") + " ");
    ASSERT_NE(size_at, std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" MB\n", size_at), std::string::npos) << r.out;

    std::map<std::string, std::vector<std::uint8_t>> mosi, miso;
    std::size_t panel_brackets = 0;
    std::ifstream trace(path("bus.jsonl"));
    std::string line;
    auto append = [](std::vector<std::uint8_t> &to, const std::string &hex) {
        std::istringstream in(hex);
        unsigned value;
        while (in >> std::hex >> value) to.push_back(static_cast<std::uint8_t>(value));
    };
    while (std::getline(trace, line)) {
        const auto json = nlohmann::json::parse(line);
        const std::string device = json.at("device");
        append(mosi[device], json.at("mosi"));
        append(miso[device], json.at("miso"));
        panel_brackets += device == "SSD1306";
        EXPECT_EQ(json.contains("dc"), device == "SSD1306") << line;
        EXPECT_TRUE(json.at("end_cycle").is_number() || json.value("unfinished", false)) << line;
    }
    // Start-up: 29 commands and a full upload (32 brackets); then 32 per pass, about 3 passes.
    EXPECT_GE(panel_brackets, 29u + 32u * 3);
    ASSERT_FALSE(mosi["MPU9250"].empty());

    // One sample per cycle at 16 MHz, as the file says: sigrok imports it at that rate directly.
    std::ifstream vcd(path("wires.vcd"));
    const std::string vcd_text((std::istreambuf_iterator<char>(vcd)), {});
    EXPECT_NE(vcd_text.find("$timescale 62500 ps $end"), std::string::npos);
    const std::string wires = "spi:clk=PA5_SCK:mosi=PA7_MOSI:miso=PA6_MISO:cs=";
    EXPECT_EQ(sigrok_decode(path("wires.vcd"), wires + "PA1_CS_OLED", "spi=mosi"), mosi["SSD1306"]);
    EXPECT_EQ(sigrok_decode(path("wires.vcd"), wires + "PA0_CS_MPU", "spi=mosi"), mosi["MPU9250"]);
    EXPECT_EQ(sigrok_decode(path("wires.vcd"), wires + "PA0_CS_MPU", "spi=miso"), miso["MPU9250"]);
}

// Without a terminal and without a limit the command runs five virtual seconds and ends, so a
// script never hangs on it.
// The switches for telling a difference apart change how the board runs the firmware, never
// what it does: every combination gives the same summary, console and bus trace.
TEST_F(EndToEndTest, EngineAndFastForwardSwitchesGiveTheSameRun) {
    std::string first_trace, first_summary;
    for (const auto &switches :
         std::vector<std::vector<std::string>>{{"--engine", "hot"},
                                               {"--engine", "unicorn"},
                                               {"--engine", "hot", "--no-fast-forward"},
                                               {"--engine", "unicorn", "--no-fast-forward"}}) {
        const std::string name = fmt::format("{}", fmt::join(switches, ""));
        SCOPED_TRACE(name);
        std::vector<std::string> args = {"--seconds", "0.2", "--headless", "--trace",
                                         path(name + ".jsonl")};
        args.insert(args.end(), switches.begin(), switches.end());
        args.push_back(firmware_elf());
        const auto r = sim(args, 120);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        std::ifstream file(path(name + ".jsonl"));
        const std::string trace((std::istreambuf_iterator<char>(file)), {});
        const std::string summary = r.out.substr(r.out.rfind("corvale-sim: "));
        if (first_trace.empty()) {
            ASSERT_FALSE(trace.empty());
            first_trace = trace;
            first_summary = summary;
            continue;
        }
        EXPECT_EQ(summary, first_summary);
        EXPECT_TRUE(trace == first_trace) << "the bus trace differs";
    }
}

TEST_F(EndToEndTest, BadEngineIsRefusedInOneLine) {
    const auto r = sim({"--engine", "qemu", firmware_elf()});
    EXPECT_NE(r.exit_code, 0);
    EXPECT_EQ(r.err.rfind("corvale-sim: error: --engine", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
}

TEST_F(EndToEndTest, WithoutTerminalOrLimitRunsFiveSeconds) {
    const auto r = sim({firmware_elf()}, 180);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("corvale-sim: 5.000 s virtual, "), std::string::npos) << r.out;
    // A pass is the 30 ms pause plus the sample, the formatting and the upload (about 40 ms in
    // all): at most 167 uploads in 5 s, and over 100 unless a pass grew past 50 ms.
    const auto frames_at = r.out.find(" frames, no faults");
    ASSERT_NE(frames_at, std::string::npos) << r.out;
    const auto number_at = r.out.rfind(", ", frames_at) + 2;
    const int frames = std::stoi(r.out.substr(number_at, frames_at - number_at));
    EXPECT_GT(frames, 100);
    EXPECT_LT(frames, 168);
    ASSERT_EQ(printed_panel_text(r.out).size(), 4u) << r.out;
    // The five seconds may end while an upload is on its way, with the counter's rows (pages 3
    // and 4) already sent: the panel then shows the pass after the last complete frame.
    const std::string counter = printed_panel_text(r.out)[3];
    EXPECT_TRUE(counter == std::to_string(frames - 2) || counter == std::to_string(frames - 1))
        << "counter " << counter << " after " << frames << " frames";
}

}  // namespace
}  // namespace corvale::test
