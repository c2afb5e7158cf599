// The shell user firmware: line editing over USART2's receive interrupt with printf answers, the
// reset flags (after power-on and a software reset), and the IWDG kept alive by TIM10 until the
// shell starves it. What a terminal shows, on the Board API and through corvale-sim --uart-in.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "run_process.h"
#include "user_board.h"

namespace corvale::sim::test {
namespace {

constexpr const char *kBoot = "boot: POR PIN BOR\r\n> ";

class Shell {
  public:
    Shell() {
        user.board.set_uart_input_open(2, true);
        user.run_seconds(0.01);
    }
    // Types `text` and lets the shell answer; returns what the console showed meanwhile.
    std::string type(const std::string &text, double seconds = 0.02) {
        const std::size_t before = user.board.console().size();
        user.board.uart_input(2, {text.begin(), text.end()});
        user.run_seconds(seconds);
        return user.board.console().substr(before);
    }
    UserBoard user{"shell"};
};

struct EditCase {
    const char *name;
    const char *typed;
    const char *shown;
};

void PrintTo(const EditCase &c, std::ostream *os) {
    *os << c.name;
}

class ShellEditing : public ::testing::TestWithParam<EditCase> {};

TEST_P(ShellEditing, EchoesEditsAndAnswers) {
    Shell shell;
    EXPECT_EQ(shell.user.board.console(), kBoot);
    EXPECT_EQ(shell.type(GetParam().typed), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ShellEditing,
    ::testing::Values(
        EditCase{"Help", "help\r", "help\r\nhelp flags up wdg starve reboot\r\n> "},
        EditCase{"CrLfIsOneEnd", "help\r\n", "help\r\nhelp flags up wdg starve reboot\r\n> "},
        EditCase{"LfAlone", "\n", "\r\n> "},
        EditCase{"Backspace", "hx\bel\x7Fp\r", "hx\b \bel\b \bp\r\nunknown: hep\r\n> "},
        EditCase{"BackspaceOnEmptyLine", "\b\r", "\r\n> "},
        EditCase{"KillLine", "abc\x15up\r", "abc\b \b\b \b\b \bup\r\nup 10 ms\r\n> "},
        EditCase{"ControlCharacterRings", "\x01\r", "\a\r\n> "},
        EditCase{"LineFull", "0123456789abcdef0123456789abcdefX\r",
                 "0123456789abcdef0123456789abcdef\a\r\nunknown: "
                 "0123456789abcdef0123456789abcdef\r\n> "}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Shell, ResetFlagsClearOnRmvf) {
    Shell shell;
    EXPECT_EQ(shell.type("flags\r"), "flags\r\nflags: POR PIN BOR\r\n> ");
    EXPECT_EQ(shell.type("flags\r"), "flags\r\nflags:\r\n> ");
}

TEST(Shell, RebootIsASoftwareResetWithItsFlags) {
    Shell shell;
    EXPECT_EQ(shell.type("flags\r"), "flags\r\nflags: POR PIN BOR\r\n> ");
    EXPECT_EQ(shell.type("reboot\r"), "reboot\r\nrebooting\r\nboot: SFT PIN\r\n> ");
}

TEST(Shell, WatchdogFedByTim10ResetsTheChipOnceStarved) {
    Shell shell;
    EXPECT_EQ(shell.type("flags\rwdg\r"),
              "flags\r\nflags: POR PIN BOR\r\n> wdg\r\nwatchdog on\r\n> ");
    // Fed every 100 ms, reloaded to 250 ms: alive for a second.
    shell.user.run_seconds(1.0);
    EXPECT_EQ(shell.type("up\r").substr(0, 7), "up\r\nup ");
    const Cycle starved = shell.user.board.cycles();
    EXPECT_EQ(shell.type("starve\r", 0.2), "starve\r\nstarving\r\n> ");
    // The last refresh came less than 100 ms before: the reset comes 150-250 ms after.
    const std::string reboot = shell.type("", 0.06);
    EXPECT_EQ(reboot, "boot: IWDG PIN\r\n> ");
    const Cycle reset_at =
        shell.user.board.console_bytes()[shell.user.board.console().size() - reboot.size()].start;
    const double after_ms = static_cast<double>(reset_at - starved) / 16'000;
    EXPECT_GT(after_ms, 150.0);
    EXPECT_LT(after_ms, 251.0);
}

TEST(Shell, CommandLineRunTakesItsInputFromUartIn) {
    namespace fs = std::filesystem;
    const fs::path in = fs::temp_directory_path() / ("corvale-shell-" + std::to_string(getpid()));
    std::ofstream(in) << "flags\rwdg\rstarve\r";
    const corvale::test::ProcessResult r = corvale::test::run_process(
        {corvale::test::sim_exe(), "--headless", "--no-panel", "--seconds", "4.2", "--uart-in",
         in.string(), corvale::test::test_image("shell")});
    fs::remove(in);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // Starved before its first refresh, the watchdog counts down from 0xFFF: 4096 ms.
    EXPECT_EQ(r.out.substr(0, r.out.find("\npanel: none\n")),
              "boot: POR PIN BOR\r\n> flags\r\nflags: POR PIN BOR\r\n> wdg\r\nwatchdog on\r\n> "
              "starve\r\nstarving\r\n> boot: IWDG PIN\r\n> ");
    EXPECT_NE(r.err.find("IWDG watchdog reset at 4.09"), std::string::npos) << r.err;
}

TEST(Shell, ReceiverAtAnotherRateIsWarnedOfWithoutAnInstructionAddress) {
    // The console's bytes arrive on the pin, not from an instruction: the warning names the
    // register and the cycle, and no pc.
    namespace fs = std::filesystem;
    const fs::path in =
        fs::temp_directory_path() / ("corvale-shell9600-" + std::to_string(getpid()));
    std::ofstream(in) << "flags\r";
    const corvale::test::ProcessResult r = corvale::test::run_process(
        {corvale::test::sim_exe(), "--headless", "--no-panel", "--seconds", "0.2", "--uart-in",
         in.string(), corvale::test::test_image("shell_9600")});
    fs::remove(in);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto at = r.err.find("USART2 receives at 9598 baud but the console sends at 115200");
    ASSERT_NE(at, std::string::npos) << r.err;
    const std::string line = r.err.substr(at, r.err.find('\n', at) - at);
    EXPECT_NE(line.find("(address 0x40004404, cycle "), std::string::npos) << line;
    EXPECT_EQ(line.find("pc "), std::string::npos) << line;
}

}  // namespace
}  // namespace corvale::sim::test
