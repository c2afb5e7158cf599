// USART1, USART2 and USART6 on the board, driven by the usart_echo test image: reset values,
// output of each port, a write with the clock off, and USART2's interrupt-driven echo with its
// RXNE, TXE, TC, IDLE and ORE handling, on both engines.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "corvale/sim/board.h"
#include "paths.h"
#include "periph/usart.h"

namespace corvale::sim::test {
namespace {

// SR bits (RM0383 19.6.1).
constexpr std::uint32_t kOre = 1u << 3, kIdle = 1u << 4, kRxne = 1u << 5, kTc = 1u << 6,
                        kTxe = 1u << 7;
constexpr Cycle kTxFrame = 10 * 139;                  // BRR 139 at 16 MHz, 8N1
// Integer division cuts 1388.9 to 1388. A received frame is thus two cycles shorter than a
// transmitted one, so in a long burst the echo slowly falls behind.
constexpr Cycle kRxFrame = 10 * 16'000'000 / 115200;  // the console's 8N1 frame: 1388 cycles
constexpr Cycle kBooted = 200'000;  // the image has sent its lines and sleeps in WFI

TEST(UsartBoard, EachUsartSitsWhereTheChipTableSaysWithItsResetValues) {
    struct Port {
        const char *name;
        std::uint32_t base;
        bool apb2;
        unsigned irq;
    };
    const Port ports[] = {{"USART1", 0x4001'1000, true, 37},
                          {"USART2", 0x4000'4400, false, 38},
                          {"USART6", 0x4001'1400, true, 71}};
    struct Reset {
        const char *name;
        std::uint32_t offset, value;
    };
    // SR starts with TXE and TC set, since an idle transmitter is empty and complete. No image is
    // loaded, so no firmware has written to these registers before they are read.
    const Reset resets[] = {{"SR", 0x00, 0x00C0}, {"DR", 0x04, 0},  {"BRR", 0x08, 0},
                            {"CR1", 0x0C, 0},     {"CR2", 0x10, 0}, {"CR3", 0x14, 0},
                            {"GTPR", 0x18, 0}};
    Board board;
    for (const Port &port : ports) {
        SCOPED_TRACE(port.name);
        const UsartPort row = UsartPort::of(port.name);
        EXPECT_EQ(row.base, port.base);
        EXPECT_EQ(row.apb2, port.apb2);
        EXPECT_EQ(row.irq, port.irq);
        for (const Reset &reg : resets) {
            SCOPED_TRACE(reg.name);
            EXPECT_EQ(board.read_u32(port.base + reg.offset), reg.value);
        }
    }
    EXPECT_THROW(board.uart_input(3, {'x'}), std::out_of_range);
}

// Runs the echo image up to its sleep and collects what the three ports send. The handlers hold
// `this`, so an object must stay where it was constructed.
class EchoBoard {
  public:
    explicit EchoBoard(bool hot_code = true) : board_(options(hot_code)) {
        // The handlers go in before the image runs, because USART1 and USART6 send their lines
        // during the boot and those bytes would otherwise be missed.
        board_.on_serial([this](const SerialByte &b) { echoed.push_back(b); });
        board_.on_uart(1, [this](const SerialByte &b) { usart1 += static_cast<char>(b.value); });
        board_.on_uart(6, [this](const SerialByte &b) {
            usart6 += static_cast<char>(b.value);
            usart6_bit = b.bit_cycles;
        });
        board_.load_elf(corvale::test::test_image("usart_echo"));
        board_.set_uart_input_open(2, true);  // the test sends more later
        board_.run_for(kBooted);
    }
    static BoardOptions options(bool hot_code) {
        BoardOptions o;
        o.run_hot_code = hot_code;
        return o;
    }
    // Sends `text` now; returns the cycle it was sent at.
    Cycle send(const std::string &text) {
        // Taken before the input is queued, as the base from which the tests work out arrival
        // times.
        const Cycle at = board_.cycles();
        board_.uart_input(2, {text.begin(), text.end()});
        return at;
    }
    // Reads a 32-bit variable of the firmware by its symbol name, such as the counters the echo
    // code keeps.
    std::uint32_t word(const char *symbol) { return board_.read_u32(board_.symbol(symbol)); }
    std::string echoed_text() const {
        std::string s;
        for (const SerialByte &b : echoed) s += static_cast<char>(b.value);
        return s;
    }
    Board &board() { return board_; }

    std::vector<SerialByte> echoed;
    std::string usart1, usart6;
    // Overwritten by each byte, so it holds the bit time of the last one.
    Cycle usart6_bit = 0;

  private:
    // Declared last, so it is destroyed first, while the containers its handlers write to still
    // exist.
    Board board_;
};

TEST(UsartBoard, Usart1AndUsart6SendOnApb2AndAWriteWithTheClockOffIsLost) {
    EchoBoard echo;
    EXPECT_EQ(echo.usart1, "USART1 says hello\n");
    EXPECT_EQ(echo.usart6, "USART6 says hello\n");
    EXPECT_EQ(echo.usart6_bit, 139u) << "BRR 139 of PCLK2 = HCLK after reset";
    EXPECT_EQ(echo.word("usart6_brr_before_clock"), 0u) << "BRR written before USART6EN";
    bool reported = false;
    // Searches the whole list, since other diagnostics may come first; find() == 0 means the
    // message must begin with these words.
    for (const Diagnostic &d : echo.board().diagnostics())
        reported |= d.message.find("write to USART6 BRR while its clock is off") == 0;
    EXPECT_TRUE(reported);
    EXPECT_TRUE(echo.echoed.empty()) << "USART2 sends nothing before it receives";
    EXPECT_TRUE(echo.board().uart_listening(2)) << "RXNEIE set: the firmware listens";
}

TEST(UsartBoard, InterruptDrivenEchoLeavesEachByteAfterItArrivedAtTheLineRate) {
    EchoBoard echo;
    const Cycle sent = echo.send("abc");
    // Three frames in take 4164 cycles and the echo ends about one frame later, so 8 frames (11120
    // cycles) leave room for the idle line and the last TC.
    echo.board().run_for(8 * kTxFrame);
    ASSERT_EQ(echo.echoed_text(), "abc");
    for (std::size_t i = 0; i < echo.echoed.size(); ++i) {
        SCOPED_TRACE(i);
        // The third byte, i = 2, is complete 3 * 1388 = 4164 cycles after the send. Its echo must
        // start later than that, but within two transmit frames.
        const Cycle arrived = sent + (i + 1) * kRxFrame;  // RXNE at the end of its frame
        EXPECT_GT(echo.echoed[i].start, arrived);
        EXPECT_LT(echo.echoed[i].start, arrived + 2 * kTxFrame);
        if (i > 0) {
            // Starts can't be closer than a full frame, because the transmitter shifts out one
            // byte at a time.
            EXPECT_GE(echo.echoed[i].start - echo.echoed[i - 1].start, kTxFrame);
        }
    }
    EXPECT_EQ(echo.word("echo_received"), 3u);
    EXPECT_EQ(echo.word("echo_overruns"), 0u);
    EXPECT_EQ(echo.word("echo_idles"), 1u) << "one idle line after the three frames";
    EXPECT_EQ(echo.word("echo_completions"), 1u) << "TC once the ring ran dry";

    echo.send("d");  // a second burst: IDLE again after it
    // The firmware's counters run on from the first burst, so each one rises by one here.
    echo.board().run_for(4 * kTxFrame);
    EXPECT_EQ(echo.echoed_text(), "abcd");
    EXPECT_EQ(echo.word("echo_idles"), 2u);
    EXPECT_EQ(echo.word("echo_completions"), 2u);
}

TEST(UsartBoard, EchoIsTheSameCycleForCycleOnBothEngines) {
    // The run with hot code fills this and the second run is compared with it. The start cycles
    // are included because equal text alone would hide a difference in timing.
    std::optional<std::vector<std::pair<std::uint8_t, Cycle>>> first;
    for (bool hot : {true, false}) {
        SCOPED_TRACE(hot ? "hot code" : "Unicorn only");
        EchoBoard echo(hot);
        echo.send("Hello, board\r");
        echo.board().run_for(20 * kTxFrame);
        std::vector<std::pair<std::uint8_t, Cycle>> seen;
        for (const SerialByte &b : echo.echoed) seen.emplace_back(b.value, b.start);
        EXPECT_EQ(echo.echoed_text(), "Hello, board\r");
        if (!first) {
            first = seen;
        } else {
            EXPECT_EQ(seen, *first);
        }
    }
}

// With the receive interrupts off (as a debugger would write CR1) the bytes pile up.
TEST(UsartBoard, ByteArrivingWhileRxneIsSetIsLostAsOverrunAndTheClearSequencesHold) {
    EchoBoard echo;
    Board &board = echo.board();
    constexpr std::uint32_t kSr = 0x4000'4400, kDr = kSr + 4, kCr1 = kSr + 0x0C;
    constexpr std::uint32_t kRxneie = 1u << 5, kIdleie = 1u << 4;
    // Changes only the two interrupt enables and keeps the other CR1 bits, so the port goes on
    // receiving while no interrupt makes the firmware read DR.
    board.write_u32(kCr1, board.read_u32(kCr1) & ~(kRxneie | kIdleie));
    echo.send("xyz");
    // The frames end after 4164 cycles and the idle line needs one more frame, 5552 in all; 5
    // frames are 6940.
    board.run_for(5 * kRxFrame);  // three frames and an idle one
    // This SR read is also the first half of the clear sequence that the DR read below completes,
    // so the order of these checks matters.
    EXPECT_EQ(board.read_u32(kSr) & (kRxne | kOre | kIdle | kTxe | kTc),
              kRxne | kOre | kIdle | kTxe | kTc);
    EXPECT_EQ(board.read_u32(kDr), 'x') << "the unread byte stays; y and z are lost";
    EXPECT_EQ(board.read_u32(kSr) & (kRxne | kOre | kIdle), 0u)
        << "DR read after SR read clears RXNE, ORE and IDLE";

    echo.send("q");
    board.run_for(3 * kRxFrame);
    // The last SR read came before this frame and its idle line, so it does not count towards
    // clearing the new IDLE.
    EXPECT_EQ(board.read_u32(kDr), 'q') << "DR alone clears RXNE...";
    EXPECT_EQ(board.read_u32(kSr) & (kRxne | kIdle), kIdle) << "...but not IDLE";
    // Writes 0 to TC and 1 to all other bits, so TC is the only flag asked to clear.
    board.write_u32(kSr, ~kTc);
    EXPECT_EQ(board.read_u32(kSr) & (kTc | kTxe), kTxe) << "TC clears on writing 0, TXE stays";
    EXPECT_EQ(echo.echoed_text(), "") << "nothing was echoed";
}

}  // namespace
}  // namespace corvale::sim::test
