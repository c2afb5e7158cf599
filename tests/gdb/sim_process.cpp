/*
 * Spawns the simulator with both output streams on pipes, each emptied by its own reader thread
 * into a string that mutex_ guards. The waits poll: they search the collected text or call waitpid
 * without blocking, then sleep 20 ms. Whichever wait reaps the child sets reaped_, after which its
 * pid is neither waited for nor signalled. reaped_ and status_ have no lock, so the waits and
 * signal() belong on one thread.
 */
#include "sim_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <stdexcept>

#include "paths.h"

extern char **environ;

namespace corvale::test {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPollStep = std::chrono::milliseconds(20);

}  // namespace

SimProcess::SimProcess(const std::vector<std::string> &args) {
    std::vector<std::string> full = {sim_exe()};
    full.insert(full.end(), args.begin(), args.end());
    // Points into the strings of full, which must stay unchanged until posix_spawn returns.
    std::vector<char *> argv;
    for (auto &a : full) argv.push_back(a.data());
    argv.push_back(nullptr);

    int out_pipe[2], err_pipe[2];
    if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The pipe ends are close-on-exec, but the dup2 copies are not, so the child keeps only the
    // copies.
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    // The parent's write ends must close too, or the readers would never see end of file and the
    // joins would hang.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    out_fd_ = out_pipe[0];
    err_fd_ = err_pipe[0];
    if (spawned != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot start " + full[0]);
    }
    out_thread_ = std::thread([this] { drain(out_fd_, out_); });
    err_thread_ = std::thread([this] { drain(err_fd_, err_); });
}

SimProcess::~SimProcess() {
    if (pid_ > 0 && !reaped_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    // The readers return at end of file, so the kill comes before the joins, and the descriptors
    // close after them.
    if (out_thread_.joinable()) out_thread_.join();
    if (err_thread_.joinable()) err_thread_.join();
    ::close(out_fd_);
    ::close(err_fd_);
}

void SimProcess::drain(int fd, std::string &sink) {
    char buffer[4096];
    for (;;) {
        // Reads outside the lock, so out() and err() never wait for the child to print.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        std::lock_guard lock(mutex_);
        sink.append(buffer, static_cast<std::size_t>(n));
    }
}

std::optional<std::uint16_t> SimProcess::wait_for_server(unsigned bound_seconds) {
    // The closing \n keeps a port split between two reads from matching early: "43" then "210\n"
    // gives 43210, not 43.
    const std::regex line(R"(corvale-sim: GDB server on 127\.0\.0\.1:(\d+)\n)");
    const auto deadline = Clock::now() + std::chrono::seconds(bound_seconds);
    while (Clock::now() < deadline) {
        {
            std::lock_guard lock(mutex_);
            std::smatch m;
            if (std::regex_search(err_, m, line)) {
                return static_cast<std::uint16_t>(std::stoul(m[1]));
            }
        }
        // The status stays in status_, so a later wait_exit() skips its loop and still reports it.
        if (!reaped_ && ::waitpid(pid_, &status_, WNOHANG) == pid_) {
            reaped_ = true;  // ended before it served
            return std::nullopt;
        }
        std::this_thread::sleep_for(kPollStep);
    }
    return std::nullopt;
}

std::optional<int> SimProcess::wait_exit(unsigned bound_seconds) {
    const auto deadline = Clock::now() + std::chrono::seconds(bound_seconds);
    while (!reaped_) {
        if (::waitpid(pid_, &status_, WNOHANG) == pid_) {
            reaped_ = true;
            break;
        }
        if (Clock::now() >= deadline) return std::nullopt;  // the destructor kills it
        std::this_thread::sleep_for(kPollStep);
    }
    // The pipes close with the process: let the readers finish.
    if (out_thread_.joinable()) out_thread_.join();
    if (err_thread_.joinable()) err_thread_.join();
    if (WIFEXITED(status_)) return WEXITSTATUS(status_);
    // Death by a signal is reported as a shell does: SIGKILL (9) gives 137.
    return 128 + WTERMSIG(status_);
}

void SimProcess::signal(int number) {
    if (pid_ > 0 && !reaped_) ::kill(pid_, number);
}

std::string SimProcess::out() {
    std::lock_guard lock(mutex_);
    return out_;
}

std::string SimProcess::err() {
    std::lock_guard lock(mutex_);
    return err_;
}

}  // namespace corvale::test
