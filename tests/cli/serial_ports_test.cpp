// corvale-sim's serial ports: --uart-in feeds USART2's receiver (a missing file is refused),
// stdin does when it is a pipe, and --uart1/--uart6 hold what USART1 and USART6 sent; the
// usart_echo image echoes USART2's input back on its transmitter.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "paths.h"
#include "run_process.h"

namespace corvale::test {
namespace {

namespace fs = std::filesystem;

// A file that can't be opened gives an empty string, not an error, so comparing with "" doesn't
// show that the file exists.
std::string contents(const fs::path &file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class SerialPortsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time apart; tests within one
        // process reuse the name, which works because TearDown removes the directory before the
        // next SetUp.
        dir_ = fs::temp_directory_path() / ("corvale-serial-" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(SerialPortsTest, UartInIsEchoedAndEachPortWritesItsOwnFile) {
    const std::string input = "Echo me, 0123456789!\n";
    // The temporary stream closes at the end of this statement, so the input is on disk before the
    // simulator opens it.
    std::ofstream(dir_ / "in.txt", std::ios::binary) << input;
    const ProcessResult r = run_process(
        {sim_exe(), "--headless", "--seconds", "0.01", "--uart-in", (dir_ / "in.txt").string(),
         "--uart", (dir_ / "out.txt").string(), "--uart1", (dir_ / "one.txt").string(), "--uart6",
         (dir_ / "six.txt").string(), test_image("usart_echo")});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(contents(dir_ / "out.txt"), input) << "every byte back, none lost";
    // The two ports send different texts, so swapped output files would fail here.
    EXPECT_EQ(contents(dir_ / "one.txt"), "USART1 says hello\n");
    EXPECT_EQ(contents(dir_ / "six.txt"), "USART6 says hello\n");
}

TEST_F(SerialPortsTest, StdinPipeFeedsUsart2WhenHeadless) {
    std::ofstream(dir_ / "in.txt", std::ios::binary) << "piped";
    // Two runs in one shell: the first has /dev/null as stdin, a device and not a pipe, the second
    // reads from cat through a pipe. The shell returns the status of its last command, so
    // r.exit_code is the second simulator's.
    const std::string command = sim_exe() + " --headless --seconds 0.01 --uart " +
                                (dir_ / "out.txt").string() + " " + test_image("usart_echo") +
                                " < /dev/null; cat " + (dir_ / "in.txt").string() + " | " +
                                sim_exe() + " --headless --seconds 0.01 --uart " +
                                (dir_ / "piped.txt").string() + " " + test_image("usart_echo");
    const ProcessResult r = run_process({"sh", "-c", command});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(contents(dir_ / "out.txt"), "") << "stdin not a pipe: no input";
    EXPECT_EQ(contents(dir_ / "piped.txt"), "piped");
}

TEST_F(SerialPortsTest, MissingUartInputIsRefusedBeforeTheRun) {
    const ProcessResult r = run_process({sim_exe(), "--headless", "--seconds", "0.01", "--uart-in",
                                         (dir_ / "absent.txt").string(), test_image("usart_echo")});
    // Status 3 is distinct from 10 and 11, which end a run whose firmware parks or gets stuck.
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_NE(r.err.find("absent.txt"), std::string::npos) << r.err;
    // One newline means the refusal is a single line, with no other complete line on stderr.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

}  // namespace
}  // namespace corvale::test
