// The product with newlib's heap taken before main (test image heap_starved): the first "%0.2f"
// of the readout cannot get its working memory, newlib's assertion message leaves on USART2 byte
// for byte, and the processor parks in _exit; the board says so, and nothing else breaks on the
// way (no fault, no stack overflow, the panel keeps the blank frame of its start-up).
#include <gtest/gtest.h>
#include <unicorn/unicorn.h>

#include <string>
#include <vector>

#include "corvale/sim/board.h"
#include "paths.h"
#include "screen_reader.h"

namespace corvale::test {
namespace {

using sim::Board;
using sim::StopReason;

constexpr sim::Cycle kBudget = 16'000'000;  // one virtual second; the assertion comes in 0.03
constexpr std::uint32_t kFlash = 0x0800'0000, kFlashEnd = 0x0808'0000;
constexpr std::uint32_t kErrnoEnomem = 12, kErrnoEinval = 22;

// A NUL-terminated string of the image, which must lie in flash (its read-only data).
std::string image_string(Board &board, std::uint32_t address) {
    EXPECT_GE(address, kFlash);
    EXPECT_LT(address, kFlashEnd);
    std::string s;
    for (;;) {
        const auto byte = board.read_memory(address + static_cast<std::uint32_t>(s.size()), 1)[0];
        if (byte == 0) return s;
        s.push_back(static_cast<char>(byte));
    }
}

// The first string in flash that starts with `prefix`, up to its NUL.
std::string find_image_string(Board &board, const std::string &prefix) {
    const auto flash = board.read_memory(kFlash, kFlashEnd - kFlash);
    const std::string text(flash.begin(), flash.end());
    const std::size_t at = text.find(prefix);
    if (at == std::string::npos) return {};
    return text.substr(at, text.find('\0', at) - at);
}

// newlib's __assert_func(file, line, func, failedexpr) prints its format with failedexpr, file,
// line, then ", function: " and func, or two empty strings when func is NULL.
std::string assertion_message(const std::string &format, const std::vector<std::string> &args) {
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() &&
            (format[i + 1] == 's' || format[i + 1] == 'd')) {
            out += next < args.size() ? args[next] : "<missing>";
            ++next;
            ++i;
        } else {
            out += format[i];
        }
    }
    EXPECT_EQ(next, args.size()) << "the format takes " << next << " arguments: " << format;
    return out;
}

// What newlib's assertion must print, read at the entry of __assert_func from its arguments and
// the image's own format.
std::string expected_assertion(Board &board) {
    const std::string file = image_string(board, board.reg(UC_ARM_REG_R0));
    const std::uint32_t line = board.reg(UC_ARM_REG_R1);
    const std::uint32_t function = board.reg(UC_ARM_REG_R2);
    const std::string expression = image_string(board, board.reg(UC_ARM_REG_R3));
    EXPECT_NE(expression.find("malloc"), std::string::npos) << expression;  // an allocation
    std::vector<std::string> args = {expression, file, std::to_string(line), "", ""};
    if (function != 0) {
        args[3] = find_image_string(board, ", function: ");
        args[4] = image_string(board, function);
    }
    const std::string format = find_image_string(board, "assertion \"");
    EXPECT_FALSE(format.empty()) << "newlib's assertion format is not in the image";
    return assertion_message(format, args);
}

TEST(HeapStarved, FirstConversionEndsInTheAssertionOnTheConsoleAndParksInExit) {
    Board board;
    board.load_elf(test_image("heap_starved"));
    const StopReason assert_stop = board.run_until_symbol("__assert_func", kBudget);
    ASSERT_EQ(assert_stop.kind, StopReason::Kind::Reached) << assert_stop.message;
    EXPECT_GT(board.read_u32(board.symbol("heap_starved_blocks")), 0u) << "the heap was not taken";
    // The first conversion of the first pass: only "ax=" is in the line buffer, the counter has
    // not moved and the panel got only the start-up frame. The refused request set ENOMEM.
    const auto zz = board.read_memory(board.symbol("zz"), 4);
    EXPECT_EQ(std::string(zz.begin(), zz.begin() + 3), "ax=");
    const std::uint32_t impure = board.read_u32(board.symbol("_impure_ptr"));
    EXPECT_EQ(board.read_u32(impure), kErrnoEnomem) << "errno, the first word of newlib's reent";
    EXPECT_EQ(board.read_memory(board.symbol("count"), 2), (std::vector<std::uint8_t>{0, 0}));
    EXPECT_EQ(board.panel_uploads(), 1u);
    EXPECT_TRUE(board.console().empty());

    const std::string expected = expected_assertion(board);

    const StopReason end = board.run_for(kBudget);
    ASSERT_EQ(end.kind, StopReason::Kind::Parked) << end.message;
    EXPECT_EQ(end.function, "_exit") << end.message;
    EXPECT_TRUE(end.exception.empty())
        << "parked in thread mode, not in a handler: " << end.exception;
    EXPECT_EQ(board.console(), expected);
    EXPECT_EQ(board.console().back(), '\n');

    // Nothing else broke: abort went through _kill (EINVAL), the break stayed below the stack's
    // kilobyte, the stack kept clear of the heap, the panel still shows the blank start-up frame.
    EXPECT_EQ(board.read_u32(impure), kErrnoEinval) << "errno after abort's _kill";
    EXPECT_LE(board.heap_break(), 0x2001'FC00u);
    EXPECT_GT(board.lowest_stack_pointer(), board.heap_break());
    EXPECT_EQ(board.panel_uploads(), 1u);
    EXPECT_TRUE(read_lines(board).empty());
    for (const auto &d : board.diagnostics()) {
        EXPECT_EQ(d.kind, sim::Diagnostic::Kind::Info) << d.message;
    }
    // Parked for good: running on changes nothing.
    const StopReason again = board.run_for(kBudget);
    EXPECT_EQ(again.kind, StopReason::Kind::Parked);
    EXPECT_EQ(board.console(), expected);
}

// The product itself, with the heap gone only when its loop has begun (the break moved to the
// stack's limit at the first sample read): the message still reaches the console, since main
// set newlib's streams up while there was heap.
TEST(HeapStarved, HeapGoneInTheLoopStillGivesTheAssertionOnTheConsole) {
    Board board;
    board.load_elf(firmware_elf());
    ASSERT_EQ(board.run_until_symbol("MPU9250_accelUpdate", kBudget).kind,
              StopReason::Kind::Reached);
    const std::uint32_t limit = board.symbol("_estack") - board.symbol("_Min_Stack_Size");
    board.write_u32(board.symbol("__sbrk_heap_end"), limit);

    const StopReason assert_stop = board.run_until_symbol("__assert_func", kBudget);
    ASSERT_EQ(assert_stop.kind, StopReason::Kind::Reached) << assert_stop.message;
    const std::string expected = expected_assertion(board);
    const StopReason end = board.run_for(kBudget);
    ASSERT_EQ(end.kind, StopReason::Kind::Parked) << end.message;
    EXPECT_EQ(end.function, "_exit") << end.message;
    EXPECT_EQ(board.console(), expected);
}

}  // namespace
}  // namespace corvale::test
