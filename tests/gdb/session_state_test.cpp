// The server's connection state, driven directly: each case is the order in which the reader
// thread's inputs and serve()'s steps interleave, with what each must answer. The racing ones are
// the orders a resume packet and the interrupt after it can meet the server in.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gdb/session_state.h"

namespace corvale::sim::gdb {
namespace {

using Kind = PacketReader::Event::Kind;

enum class Op {
    // The reader's inputs; `want` is whether the target must halt now.
    Packet,     // arg: payload
    BadPacket,  //
    Ack,
    Nack,
    Interrupt,
    HangUp,
    Stop,  // a stop request
    // serve()'s steps.
    Take,       // arg: the payload that comes out; want: whether it carries an interrupt
    TakeNone,   // nothing comes out
    Finish,     //
    ExpectAck,  //
    Answer,     // want: '+' (true) or '-'; arg "none": no answer yet
    EndAck,     //
    StartRun,   // want: whether the run must stop at once
    EndRun,
};

struct Step {
    Op op;
    bool want = false;
    std::string arg = {};
};

struct Case {
    const char *name;
    std::vector<Step> steps;
};

Step packet(std::string payload) {
    return {Op::Packet, false, std::move(payload)};
}
Step take(std::string payload, bool interrupted = false) {
    return {Op::Take, interrupted, std::move(payload)};
}

class GdbSessionState : public ::testing::TestWithParam<Case> {};

TEST_P(GdbSessionState, AnswersEachStepInOrder) {
    SessionState state;
    unsigned n = 0;
    for (const Step &s : GetParam().steps) {
        SCOPED_TRACE("step " + std::to_string(n++));
        switch (s.op) {
            case Op::Packet:
                EXPECT_FALSE(state.on_event({Kind::Packet, s.arg}));
                break;
            case Op::BadPacket:
                EXPECT_FALSE(state.on_event({Kind::BadPacket, ""}));
                break;
            case Op::Ack:
                EXPECT_FALSE(state.on_event({Kind::Ack, ""}));
                break;
            case Op::Nack:
                EXPECT_FALSE(state.on_event({Kind::Nack, ""}));
                break;
            case Op::Interrupt:
                EXPECT_EQ(state.on_event({Kind::Interrupt, ""}), s.want);
                break;
            case Op::HangUp:
                EXPECT_EQ(state.on_hang_up(), s.want);
                EXPECT_TRUE(state.closed());
                break;
            case Op::Take: {
                const auto in = state.take();
                ASSERT_TRUE(in.has_value());
                EXPECT_EQ(in->bad ? "<bad>" : in->payload, s.arg);
                EXPECT_EQ(in->interrupted, s.want);
                break;
            }
            case Op::Stop:
                EXPECT_EQ(state.on_stop_request(), s.want);
                EXPECT_TRUE(state.stopping());
                break;
            case Op::TakeNone:
                EXPECT_FALSE(state.take().has_value());
                break;
            case Op::Finish:
                state.finish();
                break;
            case Op::ExpectAck:
                state.expect_ack();
                EXPECT_EQ(state.phase(), SessionState::Phase::AwaitingAck);
                break;
            case Op::Answer:
                if (s.arg == "none") {
                    EXPECT_FALSE(state.ack_answer().has_value());
                } else {
                    ASSERT_TRUE(state.ack_answer().has_value());
                    EXPECT_EQ(*state.ack_answer(), s.want);
                }
                break;
            case Op::EndAck:
                state.end_ack_wait();
                break;
            case Op::StartRun:
                EXPECT_EQ(state.start_run(), s.want);
                EXPECT_EQ(state.phase(), SessionState::Phase::Running);
                break;
            case Op::EndRun:
                state.end_run();
                EXPECT_EQ(state.phase(), SessionState::Phase::Idle);
                break;
        }
    }
}

// The last reply waits for its '+'; the client sends "+$c#63" in one piece, then 0x03.
const std::vector<Step> kAckThenResume = {{Op::ExpectAck},    {Op::Ack},    packet("c"),
                                          {Op::Answer, true}, {Op::EndAck}, {Op::Finish}};

std::vector<Step> after(std::vector<Step> first, const std::vector<Step> &then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

INSTANTIATE_TEST_SUITE_P(
    Orders, GdbSessionState,
    ::testing::Values(
        // The interrupt reaches the reader while the resume is still queued, while serve() has
        // taken it but not started the run, and while it runs: each time the run stops.
        Case{
            "InterruptWhileTheResumeIsQueued",
            after(kAckThenResume, {{Op::Interrupt, false}, take("c", true), {Op::StartRun, true}})},
        Case{"InterruptWhileTheResumeIsTaken",
             after(kAckThenResume, {take("c"), {Op::Interrupt, false}, {Op::StartRun, true}})},
        Case{"InterruptWhileItRuns",
             after(kAckThenResume, {take("c"), {Op::StartRun, false}, {Op::Interrupt, true}})},
        Case{"InterruptAfterTheStopIsStale",
             {packet("c"),
              take("c"),
              {Op::StartRun, false},
              {Op::EndRun},
              {Op::ExpectAck},
              {Op::Interrupt, false},
              {Op::Ack},
              {Op::EndAck},
              {Op::Finish},
              packet("c"),
              take("c"),
              {Op::StartRun, false}}},
        Case{"InterruptWithNothingRunningIsDropped",
             {{Op::Interrupt, false},
              packet("g"),
              {Op::Interrupt, false},
              take("g"),
              {Op::Interrupt, false},
              {Op::Finish},
              packet("vCont;c"),
              take("vCont;c"),
              {Op::StartRun, false}}},
        Case{"OnlyTheLastQueuedResumeIsMarked",
             {packet("s"), packet("c"), {Op::Interrupt, false}, take("s"), take("c", true)}},
        Case{"NackAsksAgainAndAPacketStandsForAnAck",
             {{Op::ExpectAck},
              {Op::Answer, false, "none"},
              {Op::Nack},
              {Op::Answer, false},
              {Op::EndAck},
              {Op::ExpectAck},
              packet("qC"),
              {Op::Answer, true},
              {Op::EndAck},
              take("qC")}},
        Case{"AcknowledgementsNobodyWaitsForAreDropped",
             {{Op::Ack},
              {Op::Nack},
              {Op::ExpectAck},
              {Op::Ack},
              {Op::Nack},
              {Op::Answer, true},
              {Op::EndAck},
              {Op::Ack},
              {Op::TakeNone}}},
        Case{"BadPacketsQueueAsBad", {{Op::BadPacket}, {Op::Interrupt, false}, take("<bad>")}},
        Case{"HangingUpWhileRunningHalts",
             {packet("c"),
              take("c"),
              {Op::StartRun, false},
              {Op::HangUp, true},
              {Op::EndRun},
              {Op::TakeNone}}},
        Case{"AStopRequestHaltsARunAndEndsTheSession",
             {packet("c"),
              take("c"),
              {Op::StartRun, false},
              {Op::Stop, true},
              packet("g"),
              {Op::EndRun},
              {Op::ExpectAck},
              {Op::Ack},
              {Op::Answer, true},
              {Op::TakeNone}}},
        Case{"AStopRequestWhileIdleStopsTheNextRunAtOnce",
             {packet("c"), take("c"), {Op::Stop, false}, {Op::StartRun, true}}},
        Case{"AfterAHangUpAQueuedResumeStopsAtOnce",
             {packet("c"),
              {Op::HangUp, false},
              packet("g"),
              take("c"),
              {Op::StartRun, true},
              {Op::EndRun},
              {Op::TakeNone}}}),
    [](const auto &info) { return std::string(info.param.name); });

// A client that floods the server holds it to a few packets: acknowledgements while the target
// runs are not kept at all, packets past the bound are dropped (a client in ack mode resends).
TEST(GdbSessionStateBound, FloodsKeepOnlyAFewPackets) {
    SessionState state;
    state.start_run();
    for (int i = 0; i < 100'000; ++i) {
        state.on_event({i % 2 ? Kind::Ack : Kind::Nack, ""});
        state.on_event({Kind::Packet, "m0,4"});
    }
    EXPECT_TRUE(state.on_event({Kind::Interrupt, ""})) << "the interrupt still gets through";
    state.end_run();
    std::size_t kept = 0;
    while (state.take()) ++kept;
    EXPECT_EQ(kept, SessionState::kMaxQueued);
    EXPECT_EQ(state.dropped(), 200'000 - SessionState::kMaxQueued);
}

}  // namespace
}  // namespace corvale::sim::gdb
