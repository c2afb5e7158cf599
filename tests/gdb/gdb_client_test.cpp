// corvale-sim --gdb with the real client: gdb-multiarch loads the firmware's symbols, connects,
// breaks, reads variables and registers, steps, watches, detaches; the board then finishes its
// run as usual.
#include <regex>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "paths.h"
#include "run_process.h"
#include "sim_process.h"

namespace corvale::test {
namespace {

constexpr unsigned kBoundSeconds = 120;  // for each process; far above what a pass takes

// Every number in `text` after `label`, in order.
std::vector<long> values_after(const std::string &text, const std::string &label) {
    std::vector<long> out;
    const std::regex pattern(label + R"(=(-?\d+))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
         it != std::sregex_iterator(); ++it) {
        out.push_back(std::stol((*it)[1]));
    }
    return out;
}

std::string first_match(const std::string &text, const std::string &pattern) {
    std::smatch m;
    return std::regex_search(text, m, std::regex(pattern)) ? m[1].str() : "";
}

std::vector<std::string> gdb_command(std::uint16_t port, const std::vector<std::string> &commands) {
    std::vector<std::string> argv = {"gdb-multiarch",
                                     "-batch",
                                     "-nx",
                                     "-ex",
                                     "set architecture arm",
                                     "-ex",
                                     "file " + firmware_elf(),
                                     "-ex",
                                     fmt::format("target remote 127.0.0.1:{}", port)};
    for (const auto &c : commands) {
        argv.push_back("-ex");
        argv.push_back(c);
    }
    return argv;
}

TEST(GdbClient, BreaksReadsStepsWatchesAndDetachesThenTheRunFinishes) {
    SimProcess sim(
        {"--gdb", "0", "--headless", "--seconds", "1", "--accel", "0.5,0,0", firmware_elf()});
    const auto port = sim.wait_for_server(kBoundSeconds);
    ASSERT_TRUE(port) << sim.err();

    const ProcessResult gdb =
        run_process(gdb_command(*port,
                                {
                                    "break SSD1306_UpdateScreen",
                                    "continue",  // the panel's start-up upload
                                    "printf \"hit count=%d\\n\", count",
                                    "continue",  // the loop's first pass
                                    "printf \"hit count=%d zz=%s\\n\", count, zz",
                                    "print ax",
                                    "printf \"pc=%u\\n\", $pc",
                                    "stepi",
                                    "printf \"pc=%u\\n\", $pc",
                                    "next",  // the loop's head to the first command of page 0
                                    "step",  // into that command's function
                                    "bt",
                                    "continue",
                                    "printf \"hit count=%d zz=%s\\n\", count, zz",
                                    "set $s0 = 1.25",
                                    "print $s0",
                                    "info registers s0",
                                    "info registers pc sp xpsr msp fpscr",
                                    "delete",
                                    "watch count",
                                    "continue",
                                    "printf \"watched count=%d\\n\", count",
                                    "detach",
                                }),
                    kBoundSeconds);
    SCOPED_TRACE("gdb stdout:\n" + gdb.out + "\ngdb stderr:\n" + gdb.err);
    EXPECT_EQ(gdb.exit_code, 0);
    EXPECT_EQ(gdb.err.find("rror"), std::string::npos);

    // Three stops at the breakpoint; the counter moves by one a pass, and zz holds the count
    // the pass drew (the one before its increment).
    const auto counts = values_after(gdb.out, "hit count");
    ASSERT_EQ(counts.size(), 3u);
    EXPECT_EQ(counts[1], counts[0] + 1);
    EXPECT_EQ(counts[2], counts[1] + 1);
    EXPECT_NE(gdb.out.find(fmt::format("hit count={} zz={}\n", counts[1], counts[1] - 1)),
              std::string::npos);
    EXPECT_NE(gdb.out.find(fmt::format("hit count={} zz={}\n", counts[2], counts[2] - 1)),
              std::string::npos);
    EXPECT_NE(gdb.out.find("Breakpoint 1, SSD1306_UpdateScreen ()"), std::string::npos);

    // The firmware negates the sensor's axes: +0.5 g on X reads as -0.5.
    EXPECT_NE(gdb.out.find("= -0.5\n"), std::string::npos);

    // stepi moves by one Thumb instruction.
    const auto pcs = values_after(gdb.out, "pc");
    ASSERT_EQ(pcs.size(), 2u);
    EXPECT_TRUE(pcs[1] - pcs[0] == 2 || pcs[1] - pcs[0] == 4) << pcs[0] << " -> " << pcs[1];

    // next goes to the page loop's first command, step into its function; the backtrace
    // unwinds through the stack in RAM to main.
    EXPECT_NE(gdb.out.find("SSD1306_WRITECOMMAND(static_cast<uint8_t>(kSetPageStart + page));"),
              std::string::npos);
    EXPECT_NE(first_match(gdb.out, R"(\n(#0  SSD1306_WRITECOMMAND) \(command=)"), "");
    EXPECT_NE(first_match(gdb.out, R"(\n(#1  0x[0-9a-f]+ in SSD1306_UpdateScreen) \(\))"), "");
    EXPECT_NE(first_match(gdb.out, R"(\n(#2  0x[0-9a-f]+ in main) \(\))"), "");

    // The FP register written through GDB reads back, as a float and raw.
    EXPECT_NE(gdb.out.find("= 1.25\n"), std::string::npos);
    EXPECT_NE(first_match(gdb.out, R"(s0\s+1.25\s+\(raw (0x3fa00000)\))"), "");
    for (const char *reg : {"pc", "sp", "xpsr", "msp", "fpscr"}) {
        EXPECT_NE(first_match(gdb.out, std::string("\n(") + reg + R"()\s+0x[0-9a-f]+)"), "") << reg;
    }

    // The watchpoint triggers on the next write of the counter, with its old and new value.
    EXPECT_NE(gdb.out.find("watchpoint 2: count"), std::string::npos);
    const std::string old_value = first_match(gdb.out, R"(Old value = (\d+))");
    const std::string new_value = first_match(gdb.out, R"(New value = (\d+))");
    ASSERT_NE(old_value, "");
    EXPECT_EQ(std::stol(old_value), counts[2]);
    EXPECT_EQ(new_value, std::to_string(counts[2] + 1));
    // GDB stepped over the storing instruction itself: the stop is still in main.
    EXPECT_NE(first_match(gdb.out, R"(New value = \d+\n(main) \(\) at )"), "");
    EXPECT_EQ(values_after(gdb.out, "watched count"), std::vector<long>{counts[2] + 1});
    EXPECT_NE(gdb.out.find("detached"), std::string::npos);

    // Detached, the board runs its second of virtual time and ends as a plain run does.
    const auto status = sim.wait_exit(kBoundSeconds);
    ASSERT_TRUE(status) << "corvale-sim did not end after the detach";
    EXPECT_EQ(*status, 0) << sim.err();
    EXPECT_NE(first_match(sim.out(),
                          R"((corvale-sim: 1\.000 s virtual, \d+ cycles, \d+ frames, no faults))"),
              "")
        << sim.out();
}

TEST(GdbClient, MonitorCommandsResetHaltAndHelpInWords) {
    SimProcess sim({"--gdb", "0", "--headless", "--seconds", "1", firmware_elf()});
    const auto port = sim.wait_for_server(kBoundSeconds);
    ASSERT_TRUE(port) << sim.err();
    const ProcessResult gdb = run_process(gdb_command(*port,
                                                      {
                                                          "break main",
                                                          "continue",
                                                          "monitor help",
                                                          "monitor halt",
                                                          "monitor reset",
                                                          "maint flush register-cache",
                                                          "info symbol $pc",
                                                          "monitor bogus",
                                                          "continue",
                                                          "detach",
                                                      }),
                                          kBoundSeconds);
    SCOPED_TRACE("gdb stdout:\n" + gdb.out + "\ngdb stderr:\n" + gdb.err);
    // The target's console text goes to GDB's stderr in batch mode.
    for (const char *line : {"  reset ", "  halt ", "  help "}) {
        EXPECT_NE(gdb.err.find(line), std::string::npos) << line;
    }
    EXPECT_NE(first_match(gdb.err, R"((corvale-sim: halted at 0x[0-9a-f]{8}))"), "");
    EXPECT_NE(first_match(gdb.err, R"((corvale-sim: board reset, halted at 0x[0-9a-f]{8}))"), "");
    // After the reset the target is at the reset handler, and runs to main again.
    EXPECT_NE(gdb.out.find("Reset_Handler in section .text"), std::string::npos);
    const std::regex hit(R"(Breakpoint 1, main \(\))");
    EXPECT_EQ(std::distance(std::sregex_iterator(gdb.out.begin(), gdb.out.end(), hit),
                            std::sregex_iterator()),
              2);
    EXPECT_NE(gdb.err.find("unknown monitor command 'bogus'"), std::string::npos);
    EXPECT_NE(gdb.err.find("Protocol error with Rcmd"), std::string::npos);
    EXPECT_EQ(gdb.err.find("does not support"), std::string::npos);
    EXPECT_EQ(sim.wait_exit(kBoundSeconds), 0) << sim.err();
}

}  // namespace
}  // namespace corvale::test
