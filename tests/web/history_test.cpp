// Back in time: seek shows the past from the frame records (or a run from reset when they are
// gone), and continue_from makes the live board the one a fresh run with the same inputs gives.
#include <gtest/gtest.h>

#include "web_fixture.h"

namespace corvale::test {
namespace {

using sim::Cycle;
using sim::Vec3;
using sim::web::HistoryLimits;
using sim::web::Input;
using sim::web::PastView;
using sim::web::Session;

// A fresh session given `inputs` at their cycles, then run to `until`.
void drive_fresh(Session &fresh, const std::vector<Input> &inputs, Cycle until) {
    for (const Input &in : inputs) {
        fresh.advance(in.cycle - fresh.board().cycles());
        ASSERT_EQ(fresh.board().cycles(), in.cycle) << "an input's cycle is a stop of the board";
        switch (in.kind) {
            case Input::Kind::Tilt:
                fresh.tilt(in.g);
                break;
            case Input::Kind::Button:
                fresh.press_button(in.pressed);
                break;
            case Input::Kind::Type:
                fresh.type({reinterpret_cast<const char *>(in.bytes.data()), in.bytes.size()});
                break;
        }
    }
    fresh.advance(until - fresh.board().cycles());
}

TEST(SessionHistory, ContinueFromGivesWhatAFreshRunWithTheSameInputsGives) {
    Session live(firmware_elf());
    live.advance_frames(6, kFrameBudget);
    live.tilt({0.5, 0, 0.86});
    live.advance_frames(4, kFrameBudget);
    live.press_button(true);
    live.advance(123'457);  // an odd stop, inside a pass
    live.tilt({0, -0.5, 0.86});
    const Cycle t = live.board().cycles() + 2'000'001;
    live.advance_frames(5, kFrameBudget);
    live.tilt({-0.7, 0.7, 0});  // after t: continue_from drops it
    live.advance_frames(5, kFrameBudget);
    const sim::PanelImage without_continue = live.state().panel;

    live.continue_from(t);
    EXPECT_GE(live.board().cycles(), t);
    ASSERT_EQ(live.inputs().size(), 3u);
    live.advance_frames(12, kFrameBudget);
    const auto continued = live.state();

    Session fresh(firmware_elf());
    drive_fresh(fresh, live.inputs(), t);
    fresh.advance_frames(12, kFrameBudget);
    const auto expected = fresh.state();
    EXPECT_EQ(continued.cycles, expected.cycles);
    EXPECT_EQ(continued.frames, expected.frames);
    EXPECT_EQ(continued.panel.ascii(), expected.panel.ascii());
    // The dropped tilt had shown (ax = +0.70 on the panel): the continued board never saw it.
    EXPECT_NE(panel_text(live, without_continue), panel_text(live, continued.panel));
    EXPECT_EQ(panel_text(live, continued.panel)[1], "ay=0.50");
}

// The panel at a past time, from the records, or rebuilt when the records no longer reach it;
// both show the counter the panel had then.
TEST(SessionHistory, SeekShowsTheEarlierPassCounter) {
    struct Case {
        std::size_t frame_records;
        bool rebuilt;
    };
    for (const Case c : {Case{1920, false}, Case{3, true}}) {
        SCOPED_TRACE(c.frame_records);
        HistoryLimits limits;
        limits.frames = c.frame_records;
        Session session(firmware_elf(), {}, {0, 0, 1}, limits);
        session.advance_frames(7, kFrameBudget);
        const Cycle after_seventh = session.board().cycles();
        session.tilt({0.25, 0, 0.97});
        session.advance_frames(13, kFrameBudget);
        EXPECT_EQ(pass_counter(session, session.state().panel), "18");

        const PastView past = session.seek(after_seventh);
        EXPECT_EQ(past.rebuilt, c.rebuilt);
        EXPECT_EQ(past.state.frames, 7u);
        EXPECT_LE(past.state.cycles, after_seventh);
        EXPECT_EQ(pass_counter(session, past.state.panel), "5");
        EXPECT_EQ(panel_text(session, past.state.panel)[0], "ax=0.00") << "before the tilt";
        ASSERT_EQ(past.rows.size(), 33u) << "the sensor read and the upload of that pass";
        EXPECT_LE(past.rows.back().end, past.state.cycles);
        // A pixel of that frame maps to a byte of its page-2 data row (rebuilt or not).
        const auto source = past.pixel_source(5, 20);
        ASSERT_TRUE(source);
        EXPECT_EQ(source->row, past.rows[1 + 4 * 2 + 3].index);
        EXPECT_EQ(source->byte, 5u);
        // Seeking by time lands on the same frame.
        EXPECT_EQ(session.seek_seconds(past.state.seconds).state.cycles, past.state.cycles);
        // The live board went on untouched.
        EXPECT_EQ(pass_counter(session, session.state().panel), "18");
    }
}

// Records, rows and the console are bounded; the input log closes the history when full.
TEST(SessionHistory, KeepsWithinItsLimits) {
    HistoryLimits limits;
    limits.frames = 4;
    limits.rows = 50;
    limits.inputs = 2;
    Session session(firmware_elf(), {}, {0, 0, 1}, limits);
    session.advance_frames(3, kFrameBudget);
    session.tilt({0, 0, 1});
    session.advance_frames(3, kFrameBudget);
    session.tilt({0, 1, 0});
    session.advance_frames(3, kFrameBudget);
    EXPECT_TRUE(session.history_complete());
    session.tilt({1, 0, 0});  // the third: the log is full
    session.advance_frames(3, kFrameBudget);
    EXPECT_FALSE(session.history_complete());
    EXPECT_EQ(panel_text(session, session.state().panel)[0], "ax=-1.00") << "the board had it";
    EXPECT_EQ(session.rows().next_index() - session.rows().first_kept(), 50u);
    EXPECT_EQ(session.seek(0).state.frames, 9u) << "the oldest record kept, no rebuild";
    EXPECT_THROW(session.continue_from(1000), std::logic_error);
    EXPECT_THROW(session.scenario_text(), std::logic_error);
    session.reset();
    EXPECT_TRUE(session.history_complete());
    EXPECT_EQ(session.board().cycles(), 0u);
}

}  // namespace
}  // namespace corvale::test
