/*
 * Draws the panel, the console's last lines and a status line as one string of text and escape
 * sequences, and turns raw stdin bytes into view keys or typed text. Building the screen and
 * decoding keys touch no terminal; RawKeyboard and TerminalView do that. These two share the g_
 * flags and settings with the signal handlers and the exit hook, which have no object to go
 * through. Signals leave flags behind that the caller polls through stop_requested() and
 * resumed().
 */
#include "view/terminal.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <fmt/format.h>

namespace corvale::sim {

namespace {

constexpr const char *kUpper = "\u2580";  // ▀
constexpr const char *kLower = "\u2584";  // ▄
constexpr const char *kFull = "\u2588";   // █

// What the signal handler and atexit need to put the terminal back.
struct termios g_saved_termios;
struct termios g_raw_termios;
// Set after both structs above are filled, since a handler that sees it uses them at once.
volatile std::sig_atomic_t g_raw_active = 0;
volatile std::sig_atomic_t g_resumed = 0;
volatile std::sig_atomic_t g_cursor_hidden = 0;
volatile std::sig_atomic_t g_stop = 0;

// Runs from signal handlers, the destructor and at exit, so it uses tcsetattr and write, which are
// async-signal-safe, and no stdio. Clearing the flags makes a second call do nothing.
void restore_terminal() {
    if (g_raw_active) {
        tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_termios);
        g_raw_active = 0;
    }
    if (g_cursor_hidden) {
        constexpr char kShow[] = "\x1b[?25h";
        [[maybe_unused]] auto n = write(STDOUT_FILENO, kShow, sizeof kShow - 1);
        g_cursor_hidden = 0;
    }
}

extern "C" void on_stop_signal(int) {
    restore_terminal();
    g_stop = 1;
}

// Stops as the terminal's default action would, with the terminal as the shell expects it, and
// puts the view's settings back once continued (the shell does not: q would then need Enter).
extern "C" void on_suspend_signal(int) {
    const int saved_errno = errno;
    // Copied first, because restore_terminal() clears both flags.
    const bool raw = g_raw_active, hidden = g_cursor_hidden;
    restore_terminal();
    // SIGSTOP cannot be caught, so the process halts here and the lines below run after SIGCONT.
    kill(getpid(), SIGSTOP);
    if (raw && tcsetattr(STDIN_FILENO, TCSANOW, &g_raw_termios) == 0) g_raw_active = 1;
    if (hidden) {
        constexpr char kHide[] = "\x1b[?25l";
        [[maybe_unused]] auto n = write(STDOUT_FILENO, kHide, sizeof kHide - 1);
        g_cursor_hidden = 1;
    }
    g_resumed = 1;
    errno = saved_errno;
}

// Words of `text` in lines of at most `width` characters (a longer word is cut).
std::vector<std::string> wrapped(const std::string &text, std::size_t width) {
    std::vector<std::string> lines(1);
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t space = text.find(' ', at);
        std::string word =
            text.substr(at, space == std::string::npos ? std::string::npos : space - at);
        at = space == std::string::npos ? text.size() : space + 1;
        // The 1 is the joining space: at width 10, "panel" and "needs" would make 5 + 1 + 5 = 11,
        // so "needs" starts a new line.
        if (!lines.back().empty() && lines.back().size() + 1 + word.size() > width) {
            lines.emplace_back();
        }
        if (!lines.back().empty()) lines.back() += ' ';
        lines.back() += word;
        if (lines.back().size() > width) lines.back().resize(width);
    }
    return lines;
}

}  // namespace

// A block character takes three bytes in UTF-8, so a line's size() exceeds its column count as
// soon as one pixel is lit and cannot serve as its width.
std::vector<std::string> half_block_lines(const PanelImage &image) {
    std::vector<std::string> lines;
    for (unsigned y = 0; y < PanelImage::kHeight; y += 2) {
        std::string line;
        for (unsigned x = 0; x < PanelImage::kWidth; ++x) {
            const bool top = image.at(x, y);
            const bool bottom = y + 1 < PanelImage::kHeight && image.at(x, y + 1);
            line += top && bottom ? kFull : top ? kUpper : bottom ? kLower : " ";
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string status_line(const TerminalStatus &status) {
    // LD2 as a filled or an empty disc; B1 only while held.
    return fmt::format("{:.3f} s virtual | {} frame{} | {:.1f} MHz | {:.2f}x real time | LD2 {}{}",
                       status.virtual_seconds, status.frames, status.frames == 1 ? "" : "s",
                       static_cast<double>(status.hclk_hz) / 1e6, status.speed,
                       status.led ? "\u25cf" : "\u25cb", status.button ? " | B1 pressed" : "");
}

std::vector<std::string> console_tail(const std::string &console, std::size_t count,
                                      std::size_t width) {
    std::vector<std::string> lines;
    std::size_t end = console.size();
    // One final newline ends the last line rather than starting an empty one.
    if (end > 0 && console[end - 1] == '\n') --end;
    while (lines.size() < count && end > 0) {
        // Searching from end - 1 passes over the newline that closed this line. For "a\nb\n" end
        // is 3 and the newline at 1 gives "b"; then end is 1, no newline is left, and "a" is the
        // last line taken.
        const std::size_t newline = console.rfind('\n', end - 1);
        const std::size_t begin = newline == std::string::npos ? 0 : newline + 1;
        std::string line = console.substr(begin, end - begin);
        for (char &c : line) {
            const auto u = static_cast<unsigned char>(c);
            // Bytes from 0x7f up are replaced too, so one byte is one column and the cut below is
            // exact. An ESC printed by the firmware cannot act on the terminal either.
            if (u < 0x20 || u >= 0x7f) c = '.';
        }
        if (line.size() > width) line.resize(width);
        lines.insert(lines.begin(), std::move(line));
        if (newline == std::string::npos) break;
        end = newline;
    }
    return lines;
}

std::string render_screen(const PanelImage &image, const std::vector<std::string> &console,
                          const TerminalStatus &status, unsigned columns, unsigned rows) {
    std::string out = "\x1b[H";
    if (columns < kScreenColumns || rows < kScreenRows) {
        const std::string ask =
            fmt::format("corvale-sim: the panel needs a {}x{} terminal (this is {}x{})",
                        kScreenColumns, kScreenRows, columns, rows);
        std::vector<std::string> lines = wrapped(ask, columns);
        for (auto &line : wrapped(status_line(status), columns)) lines.push_back(line);
        if (rows > 0 && lines.size() > rows) lines.resize(rows);  // nothing may scroll
        for (const auto &line : lines) out += line + "\x1b[K\r\n";
        return out + "\x1b[J";
    }
    for (const auto &line : half_block_lines(image)) out += line + "\x1b[K\r\n";
    out += "\x1b[K\r\n";
    // With fewer console lines the status line moves up, and the erase at the end clears the place
    // where it stood before.
    for (const auto &line : console) out += line + "\x1b[K\r\n";
    out += "\x1b[7m" + status_line(status) + "\x1b[0m";
    if (status.keys && status.typing) {
        out += " | typing goes to USART2; Ctrl-A then: arrows tilt, 0 levels, b button, q quits";
    } else if (status.keys) {
        out += " | arrows tilt, 0 levels, b button, q quits";
    }
    out += "\x1b[K\r\n";
    out += "\x1b[J";  // whatever a longer earlier screen left below
    return out;
}

std::optional<Key> KeyDecoder::feed(char byte) {
    // An escape sequence in progress goes to key() even while typing is on: after Ctrl-A, ESC uses
    // up the prefix, and state_ then carries '[' and 'A' to the arrow instead of into the typed
    // text.
    if (!typing_ || state_ != 0) return key(byte);
    if (prefixed_) {
        prefixed_ = false;
        if (byte != kKeyPrefix) return key(byte);
    } else if (byte == kKeyPrefix) {
        prefixed_ = true;
        return std::nullopt;
    }
    typed_ += byte;
    return std::nullopt;
}

std::optional<Key> KeyDecoder::key(char byte) {
    switch (state_) {
        case 1:
            if (byte == '[' || byte == 'O') {
                state_ = 2;
                return std::nullopt;
            }
            state_ = 0;  // a lone ESC: the byte after it counts on its own
            // Recurses once at most, as state_ is now 0: ESC then q quits, ESC then ESC starts a
            // new sequence.
            return key(byte);
        case 2:
            state_ = 0;
            switch (byte) {
                case 'A':
                    return Key::Up;
                case 'B':
                    return Key::Down;
                case 'C':
                    return Key::Right;
                case 'D':
                    return Key::Left;
                default:
                    return std::nullopt;
            }
        default:
            if (byte == '\x1b') {
                state_ = 1;
                return std::nullopt;
            }
            if (byte == 'q' || byte == 'Q') return Key::Quit;
            if (byte == '0') return Key::Level;
            if (byte == 'b' || byte == 'B') return Key::Button;
            return std::nullopt;
    }
}

void install_stop_signals() {
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    // With sa_flags zero, an interrupted blocking call can fail with EINTR instead of restarting,
    // which gives the caller a chance to look at the stop flag.
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    struct sigaction suspend {};
    suspend.sa_handler = on_suspend_signal;
    sigemptyset(&suspend.sa_mask);
    suspend.sa_flags = SA_RESTART;
    sigaction(SIGTSTP, &suspend, nullptr);
}

bool stop_requested() {
    return g_stop != 0;
}

bool resumed() {
    if (!g_resumed) return false;
    g_resumed = 0;
    return true;
}

RawKeyboard::RawKeyboard() {
    // An early return leaves active_ false, so poll() gives no keys and the destructor changes
    // nothing.
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &g_saved_termios) != 0) return;
    struct termios raw = g_saved_termios;
    // No line editing or echo; signals stay on so Ctrl-C still reaches the stop handler.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    // Ctrl-S and Ctrl-Q arrive as bytes instead of pausing output, and Enter arrives as CR, not as
    // newline.
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return;
    g_raw_termios = raw;
    g_raw_active = 1;
    active_ = true;
    static bool registered = false;
    if (!registered) {
        // Covers exit(), which does not destroy automatic objects. Once per process is enough,
        // since the hook goes by the flags.
        std::atexit(restore_terminal);
        registered = true;
    }
}

RawKeyboard::~RawKeyboard() {
    if (active_) restore_terminal();
}

std::vector<Key> RawKeyboard::poll() {
    std::vector<Key> keys;
    if (!active_) return keys;
    // Ask before reading: once a signal has put the terminal back into line mode a read would
    // wait for a whole line.
    pollfd ready{STDIN_FILENO, POLLIN, 0};
    while (::poll(&ready, 1, 0) == 1 && (ready.revents & POLLIN) != 0) {
        char buffer[64];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) break;
        // The decoder keeps its state between reads, so an arrow split over two buffers still
        // counts.
        for (ssize_t i = 0; i < n; ++i) {
            if (auto key = decoder_.feed(buffer[i])) keys.push_back(*key);
        }
    }
    return keys;
}

// The handlers show the cursor through STDOUT_FILENO, so `out` has to be stdout for them to reach
// the same terminal.
TerminalView::TerminalView(std::FILE *out) : out_(out) {
    std::fputs("\x1b[?25l\x1b[2J", out_);
    std::fflush(out_);
    g_cursor_hidden = 1;
}

TerminalView::~TerminalView() {
    std::fputs("\x1b[?25h", out_);
    std::fflush(out_);
    g_cursor_hidden = 0;
}

void TerminalView::clear() {
    std::fputs("\x1b[2J", out_);
    std::fflush(out_);
}

void TerminalView::draw(const PanelImage &image, const std::string &console,
                        const TerminalStatus &status) {
    winsize size{};
    unsigned columns = kScreenColumns, rows = kScreenRows;
    // A file or pipe has no window size and a terminal may report 0; in both cases the full size
    // stands and the picture is drawn.
    if (ioctl(fileno(out_), TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        columns = size.ws_col;
        rows = size.ws_row;
    }
    const std::string screen = render_screen(
        image, console_tail(console, kConsoleLines, PanelImage::kWidth), status, columns, rows);
    std::fwrite(screen.data(), 1, screen.size(), out_);
    std::fflush(out_);
}

}  // namespace corvale::sim
