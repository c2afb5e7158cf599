// The live panel in a terminal: the image in Unicode half blocks (one character per column and
// two rows: upper half, lower half, both or none), the console's last lines and a status line
// with the Nucleo's LED and button, redrawn in place with ANSI cursor positioning so nothing
// scrolls. Also the keyboard: raw mode while the view runs, arrow keys, 'b' and 'q', or, once the
// firmware listens on USART2, typing for it and the view's keys behind Ctrl-A.
#pragma once

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <termios.h>

#include "devices/ssd1306.h"

namespace corvale::sim {

// 128x64 pixels -> 32 lines of 128 characters (UTF-8), top line first.
std::vector<std::string> half_block_lines(const PanelImage &image);

struct TerminalStatus {
    double virtual_seconds = 0;
    std::uint64_t frames = 0;  // panel uploads
    std::uint64_t hclk_hz = 0;
    double speed = 0;     // virtual seconds per wall-clock second
    bool keys = true;     // the keyboard is read (stdin is a terminal): the keys are named
    bool led = false;     // the Nucleo's LD2 lit
    bool button = false;  // its user button B1 held
    bool typing = false;  // typed characters go to USART2: the view's keys follow Ctrl-A
};
std::string status_line(const TerminalStatus &status);

// The last `count` lines of the console text, control characters other than newline shown as
// '.', a final unterminated line included, each cut to `width` characters.
std::vector<std::string> console_tail(const std::string &console, std::size_t count,
                                      std::size_t width);

// One full redraw: cursor home, every line cleared to its end, so an earlier longer screen
// leaves nothing behind.
// A terminal smaller than the screen (`columns` x `rows`, when known) would wrap and scroll:
// it gets a short request to grow instead of the picture.
inline constexpr unsigned kScreenColumns = PanelImage::kWidth;
inline constexpr unsigned kConsoleLines = 4;
inline constexpr unsigned kScreenRows = PanelImage::kHeight / 2 + 1 + kConsoleLines + 1;
std::string render_screen(const PanelImage &image, const std::vector<std::string> &console,
                          const TerminalStatus &status, unsigned columns = kScreenColumns,
                          unsigned rows = kScreenRows);

enum class Key { Up, Down, Left, Right, Level, Quit, Button };

// Turns the bytes read from a raw terminal into keys: ESC [ A..D (and ESC O A..D) are arrows,
// '0' levels the board again, 'q' or 'Q' quits, 'b' or 'B' presses the user button; anything
// else is dropped. While typing is on, every byte is typed text instead, except Ctrl-A, after
// which one key counts as the view's (Ctrl-A twice types one Ctrl-A), as terminal emulators do.
inline constexpr char kKeyPrefix = '\x01';  // Ctrl-A
class KeyDecoder {
  public:
    std::optional<Key> feed(char byte);
    void set_typing(bool on) { typing_ = on; }
    std::string take_typed() { return std::exchange(typed_, {}); }

  private:
    std::optional<Key> key(char byte);
    int state_ = 0;  // 0 idle, 1 after ESC, 2 after ESC [ or ESC O
    bool typing_ = false, prefixed_ = false;
    std::string typed_;
};

// Raw, non-blocking keyboard on stdin while alive; restores the terminal when destroyed, on
// SIGINT/SIGTERM (then stop_requested() turns true) and at exit. Does nothing if stdin is not a
// terminal.
class RawKeyboard {
  public:
    RawKeyboard();
    ~RawKeyboard();
    RawKeyboard(const RawKeyboard &) = delete;
    RawKeyboard &operator=(const RawKeyboard &) = delete;

    bool active() const { return active_; }
    std::vector<Key> poll();  // keys typed since the last call
    void set_typing(bool on) { decoder_.set_typing(on); }
    std::string take_typed() { return decoder_.take_typed(); }  // text typed since the last call

  private:
    bool active_ = false;
    KeyDecoder decoder_;
};

// SIGINT and SIGTERM ask the run to stop (the terminal is restored first if it is raw). Ctrl-Z
// (SIGTSTP) restores the terminal before the process stops and makes it raw again when it goes
// on; resumed() then turns true once, so the caller can redraw and let the stopped time pass.
void install_stop_signals();
bool stop_requested();
bool resumed();

// The live view on a terminal (stdout): hides the cursor and clears the screen on start, shows
// the cursor again and moves below the picture when destroyed.
class TerminalView {
  public:
    explicit TerminalView(std::FILE *out);
    ~TerminalView();
    TerminalView(const TerminalView &) = delete;
    TerminalView &operator=(const TerminalView &) = delete;

    void draw(const PanelImage &image, const std::string &console, const TerminalStatus &status);
    void clear();  // the whole screen, as after a stop (the shell wrote over it)

  private:
    std::FILE *out_;
};

}  // namespace corvale::sim
