// corvale-sim on a terminal: run on a pseudo-terminal, it draws the live panel, takes arrow keys
// and 'q' without Enter, stops on Ctrl-C, and leaves the terminal as it found it.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>

#include "corvale/sim/board.h"
#include "paths.h"
#include "screen_reader.h"

namespace corvale::test {
namespace {

// Bounds for waiting on the child; no result depends on how long anything takes.
constexpr auto kPatience = std::chrono::seconds(30);

class LiveTest : public ::testing::Test {
  protected:
    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
    }

    void start(std::vector<std::string> args, bool stdin_terminal = true) {
        args.insert(args.begin(), sim_exe());
        std::vector<char *> argv;
        for (auto &a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        winsize size{50, 140, 0, 0};
        pid_ = forkpty(&master_, nullptr, nullptr, &size);
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            if (!stdin_terminal) freopen("/dev/null", "r", stdin);
            execv(argv[0], argv.data());
            _exit(127);
        }
    }

    // Reads the child's output until `done` holds for what was read so far, or the output
    // ends, or patience runs out. Returns whether `done` held.
    bool read_until(const std::function<bool(const std::string &)> &done, bool *closed = nullptr) {
        const auto give_up = std::chrono::steady_clock::now() + kPatience;
        while (!done(output_)) {
            if (std::chrono::steady_clock::now() > give_up) return false;
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char buffer[65536];
            const ssize_t n = read(master_, buffer, sizeof buffer);
            if (n <= 0) {  // EIO once the child has closed its side
                if (closed != nullptr) *closed = true;
                return done(output_);
            }
            output_.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }
    // Reads until the child closes the terminal, then reaps it.
    bool read_to_end() {
        bool closed = false;
        read_until([&](const std::string &) { return closed; }, &closed);
        const auto give_up = std::chrono::steady_clock::now() + kPatience;
        while (!ended()) {
            if (std::chrono::steady_clock::now() > give_up) return false;
            usleep(1000);
        }
        return closed;
    }
    // Waits for the terminal's settings to have `lflag` bits (of ICANON | ECHO).
    bool terminal_becomes(tcflag_t lflag) const {
        const auto give_up = std::chrono::steady_clock::now() + kPatience;
        while ((terminal().c_lflag & (ICANON | ECHO)) != lflag) {
            if (std::chrono::steady_clock::now() > give_up) return false;
            usleep(1000);
        }
        return true;
    }
    bool ended() {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
        exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        pid_ = -1;
        return true;
    }
    void type(const std::string &keys) {
        ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }
    termios terminal() const {
        termios t{};
        tcgetattr(master_, &t);  // a pty master reports its slave's settings
        return t;
    }

    // The text of the last complete panel drawn: after the last cursor-home, 32 lines of half
    // blocks, each cleared to its end (the terminal may add a carriage return to each newline).
    std::vector<std::string> last_screen_text() const {
        const std::string home = "\x1b[H", clear = "\x1b[K";
        for (std::size_t at = output_.rfind(home); at != std::string::npos;
             at = at == 0 ? std::string::npos : output_.rfind(home, at - 1)) {
            sim::PanelImage image;
            std::size_t pos = at + home.size();
            bool complete = true;
            for (unsigned line = 0; line < 32 && complete; ++line) {
                const std::size_t end = output_.find(clear, pos);
                const std::size_t next = output_.find('\n', end == std::string::npos ? pos : end);
                if (end == std::string::npos || next == std::string::npos) {
                    complete = false;
                    break;
                }
                unsigned x = 0;
                for (std::size_t i = pos; i < end && x < 128; ++x) {
                    bool top = false, bottom = false;
                    if (output_[i] == ' ') {
                        ++i;
                    } else {
                        const std::string glyph = output_.substr(i, 3);
                        top = glyph == "\u2580" || glyph == "\u2588";
                        bottom = glyph == "\u2584" || glyph == "\u2588";
                        i += 3;
                    }
                    image.lit[(2 * line) * 128 + x] = top;
                    image.lit[(2 * line + 1) * 128 + x] = bottom;
                }
                pos = next + 1;
            }
            if (complete) return read_lines(board(), image);
        }
        return {};
    }
    const sim::Board &board() const {
        if (!board_) {
            board_.emplace();
            board_->load_elf(firmware_elf());
        }
        return *board_;
    }

    pid_t pid_ = -1;
    int master_ = -1;
    std::string output_;
    std::optional<int> exit_code_;
    mutable std::optional<sim::Board> board_;
};

TEST_F(LiveTest, QuitKeyEndsTheRunAndRestoresTheTerminal) {
    start({firmware_elf()});  // no limit: on a terminal it runs until told to stop
    ASSERT_TRUE(read_until([](const std::string &out) {
        return out.find(" frames |") != std::string::npos;
    })) << output_;
    EXPECT_EQ(terminal().c_lflag & (ICANON | ECHO), 0u) << "raw while running";
    type("q");
    ASSERT_TRUE(read_to_end()) << output_;
    EXPECT_EQ(exit_code_, 0);
    EXPECT_NE(output_.find("\x1b[?25l"), std::string::npos) << "cursor hidden while drawing";
    EXPECT_GT(output_.rfind("\x1b[?25h"), output_.rfind("\x1b[H")) << "cursor back at the end";
    EXPECT_NE(output_.find(" frames, no faults"), std::string::npos) << output_;
    EXPECT_EQ(terminal().c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
}

TEST_F(LiveTest, CtrlCStopsTheRunAndRestoresTheTerminal) {
    start({firmware_elf()});
    ASSERT_TRUE(read_until([](const std::string &out) {
        return out.find(" frames |") != std::string::npos;
    })) << output_;
    type("\x03");  // the terminal turns it into SIGINT
    ASSERT_TRUE(read_to_end()) << output_;
    EXPECT_EQ(exit_code_, 0);
    EXPECT_NE(output_.find(" frames, no faults"), std::string::npos) << output_;
    EXPECT_EQ(terminal().c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
}

// Ctrl-Z gives the shell its terminal back; continuing makes it raw again, so one key still
// acts at once (the shell restores only its own settings).
TEST_F(LiveTest, CtrlZRestoresTheTerminalAndContinuingMakesItRawAgain) {
    start({firmware_elf()});
    ASSERT_TRUE(read_until([](const std::string &out) {
        return out.find(" frames |") != std::string::npos;
    })) << output_;
    type("\x1a");  // the terminal turns it into SIGTSTP
    int status = 0;
    ASSERT_EQ(waitpid(pid_, &status, WUNTRACED), pid_);
    ASSERT_TRUE(WIFSTOPPED(status));
    EXPECT_EQ(terminal().c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
    EXPECT_GT(output_.size(), 0u);
    const std::size_t before = output_.size();
    kill(pid_, SIGCONT);
    EXPECT_TRUE(terminal_becomes(0)) << "raw again after continuing";
    ASSERT_TRUE(read_until([&](const std::string &out) {
        return out.find("\x1b[2J", before) != std::string::npos &&
               out.find(" frames |", out.find("\x1b[2J", before)) != std::string::npos;
    })) << "the screen is drawn again";
    type("q");  // no Enter
    ASSERT_TRUE(read_to_end()) << output_;
    EXPECT_EQ(exit_code_, 0);
    EXPECT_EQ(terminal().c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
}

// With stdin not a terminal no key is read, and the status line names none.
TEST_F(LiveTest, WithoutAKeyboardTheStatusLineNamesNoKeys) {
    start({firmware_elf()}, false);
    ASSERT_TRUE(read_until([](const std::string &out) {
        return out.find(" frames |") != std::string::npos;
    })) << output_;
    kill(pid_, SIGINT);
    ASSERT_TRUE(read_to_end()) << output_;
    EXPECT_EQ(exit_code_, 0);
    EXPECT_EQ(output_.find("q quits"), std::string::npos);
    EXPECT_NE(output_.find(" frames, no faults"), std::string::npos) << output_;
}

// Three presses of the right arrow tilt the board 15 degrees toward +X: gravity's X part becomes
// sin 15 = 0.26 g, which the firmware shows negated.
TEST_F(LiveTest, ArrowKeysTiltTheBoard) {
    start({"--accel", "0,0,1", firmware_elf()});
    ASSERT_TRUE(read_until([&](const std::string &) {
        const auto text = last_screen_text();
        return !text.empty() && text[0] == "ax=0.00";
    })) << output_.size()
        << " bytes read";
    type("\x1b[C\x1b[C\x1b[C");
    const bool tilted = read_until([&](const std::string &) {
        const auto text = last_screen_text();
        return text.size() == 4 && text[0] == "ax=-0.26" && text[2] == "az=-0.97";
    });
    EXPECT_TRUE(tilted);
    type("0");  // level again
    EXPECT_TRUE(read_until([&](const std::string &) {
        const auto text = last_screen_text();
        return text.size() == 4 && text[0] == "ax=0.00" && text[2] == "az=-1.00";
    }));
    type("q");
    ASSERT_TRUE(read_to_end());
    EXPECT_EQ(exit_code_, 0);
}

// A firmware that listens on USART2 (the echo image) gets what is typed, 'q' included; the view's
// own keys follow Ctrl-A, and the status line says so. (The product sets RE but only sends: the
// tests above type its keys bare.)
TEST_F(LiveTest, TypingGoesToUsart2AndCtrlAPrefixesTheViewsKeys) {
    start({test_image("usart_echo")});
    ASSERT_TRUE(read_until([](const std::string &out) {
        return out.find("typing goes to USART2; Ctrl-A then:") != std::string::npos;
    })) << output_;
    type("quit?");
    ASSERT_TRUE(read_until([](const std::string &out) {
        return out.find("quit?\x1b[K") != std::string::npos;
    })) << "echoed into the console lines: "
        << output_;
    EXPECT_FALSE(ended()) << "a bare q is typed, not a quit";
    type("\x01q");
    ASSERT_TRUE(read_to_end()) << output_;
    EXPECT_EQ(exit_code_, 0);
    EXPECT_EQ(terminal().c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
}

}  // namespace
}  // namespace corvale::test
