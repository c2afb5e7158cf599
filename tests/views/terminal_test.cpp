// The terminal view: half-block rendering, in-place redraw, console tail, keys and raw mode.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>

#include "view/terminal.h"

namespace corvale::sim {
namespace {

// Each of these block characters takes three bytes in UTF-8, so byte offsets in a rendered line
// are not column numbers.
const std::string kUpper = "\u2580", kLower = "\u2584", kFull = "\u2588";

// Splits a UTF-8 line into its characters.
std::vector<std::string> characters(const std::string &line) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < line.size();) {
        // Continuation bytes have the form 10xxxxxx, so n grows until the next lead byte. For
        // U+2580, stored as e2 96 80, it ends at 3.
        std::size_t n = 1;
        while (i + n < line.size() && (static_cast<unsigned char>(line[i + n]) & 0xc0) == 0x80) ++n;
        out.push_back(line.substr(i, n));
        i += n;
    }
    return out;
}

TEST(HalfBlockTest, EachCharacterShowsTwoRowsOfOneColumn) {
    PanelImage image;
    auto set = [&](unsigned x, unsigned y) { image.lit[y * PanelImage::kWidth + x] = true; };
    set(0, 0);                 // top only
    set(1, 1);                 // bottom only
    set(2, 0), set(2, 1);      // both
    set(127, 63);              // last row of the last line
    set(64, 30), set(64, 31);  // both, in the middle
    const auto lines = half_block_lines(image);
    ASSERT_EQ(lines.size(), 32u);
    for (const auto &line : lines) ASSERT_EQ(characters(line).size(), 128u);
    const auto top = characters(lines[0]);
    EXPECT_EQ(top[0], kUpper);
    EXPECT_EQ(top[1], kLower);
    EXPECT_EQ(top[2], kFull);
    EXPECT_EQ(top[3], " ");
    EXPECT_EQ(characters(lines[15])[64], kFull);
    EXPECT_EQ(characters(lines[31])[127], kLower);
    EXPECT_EQ(characters(lines[31])[126], " ");
}

TEST(RenderTest, RedrawGoesHomeAndClearsEveryLineWithoutScrolling) {
    PanelImage image;
    const std::string screen =
        render_screen(image, {"hello", "world"}, {1.2345, 41, 16'000'000, 0.98, true, true, false});
    EXPECT_EQ(screen.rfind("\x1b[H", 0), 0u) << "cursor home first";
    EXPECT_EQ(screen.find("\x1b[2J"), std::string::npos) << "a full clear each frame flickers";
    // Every line is cleared to its end before the line break.
    std::size_t lines = 0;
    for (std::size_t at = screen.find('\n'); at != std::string::npos;
         at = screen.find('\n', at + 1)) {
        ++lines;
        // Keeps at - 4 from wrapping around, since the offset is unsigned.
        ASSERT_GE(at, 4u);
        // ESC [ K erases from the cursor to the end of the line, removing what a longer line left
        // there. The carriage return takes the cursor to column 0 even on a terminal that does not
        // translate newlines.
        EXPECT_EQ(screen.substr(at - 4, 4), "\x1b[K\r");
    }
    EXPECT_EQ(lines, 32u + 1 + 2 + 1) << "panel, blank, console lines, status";
    for (const char *part :
         {"hello", "world", "1.234 s", "41 frames", "16.0 MHz", "0.98x", "LD2 \u25cf"}) {
        EXPECT_NE(screen.find(part), std::string::npos) << part;
    }
    EXPECT_EQ(screen.find("B1"), std::string::npos) << "the button only while held";
    EXPECT_EQ(screen.substr(screen.size() - 3), "\x1b[J") << "clears what a longer screen left";
}

TEST(RenderTest, SmallTerminalGetsARequestInsteadOfAWrappedPicture) {
    PanelImage image;
    // With every pixel lit, a picture drawn by mistake would have to contain full blocks, so
    // finding none proves it was left out.
    image.lit.fill(true);
    const std::string screen =
        render_screen(image, {"console"}, {1.0, 3, 16'000'000, 1.0, true, false, true}, 40, 24);
    EXPECT_EQ(screen.find("\u2588"), std::string::npos) << "no picture";
    EXPECT_NE(screen.find("128x38"), std::string::npos);
    // No printed line is wider than the terminal.
    std::size_t start = 3;  // after the cursor-home
    for (std::size_t end = screen.find("\x1b[K", start); end != std::string::npos;
         end = screen.find("\x1b[K", start)) {
        // This counts bytes, which are never fewer than the columns they fill in UTF-8, so the
        // limit holds for the visible width too.
        EXPECT_LE(end - start, 40u) << screen.substr(start, end - start);
        start = screen.find('\n', end) + 1;
    }
    EXPECT_NE(screen.find("(this is 40x24)"), std::string::npos) << "wrapped, not cut: " << screen;
    EXPECT_EQ(render_screen(image, {}, {}, 128, 38).find("128x38"), std::string::npos)
        << "a screen of exactly the size gets the picture";
}

TEST(ConsoleTailTest, LastLinesPrintableAndCut) {
    struct Case {
        std::string console;
        std::size_t count, width;
        std::vector<std::string> expected;
    };
    // A final newline does not add an empty last line, but an empty line in the middle counts
    // towards the limit. Control bytes, the carriage return and bytes above ASCII each become a
    // dot, and a line that is too long keeps its beginning.
    const std::vector<Case> cases = {
        {"", 4, 80, {}},
        {"a\nb\nc\n", 2, 80, {"b", "c"}},
        {"a\nb", 4, 80, {"a", "b"}},
        {"a\n\nb\n", 3, 80, {"a", "", "b"}},
        {std::string("x\x01y\xff\r\n", 6), 1, 80, {"x.y.."}},
        {"0123456789\n", 1, 4, {"0123"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.console);
        EXPECT_EQ(console_tail(c.console, c.count, c.width), c.expected);
    }
}

TEST(KeyDecoderTest, ArrowsAndQuit) {
    struct Case {
        std::string bytes;
        std::vector<Key> keys;
    };
    // The same byte means different things by context: B alone is the button, while after ESC [ it
    // is the down arrow. ESC O is the other prefix terminals send for arrows. An unknown final
    // byte such as Z yields nothing, and an ESC followed by neither prefix does not swallow the q
    // after it.
    const std::vector<Case> cases = {
        {"\x1b[A", {Key::Up}},
        {"\x1b[B", {Key::Down}},
        {"\x1b[C", {Key::Right}},
        {"\x1b[D", {Key::Left}},
        {"\x1bOA", {Key::Up}},
        {"q", {Key::Quit}},
        {"Q", {Key::Quit}},
        {"0", {Key::Level}},
        {"x[A", {}},
        {"\x1b[Z", {}},
        {"\x1bq", {Key::Quit}},
        {"ab\x1b[Dq\x1b[C", {Key::Button, Key::Left, Key::Quit, Key::Right}},
        {"B", {Key::Button}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes);
        // A fresh decoder for each case keeps an unfinished escape sequence from leaking into the
        // next one.
        KeyDecoder decoder;
        std::vector<Key> keys;
        for (char b : c.bytes) {
            if (auto key = decoder.feed(b)) keys.push_back(*key);
        }
        EXPECT_EQ(keys, c.keys);
    }
}

// Raw mode on a pseudo-terminal put in place of stdin: keys arrive without Enter, and the
// terminal gets its settings back both when the keyboard goes and when SIGINT arrives.
class RawKeyboardTest : public ::testing::Test {
  protected:
    // The keyboard under test works on standard input, so the slave end of the pseudo-terminal
    // takes over that descriptor, and the real one is kept in a duplicate to be put back later.
    void SetUp() override {
        ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
        saved_stdin_ = dup(STDIN_FILENO);
        ASSERT_GE(saved_stdin_, 0);
        ASSERT_EQ(dup2(slave_, STDIN_FILENO), STDIN_FILENO);
    }
    // This also runs when an assertion in SetUp fails. Descriptors still at -1 then only make
    // these calls return an error.
    void TearDown() override {
        dup2(saved_stdin_, STDIN_FILENO);
        close(saved_stdin_);
        close(slave_);
        close(master_);
    }
    // The settings belong to the terminal rather than to a descriptor, so reading them through
    // slave_ shows changes made through standard input.
    termios settings() const {
        termios t{};
        tcgetattr(slave_, &t);
        return t;
    }
    bool canonical() const { return (settings().c_lflag & ICANON) != 0; }

    int master_ = -1, slave_ = -1, saved_stdin_ = -1;
};

TEST_F(RawKeyboardTest, KeysArriveUnbufferedAndTheTerminalIsRestored) {
    ASSERT_TRUE(canonical());
    {
        // The inner block ends the keyboard's life before the last check, so its destructor has to
        // have restored the settings by then.
        RawKeyboard keyboard;
        ASSERT_TRUE(keyboard.active());
        EXPECT_FALSE(canonical());
        EXPECT_EQ(settings().c_lflag & ECHO, 0u);
        EXPECT_NE(settings().c_lflag & ISIG, 0u) << "Ctrl-C must still stop the run";
        // What is written to the master end arrives as typed input on the slave. There is no
        // newline, so in canonical mode these four bytes would not become readable.
        ASSERT_EQ(write(master_, "\x1b[Cq", 4), 4);
        std::vector<Key> keys;
        pollfd ready{STDIN_FILENO, POLLIN, 0};
        // The pty hands the bytes over asynchronously: wait for them (bounded), then read.
        while (keys.size() < 2 && poll(&ready, 1, 10'000) == 1) {
            for (Key k : keyboard.poll()) keys.push_back(k);
        }
        EXPECT_EQ(keys, (std::vector<Key>{Key::Right, Key::Quit}));
    }
    EXPECT_TRUE(canonical());
}

TEST_F(RawKeyboardTest, InterruptRestoresTheTerminalAndAsksToStop) {
    // The handlers must be in place before the raise below, because the default action of SIGINT
    // would end the test process.
    install_stop_signals();
    RawKeyboard keyboard;
    ASSERT_FALSE(canonical());
    // raise returns only after the handler has run, so no waiting is needed. The keyboard is still
    // in scope, so its destructor cannot be what restores the settings.
    std::raise(SIGINT);
    EXPECT_TRUE(stop_requested());
    EXPECT_TRUE(canonical());
}

}  // namespace
}  // namespace corvale::sim
