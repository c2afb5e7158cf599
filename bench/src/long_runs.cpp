/*
 * Starts programs as child processes and turns their exit status, elapsed time and peak memory
 * into figures. Both measurements go through the same spawn-and-wait routine, which returns a
 * failed child's status instead of throwing. The callers decide whether that status ends the
 * measurement with an exception or, as with the probe for sigrok-cli, only leaves the figure
 * empty.
 */
#include "long_runs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include <fmt/format.h>

extern char **environ;

namespace corvale::bench {

namespace {

namespace fs = std::filesystem;

void check(const ChildRun &run, const std::string &what) {
    if (run.status != 0) {
        throw std::runtime_error(fmt::format("{} ended with status {}", what, run.status));
    }
}

std::string seconds_text(double seconds) {
    return fmt::format("{:g}", seconds);
}

}  // namespace

ChildRun run_child(const std::vector<std::string> &argv) {
    // The pointers borrow argv's strings, which outlive the spawn, and the list must end in a null
    // pointer. argv needs at least one element, since args[0] names the program.
    std::vector<char *> args;
    for (const auto &a : argv) args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Stderr is not redirected, so a child's own error message still reaches the terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error(fmt::format("cannot run {}", argv[0]));
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this child alone; getrusage(RUSAGE_CHILDREN) would give the
    // largest peak among the children waited for so far.
    if (wait4(pid, &status, 0, &usage) != pid) {
        throw std::runtime_error(fmt::format("cannot wait for {}", argv[0]));
    }
    ChildRun run;
    run.wall_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A child killed by signal 9 gives 137, so check() treats it as a failure too.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.peak_kilobytes = usage.ru_maxrss;
    return run;
}

MemoryFigures measure_long_run_memory(const std::string &sim, const std::string &elf,
                                      double short_seconds, double long_seconds) {
    const auto run = [&](double seconds) {
        // The console goes to a file, as a user keeping a long run's output would have it.
        const ChildRun r = run_child({sim, "--headless", "--fast", "--seconds",
                                      seconds_text(seconds), "--uart", "/dev/null", elf});
        check(r, fmt::format("{} --seconds {:g} {}", sim, seconds, elf));
        return r.peak_kilobytes;
    };
    // Braced initialisers are evaluated left to right, so the short run goes first and lands in
    // short_kb.
    return {run(short_seconds), run(long_seconds)};
}

std::optional<DecodeFigures> measure_vcd_decode(const std::string &sim, const std::string &elf,
                                                double virtual_seconds) {
    if (run_child({"sh", "-c", "command -v sigrok-cli"}).status != 0) return std::nullopt;
    const fs::path vcd =
        fs::temp_directory_path() / fmt::format("corvale-bench-{}.vcd", static_cast<int>(getpid()));
    DecodeFigures f;
    const ChildRun written = run_child({sim, "--headless", "--fast", "--seconds",
                                        seconds_text(virtual_seconds), "--vcd", vcd.string(), elf});
    check(written, fmt::format("{} --vcd", sim));
    f.run_seconds = written.wall_seconds;
    f.vcd_megabytes = static_cast<double>(fs::file_size(vcd)) / 1e6;
    const ChildRun decoded =
        run_child({"sigrok-cli", "-i", vcd.string(), "-P",
                   "spi:clk=PA5_SCK:mosi=PA7_MOSI:miso=PA6_MISO:cs=PA1_CS_OLED", "-B", "spi=mosi"});
    // Removed before the check, so a failed decode leaves no VCD behind.
    fs::remove(vcd);
    check(decoded, "sigrok-cli");
    f.decode_seconds = decoded.wall_seconds;
    return f;
}

}  // namespace corvale::bench
