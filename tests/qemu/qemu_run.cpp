/*
 * Runs QEMU as a child process and collects what it prints through two pipes, one for the serial
 * port and one for error output. The constructor only starts it; wait reports a failed start, or
 * reads until the end marker, the deadline or the close of both pipes. It then calls stop, which
 * kills the child and closes the pipes, so a QemuRun serves for one wait.
 */
#include "qemu_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <vector>

// POSIX leaves this declaration to the program.
extern char **environ;

namespace corvale::sim::test {

std::optional<std::string> find_qemu() {
    const char *path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        // An empty PATH entry means the current directory: "/bin::/opt" tries ./qemu-system-arm
        // second.
        const std::string candidate = (dir.empty() ? "." : dir) + "/qemu-system-arm";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

QemuRun::QemuRun(const std::string &qemu, const std::string &image, std::string end)
    : end_(std::move(end)) {
    // QEMU gives -serial options to the ports in order: the first, USART1, is dropped, and USART2
    // goes to standard output.
    std::vector<std::string> argv = {qemu,       "-M",    "netduinoplus2", "-nographic",
                                     "-monitor", "none",  "-serial",       "null",
                                     "-serial",  "stdio", "-kernel",       image};
    for (const std::string &a : argv) command_ += (command_.empty() ? "" : " ") + a;
    int out[2], err[2];
    if (pipe(out) != 0) return;
    if (pipe(err) != 0) {
        close(out[0]);
        close(out[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    // Actions run in the order added, so the pipe ends are closed after their copies are made.
    for (int fd : {out[0], out[1], err[0], err[1]}) posix_spawn_file_actions_addclose(&actions, fd);
    std::vector<char *> args;
    for (std::string &a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    if (posix_spawn(&pid_, qemu.c_str(), &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held a write end, read would not report end of file after QEMU exits.
    close(out[1]);
    close(err[1]);
    out_ = out[0];
    err_ = err[0];
}

QemuRun::~QemuRun() {
    stop();
}

// Resets what it releases, so the destructor can call it again after wait.
void QemuRun::stop() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        // Reaps the killed child, which would otherwise stay a zombie.
        while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
    for (int *fd : {&out_, &err_})
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
}

QemuRun::Result QemuRun::wait(unsigned timeout_seconds) {
    Result r;
    if (pid_ <= 0) {
        r.error = "cannot start " + command_;
        stop();
        return r;
    }
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(timeout_seconds);
    pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    std::string *sinks[2] = {&r.serial, &r.error};
    while (!r.ended && (fds[0].fd >= 0 || fds[1].fd >= 0)) {
        // Worked out afresh each turn, so the timeout bounds the whole wait, not one poll.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;
        const int n = poll(fds, 2, static_cast<int>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
            char buffer[65536];
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                // poll skips negative descriptors, so the other pipe can still be drained.
                fds[i].fd = -1;  // closed by stop()
            }
        }
        // Searches all the text so far, as the marker may be split between two reads.
        const std::size_t at = r.serial.find(end_);
        if (at != std::string::npos) {
            r.ended = true;
            r.serial.resize(at + end_.size());
        }
    }
    if (!r.ended) {
        const std::string why =
            fds[0].fd < 0 ? "QEMU ended before the end marker"
                          : "no end marker within " + std::to_string(timeout_seconds) + " s";
        r.error = why + (r.error.empty() ? "" : ": " + r.error);
    }
    stop();
    return r;
}

}  // namespace corvale::sim::test
