// Record and replay: the inputs made in a session, written as a scenario, replay through
// `corvale-sim --scenario` (and a Board with the scenario as its sensor's source) to the same
// panel and console, cycle for cycle.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "devices/mpu9250.h"
#include "devices/scenario.h"
#include "run_process.h"
#include "view/png.h"
#include "web_fixture.h"

namespace corvale::test {
namespace {

namespace fs = std::filesystem;
using sim::Cycle;
using sim::web::Session;

sim::BoardOptions as_the_command_line() {
    sim::BoardOptions options;
    options.strict = false;  // what corvale-sim runs with
    return options;
}

class ReplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("corvale-replay-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string &name) const { return (dir_ / name).string(); }
    std::string write_scenario(const Session &session) const {
        const std::string file = path("recorded.csv");
        std::ofstream(file) << session.scenario_text();
        return file;
    }
    // corvale-sim's run; its summary's cycle count.
    Cycle run_sim(std::vector<std::string> args) const {
        args.insert(args.begin(), {sim_exe(), "--headless"});
        const ProcessResult r = run_process(args, 120);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        std::smatch m;
        const std::string all = r.out + r.err;
        if (!std::regex_search(all, m, std::regex(R"(s virtual, (\d+) cycles)"))) {
            ADD_FAILURE() << "no summary in: " << all;
            return 0;
        }
        return std::stoull(m[1]);
    }
    fs::path dir_;
};

// Tilts (steps, at odd cycles inside passes) and the button on the product: the panel after
// the same number of uploads; and at a virtual time, the cycle count.
TEST_F(ReplayTest, ProductReplaysToTheSamePanelCycleForCycle) {
    Session session(firmware_elf(), as_the_command_line(), {0.1, 0.2, 0.9});
    session.advance_frames(4, kFrameBudget);
    session.tilt({0.5, 0, 0.86});
    session.advance(77'777);
    session.tilt({0.5, -0.25, 0.8});  // a step inside a pass, after its sensor read or not
    session.press_button(true);
    session.advance_frames(3, kFrameBudget);
    session.advance(250'001);
    session.tilt({-0.3, 0.6, -0.75});
    session.press_button(false);
    session.advance_frames(8, kFrameBudget);
    const auto at_15 = session.state();
    ASSERT_EQ(at_15.frames, 15u);
    ASSERT_EQ(panel_text(session, at_15.panel)[0], "ax=0.30") << "the last tilt shows";
    // On to a time given in decimal, as --seconds takes it.
    constexpr double kSeconds = 0.6;
    const sim::Board &b = session.board();
    Cycle target = b.cycles() + static_cast<Cycle>((kSeconds - b.seconds()) * b.hclk_hz());
    while (b.seconds_at(target) < kSeconds) ++target;
    while (b.seconds_at(target - 1) >= kSeconds) --target;
    session.advance(target - b.cycles());
    const auto at_time = session.state();
    const std::string scenario = write_scenario(session);

    // corvale-sim --scenario, to the same upload and to the same time.
    const std::string png = path("replayed.png");
    run_sim({"--frames", "15", "--scenario", scenario, "--png", png, firmware_elf()});
    EXPECT_EQ(read_panel_png(png).ascii(), at_15.panel.ascii());
    const Cycle cycles =
        run_sim({"--seconds", "0.6", "--scenario", scenario, "--png", png, firmware_elf()});
    EXPECT_EQ(cycles, at_time.cycles);
    EXPECT_EQ(read_panel_png(png).ascii(), at_time.panel.ascii());

    // A Board with the scenario as its sensor's source.
    sim::Board board(as_the_command_line());
    board.load_elf(firmware_elf());
    board.sensor().set_scenario(sim::Scenario::load(scenario));
    board.run_for(at_time.cycles);
    EXPECT_EQ(board.cycles(), at_time.cycles);
    EXPECT_EQ(board.panel().panel_image(board.cycles()).ascii(), at_time.panel.ascii());
    EXPECT_EQ(board.sensor().latched_g(), session.board().sensor().latched_g());
}

// The button at odd cycles: the image prints how many polls came before each change, so a press
// replayed even a poll (some 17 cycles) away prints another number.
TEST_F(ReplayTest, ButtonChangesReplayOnTheSamePoll) {
    Session session(test_image("button_stamp"), as_the_command_line());
    session.advance(1'234'567);
    session.press_button(true);
    session.advance(345'679);
    session.press_button(false);
    session.advance(2'000'003);
    session.press_button(true);
    session.tilt({0, 1, 0});  // at the cycle of a button change: one time, two lines
    session.advance(999'999);
    session.press_button(false);
    constexpr double kSeconds = 0.9;
    const Cycle end = static_cast<Cycle>(kSeconds * 16e6);  // HSI all along
    session.advance(end - session.board().cycles());
    const std::string console = session.console_since(0);
    ASSERT_NE(console.find("pressed"), std::string::npos) << console;

    const std::string uart = path("console.txt");
    const Cycle cycles = run_sim({"--seconds", "0.9", "--scenario", write_scenario(session),
                                  "--uart", uart, test_image("button_stamp")});
    EXPECT_EQ(cycles, session.board().cycles());
    std::ifstream in(uart);
    const std::string replayed{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(replayed, console);
}

// What the exported file says: a step as two lines at one time, the button column, and the
// console input it cannot carry named in its comments.
TEST(ScenarioExport, WritesStepsButtonAndWhatItCannotCarry) {
    Session session(test_image("usart_echo"));
    session.advance(16'000);
    session.tilt({0.5, 0, 0.75});
    session.press_button(true);
    session.advance(1'000);
    session.type("hi");
    const std::string text = session.scenario_text();
    const double t1 = session.board().seconds_at(16'000);
    const std::string step = fmt::format("{},0,0,1\n{},0.5,0,0.75,1\n", t1, t1);
    EXPECT_NE(text.find("time_s,x,y,z,button\n0,0,0,1,0\n" + step), std::string::npos) << text;
    EXPECT_NE(text.find("NOT\n# replayed"), std::string::npos) << text;
    EXPECT_NE(text.find(" 68 69\n"), std::string::npos) << text;
    const sim::Scenario parsed = sim::Scenario::parse(text);
    EXPECT_EQ(parsed.at(std::nextafter(t1, 0.0)), (sim::Vec3{0, 0, 1}));
    EXPECT_EQ(parsed.at(t1), (sim::Vec3{0.5, 0, 0.75}));
    ASSERT_EQ(parsed.button_changes().size(), 1u);
    EXPECT_EQ(parsed.button_changes()[0].seconds, t1);
}

}  // namespace
}  // namespace corvale::test
