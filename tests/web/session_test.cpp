// The session's other inputs and outputs: typed console bytes in the past and after a continue,
// a replay for downloads, and bad input.
#include <gtest/gtest.h>

#include <cmath>

#include "board/elf_image.h"
#include "view/trace.h"
#include "web_fixture.h"

namespace corvale::test {
namespace {

using sim::Cycle;
using sim::Vec3;
using sim::web::PastView;
using sim::web::Session;

// Typed bytes are inputs like the others: the echo image sends them back, the past console is
// kept, and continuing from between two inputs keeps the first and drops the second.
TEST(SessionConsole, TypedBytesAreLoggedSeenInThePastAndDroppedAfterAContinue) {
    Session session(test_image("usart_echo"));
    session.advance(1'600'000);
    const Cycle before = session.board().cycles();
    session.type("hello\n");
    session.advance(1'600'000);
    EXPECT_EQ(session.console_since(0), "hello\n");
    const Cycle between = session.board().cycles();
    session.advance(1'000);  // an input at `between` itself would stay
    session.type("again");
    session.advance(1'600'000);
    EXPECT_EQ(session.console_since(6), "again");

    // No panel, so no frame records: the past is a run from reset.
    const PastView early = session.seek(before);
    EXPECT_TRUE(early.rebuilt);
    EXPECT_EQ(early.console, "");
    EXPECT_EQ(session.seek(between).console, "hello\n");

    session.continue_from(between);
    ASSERT_EQ(session.inputs().size(), 1u);
    session.advance(1'600'000);
    EXPECT_EQ(session.console_since(0), "hello\n");
    EXPECT_EQ(session.state().console_total, 6u);
}

// A replay for a download: from a past cycle on, the board of its own carries the same brackets
// as the live one did, and ends where the live board stands.
TEST(SessionReplay, CarriesTheLiveBracketsFromAPastCycleToNow) {
    Session session(firmware_elf());
    session.advance_frames(3, kFrameBudget);
    const Cycle from = session.board().cycles() + 33'333;
    session.tilt({0, 0.5, 0.86});
    session.advance_frames(3, kFrameBudget);
    session.advance(4'321);
    const auto live = session.state();

    std::vector<std::string> lines;
    Cycle hooked_at = 0;
    const auto hook = [&](sim::Board &board) {
        hooked_at = board.cycles();
        board.spi_bus().on_transaction = [&](const sim::SpiBus::Transaction &t) {
            lines.push_back(sim::trace_json(t));
        };
    };
    Cycle end = 0;
    std::string panel;
    const sim::StopReason stop = session.replay(from, live.cycles, hook, [&](sim::Board &board) {
        end = board.cycles();
        panel = board.panel().panel_image(end).ascii();
    });
    EXPECT_EQ(stop.kind, sim::StopReason::Kind::Budget);
    EXPECT_GE(hooked_at, from);
    EXPECT_EQ(end, live.cycles);
    EXPECT_EQ(panel, live.panel.ascii());
    std::vector<std::string> expected;
    for (const auto &row : session.rows_since(0))
        if (row.end >= hooked_at) expected.push_back(row.trace_line());
    EXPECT_GT(expected.size(), 66u);
    EXPECT_EQ(lines, expected);
}

// Bad input gives one clear line, and leaves the session as it was.
TEST(SessionErrors, RefuseABadImageAndATiltThatIsNoNumber) {
    try {
        Session missing("/nonexistent/firmware.elf");
        FAIL() << "loaded";
    } catch (const sim::ElfError &e) {
        EXPECT_EQ(e.kind(), sim::ElfError::Kind::Missing);
        EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << e.what();
    }
    Session session(firmware_elf());
    session.advance(1'000);
    EXPECT_THROW(session.tilt({0, std::nan(""), 1}), std::invalid_argument);
    EXPECT_THROW(session.tilt({HUGE_VAL, 0, 1}), std::invalid_argument);
    EXPECT_TRUE(session.inputs().empty());
    EXPECT_EQ(session.state().g, (Vec3{0, 0, 1}));
}

}  // namespace
}  // namespace corvale::test
