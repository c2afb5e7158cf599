// The README's debugging commands as it writes them: the corvale-sim line and the gdb-multiarch
// line of its Debugging section, run with the paths of this build tree and, as the only change,
// a free port for the README's (another program may have 3333). GDB then uses the commands the
// section names and detaches; the board finishes its run.
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gdb/listener.h"
#include "paths.h"
#include "run_process.h"
#include "sim_process.h"

namespace corvale::test {
namespace {

constexpr unsigned kBoundSeconds = 120;

// The indented command lines of the README's Debugging section.
std::vector<std::string> debugging_commands() {
    std::ifstream in(source_file("README.md"));
    std::string line;
    bool inside = false;
    std::vector<std::string> commands;
    while (std::getline(in, line)) {
        if (line.starts_with("## ")) inside = line == "## Debugging";
        if (inside && line.starts_with("    ")) commands.push_back(line.substr(4));
    }
    return commands;
}

// Words as a shell splits them, double quotes kept together; the README's paths become this
// build tree's and its port `port`.
std::vector<std::string> words(const std::string &command, const std::string &port) {
    std::vector<std::string> out;
    std::string word;
    bool quoted = false, any = false;
    for (char c : command) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (c == ' ' && !quoted) {
            if (any) out.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any) out.push_back(word);
    for (std::string &w : out) {
        w = std::regex_replace(w, std::regex("build/host/corvale-sim"), sim_exe());
        w = std::regex_replace(w, std::regex("build/corvale\\.elf"), firmware_elf());
        w = std::regex_replace(w, std::regex("3333"), port);
    }
    return out;
}

TEST(GdbReadme, TheDebuggingSectionsCommandsWorkAsWritten) {
    const auto commands = debugging_commands();
    ASSERT_EQ(commands.size(), 2u) << "the section's two command lines";
    ASSERT_TRUE(commands[0].starts_with("build/host/corvale-sim --gdb 3333 ")) << commands[0];
    ASSERT_TRUE(commands[1].starts_with("gdb-multiarch ")) << commands[1];

    std::string port;
    {
        sim::gdb::Listener probe(0);  // a port free a moment ago
        port = std::to_string(probe.port());
    }
    auto sim_words = words(commands[0], port);
    SimProcess sim(std::vector<std::string>(sim_words.begin() + 1, sim_words.end()));
    ASSERT_TRUE(sim.wait_for_server(kBoundSeconds)) << sim.err();

    auto gdb = words(commands[1], port);
    gdb.insert(gdb.begin() + 1, "-batch");
    for (const char *c : {"break SSD1306_UpdateScreen", "continue", "stepi", "next", "p $s0",
                          "monitor help", "monitor reset", "maint flush register-cache",
                          "monitor halt", "delete", "watch count", "continue", "detach"}) {
        gdb.push_back("-ex");
        gdb.push_back(c);
    }
    const ProcessResult r = run_process(gdb, kBoundSeconds);
    SCOPED_TRACE("gdb stdout:\n" + r.out + "\ngdb stderr:\n" + r.err);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.out.find("Breakpoint 1, SSD1306_UpdateScreen ()"), std::string::npos);
    EXPECT_NE(r.out.find("watchpoint 2: count"), std::string::npos);
    EXPECT_NE(r.err.find("corvale-sim: board reset, halted at"), std::string::npos);
    EXPECT_EQ(r.err.find("rror"), std::string::npos);
    EXPECT_EQ(sim.wait_exit(kBoundSeconds), 0) << sim.err();
    EXPECT_TRUE(std::regex_search(sim.out(), std::regex(R"(corvale-sim: 5\.000 s virtual, )")))
        << sim.out();
}

}  // namespace
}  // namespace corvale::test
