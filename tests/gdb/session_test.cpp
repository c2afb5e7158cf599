// The server's side of a session, against a fake target over a socket pair: acknowledgements,
// the target description and register layout, memory, points, stops and how a session ends.
#include <regex>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "gdb/packet.h"
#include "gdb/registers.h"
#include "session_fixture.h"

namespace corvale::test {
namespace {

using sim::gdb::BreakKind;
using sim::gdb::CoreRegister;
using sim::gdb::SessionEnd;
using sim::gdb::StopEvent;
using sim::gdb::WatchKind;

// Index into the fake's core array. Offsets into a 'g' packet follow GDB's register numbers
// instead and are written out as such, 15 for pc and 16 for xpsr.
constexpr unsigned idx(CoreRegister r) {
    return static_cast<unsigned>(r);
}

// One <reg> element of the target description. A register takes bits / 4 hex digits in a packet: 8
// for 32 bits, 16 for 64.
struct XmlRegister {
    std::string name;
    unsigned bits;
    unsigned number;
};

// Finds registers by pattern, not with an XML parser: name, bitsize and regnum must stand in this
// order with single spaces, or the register is missing from the result.
std::vector<XmlRegister> registers_of(const std::string &xml) {
    std::vector<XmlRegister> out;
    // The raw string needs its own delimiter because the pattern contains )" itself. The regex is
    // a named local because the iterators keep a pointer to it.
    const std::regex reg(R"re(<reg name="(\w+)" bitsize="(\d+)" regnum="(\d+)")re");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), reg); it != std::sregex_iterator();
         ++it) {
        out.push_back({(*it)[1], static_cast<unsigned>(std::stoul((*it)[2])),
                       static_cast<unsigned>(std::stoul((*it)[3]))});
    }
    return out;
}

std::string le32(std::uint32_t v) {
    return sim::gdb::to_hex_le(v, 4);
}

using GdbSession = SessionFixture;

TEST_F(GdbSession, AcknowledgesGoodPacketsAndAsksAgainForBadOnes) {
    const std::string reply =
        client().exchange("qSupported:multiprocess+;swbreak+;hwbreak+;xmlRegisters=arm");
    for (const char *feature :
         {"PacketSize=1000", "qXfer:features:read+", "swbreak+", "hwbreak+"}) {
        EXPECT_NE(reply.find(feature), std::string::npos) << feature << " in " << reply;
    }
    // '?' is 0x3f, so 00 cannot match. The server must answer '-' alone and stay ready for the
    // packet to be sent again.
    client().write_raw("$?#00");  // wrong checksum
    EXPECT_EQ(client().read_byte(), '-');
    client().write_raw("$?#3f");
    EXPECT_EQ(client().read_byte(), '+');
    EXPECT_EQ(client().receive().substr(0, 3), "T05");
}

// The reply has to be kept until its '+' arrives, since a '-' asks for the same bytes once more.
// Acknowledgements are sent by hand here, and ack_mode goes back on before the next exchange,
// which relies on it.
TEST_F(GdbSession, SendsTheReplyAgainUntilAcknowledged) {
    client().send("qC");
    client().ack_mode = false;  // read the reply without acknowledging it
    const std::string first = client().receive();
    client().write_raw("-");
    EXPECT_EQ(client().receive(), first);
    client().write_raw("+");
    client().ack_mode = true;
    EXPECT_EQ(first, "QC1");
    EXPECT_EQ(client().exchange("qfThreadInfo"), "m1");  // the session goes on
}

// The OK to QStartNoAckMode is still acknowledged, so the client switches its own mode only after
// that exchange. From then on the first byte back must be the reply's '$'.
TEST_F(GdbSession, NoAckModeDropsAcknowledgementsAfterItsOwnReply) {
    EXPECT_EQ(client().exchange("QStartNoAckMode"), "OK");
    client().ack_mode = false;
    client().write_raw(WireClient::framed("qC"));
    EXPECT_EQ(client().read_byte(), '$') << "a reply, with no '+' before it";
}

// Reads the description in pieces of at most 0x90 bytes: 'm' marks a piece with more to follow,
// 'l' the last one. The offset counts unescaped bytes, so each piece is unescaped before its size
// moves the next request on.
TEST_F(GdbSession, TargetDescriptionInPiecesMatchesTheRegisterPacket) {
    std::string xml;
    for (;;) {
        const std::string part = client().exchange("qXfer:features:read:target.xml:" +
                                                   fmt::format("{:x},{:x}", xml.size(), 0x90));
        ASSERT_FALSE(part.empty());
        ASSERT_TRUE(part[0] == 'm' || part[0] == 'l') << part;
        xml += sim::gdb::unescape_binary(part.substr(1));
        if (part[0] == 'l') break;
        // Ends the loop if the server never sends an 'l'.
        ASSERT_LT(xml.size(), 100'000u);
    }
    EXPECT_EQ(xml, sim::gdb::target_xml());
    for (const char *feature : {"org.gnu.gdb.arm.m-profile", "org.gnu.gdb.arm.vfp"}) {
        EXPECT_NE(xml.find(std::string("<feature name=\"") + feature + "\""), std::string::npos)
            << feature;
    }
    EXPECT_EQ(client().exchange("qXfer:features:read:other.xml:0,100"), "E00");

    // Every register GDB is told about is in 'g', in number order, at its size.
    const auto regs = registers_of(xml);
    // A floor on the count, so that a description the pattern fails to match cannot pass the
    // checks below with an empty list.
    ASSERT_GE(regs.size(), 17u + 17u);
    unsigned digits = 0;
    for (unsigned n = 0; n < regs.size(); ++n) {
        EXPECT_EQ(regs[n].number, n) << regs[n].name;
        digits += regs[n].bits / 4;
    }
    EXPECT_EQ(regs[15].name, "pc");
    EXPECT_EQ(regs[16].name, "xpsr");
    EXPECT_EQ(client().exchange("g").size(), digits);
}

TEST_F(GdbSession, RegistersReadAndWriteWhereTheDescriptionPutsThem) {
    // Each register gets a value of its own, so a swapped or shifted one shows up: index 1 holds
    // 0x10000001, and index 17 holds 0x10000011, kept apart from it by the low digits.
    for (unsigned i = 0; i < target.core.size(); ++i) target.core[i] = 0x1000'0000u * (i % 16) + i;
    for (unsigned i = 0; i < target.fp.size(); ++i) target.fp[i] = 0x3f80'0000u + i;
    const std::string g = client().exchange("g");
    const auto regs = registers_of(sim::gdb::target_xml());
    // Walks 'g' in description order, advancing by each register's width. 'p' for the same number
    // must return exactly that slice.
    std::size_t at = 0;
    for (const XmlRegister &r : regs) {
        SCOPED_TRACE(r.name);
        const std::string slice = g.substr(at, r.bits / 4);
        at += r.bits / 4;
        EXPECT_EQ(client().exchange(fmt::format("p{:x}", r.number)), slice);
        // Register d<n> overlays s<2n> and s<2n+1>, low word first: d1 is fp[2] followed by fp[3].
        if (r.name[0] == 'd') {
            const unsigned n = std::stoul(r.name.substr(1));
            EXPECT_EQ(slice, le32(target.fp[2 * n]) + le32(target.fp[2 * n + 1]));
        }
    }
    // Registers 0 to 16 are 32 bits wide, 8 digits each, so pc starts at digit 120 and xpsr at
    // 128.
    EXPECT_EQ(g.substr(15 * 8, 8), le32(target.core[idx(CoreRegister::Pc)]));
    EXPECT_EQ(g.substr(16 * 8, 8), le32(target.core[idx(CoreRegister::Xpsr)]));
    // Numbers start at 0, so the count is the first number that names no register.
    EXPECT_EQ(client().exchange(fmt::format("p{:x}", regs.size())), "E01");

    // P on a d register sets both of its s registers; P on a special register sets that one.
    EXPECT_EQ(client().exchange("P18=" + le32(0x1111'1111) + le32(0x2222'2222)), "OK");  // d1
    EXPECT_EQ(target.fp[2], 0x1111'1111u);
    EXPECT_EQ(target.fp[3], 0x2222'2222u);
    EXPECT_EQ(client().exchange("P16=" + le32(0x0000'0001)), "OK");  // control
    EXPECT_EQ(target.core[idx(CoreRegister::Control)], 1u);
    EXPECT_EQ(client().exchange("P18=1234"), "E01");  // not a whole register

    // G writes every register from a g-shaped packet.
    std::string changed = g;
    // Only the first and last registers change, which shows that 'G' is laid out like 'g' from end
    // to end. A packet one byte short is refused below.
    changed.replace(0, 8, le32(0xCAFE'F00D));                   // r0
    changed.replace(changed.size() - 8, 8, le32(0x0300'0000));  // fpscr
    EXPECT_EQ(client().exchange("G" + changed), "OK");
    EXPECT_EQ(target.core[idx(CoreRegister::R0)], 0xCAFE'F00Du);
    EXPECT_EQ(target.core[idx(CoreRegister::Fpscr)], 0x0300'0000u);
    EXPECT_EQ(client().exchange("G" + changed.substr(0, changed.size() - 2)), "E01");
}

TEST_F(GdbSession, MemoryReadsAndWritesInHexAndBinary) {
    const std::uint32_t base = FakeTarget::kRamBase;
    struct Case {
        std::string packet, reply;
    };
    const std::string specials = "#$}*";
    // The cases run in order on the same memory: the first writes 01 23 ab cd, and the two reads
    // after it depend on that. For X the length counts bytes after unescaping, so the four
    // specials plus 00 and ff make 6 although 10 bytes are sent. A read running off the end of RAM
    // is cut short, here to 2 of 8 bytes, but a write that does not fit is refused.
    for (const Case &c : {
             Case{fmt::format("M{:x},4:0123abcd", base), "OK"},
             Case{fmt::format("m{:x},4", base), "0123abcd"},
             Case{fmt::format("m{:x},2", base + 1), "23ab"},
             // X carries raw bytes: the four that need it are escaped.
             Case{fmt::format("X{:x},6:", base + 8) + sim::gdb::escape_binary(specials) +
                      std::string("\0\xff", 2),
                  "OK"},
             Case{fmt::format("m{:x},6", base + 8), "23247d2a00ff"},
             Case{fmt::format("X{:x},0:", base), "OK"},  // GDB's probe for X
             Case{fmt::format("X{:x},3:ab", base), "E01"},
             Case{fmt::format("M{:x},2:01", base), "E01"},
             Case{fmt::format("M{:x},1:zz", base), "E01"},
             Case{"m10000000,4", "E01"},
             Case{"m2000,", "E01"},
             // Only the readable start of a range comes back.
             Case{fmt::format("m{:x},8", base + FakeTarget::kRamSize - 2), "0000"},
             Case{fmt::format("M{:x},4:00000000", base + FakeTarget::kRamSize - 2), "E01"},
         }) {
        EXPECT_EQ(client().exchange(c.packet), c.reply) << c.packet;
    }
}

// A recorded call holds, in order: insert or remove, watchpoint or breakpoint, the kind, the
// address and the length.
TEST_F(GdbSession, PointPacketsReachTheTargetByKind) {
    using Call = FakeTarget::PointCall;
    const int sw = static_cast<int>(BreakKind::Software),
              hw = static_cast<int>(BreakKind::Hardware);
    const int wr = static_cast<int>(WatchKind::Write), rd = static_cast<int>(WatchKind::Read),
              ac = static_cast<int>(WatchKind::Access);
    struct Case {
        const char *packet;
        Call call;
    };
    // 'Z' inserts and 'z' removes. The number after a breakpoint's address is not passed on as a
    // length, so those calls record 0, while a watchpoint's is. Whatever follows the ';' in the Z1
    // packet leaves no trace in the call either.
    for (const Case &c : {
             Case{"Z0,8000134,2", {true, false, sw, 0x0800'0134, 0}},
             Case{"z0,8000134,2", {false, false, sw, 0x0800'0134, 0}},
             Case{"Z1,80001a0,4;X3,220d", {true, false, hw, 0x0800'01a0, 0}},
             Case{"z1,80001a0,4", {false, false, hw, 0x0800'01a0, 0}},
             Case{"Z2,20000010,2", {true, true, wr, 0x2000'0010, 2}},
             Case{"Z3,20000014,4", {true, true, rd, 0x2000'0014, 4}},
             Case{"Z4,20000018,1", {true, true, ac, 0x2000'0018, 1}},
             Case{"z4,20000018,1", {false, true, ac, 0x2000'0018, 1}},
         }) {
        SCOPED_TRACE(c.packet);
        // Calls pile up in the fake, so each case starts from an empty list.
        target.point_calls.clear();
        EXPECT_EQ(client().exchange(c.packet), "OK");
        EXPECT_EQ(target.point_calls, std::vector<Call>{c.call});
    }
    target.refuse_points = true;
    EXPECT_EQ(client().exchange("Z2,8000000,4"), "E01");
    // An empty reply tells GDB the kind is unsupported, unlike E01, which reports a failure. It
    // comes back even though the fake is set to refuse points.
    EXPECT_EQ(client().exchange("Z5,8000000,4"), "");  // a kind we do not offer
    EXPECT_EQ(client().exchange("Z0,zz,2"), "E01");
}

// One scripted stop and everything GdbStopReply expects GDB to see of it. The reply stops short of
// the thread and registers because the test appends those itself.
struct StopCase {
    const char *name;
    StopEvent event;
    std::string reply;    // without the thread and expedited registers
    std::string output;   // the text the O packets carry
    std::string console;  // what the firmware printed during the run
    bool client_swbreak = true;
};

// SessionFixture is already a gtest Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class GdbStopReply : public SessionFixture, public ::testing::WithParamInterface<StopCase> {};

TEST_P(GdbStopReply, ReportsWhyAndWhereWithConsoleTextFirst) {
    const StopCase &c = GetParam();
    // The features named here decide whether a stop may carry swbreak or hwbreak, so they must be
    // sent before the run.
    client().exchange(c.client_swbreak ? "qSupported:swbreak+;hwbreak+" : "qSupported");
    target.core[idx(CoreRegister::Sp)] = 0x2001'fff0;
    // The server's thread uses the target as soon as 'c' arrives, so the stop and the console text
    // are in place before it is sent.
    target.script.push_back(c.event);
    target.output = c.console;
    client().send("c");
    std::string text;
    std::string reply;
    // Text comes as any number of 'O' packets, each 'O' followed by hex; the first packet of
    // another kind is the stop reply.
    for (;;) {
        reply = client().receive();
        if (reply.empty() || reply[0] != 'O') break;
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(sim::gdb::from_hex(reply.substr(1), bytes)) << reply;
        text.append(bytes.begin(), bytes.end());
    }
    EXPECT_EQ(text, c.output);
    // Registers 0f (pc) and 0d (sp) come along in 'p' format: a stop at 0x08000134 gives
    // "0f:34010008;", and the sp set above gives "0d:f0ff0120;".
    const std::string expected =
        c.reply + "thread:1;0f:" + le32(c.event.pc) + ";0d:" + le32(0x2001'fff0) + ";";
    EXPECT_EQ(reply, expected);
    EXPECT_EQ(client().exchange("?"), expected) << "'?' repeats the last stop";
}

StopCase stop_case(const char *name, StopEvent event, std::string reply, std::string output = "",
                   std::string console = "", bool client_swbreak = true) {
    return {
        name,          std::move(event), std::move(reply), std::move(output), std::move(console),
        client_swbreak};
}

// The breakpoint kind keeps its default, which the SoftwareBreakpoint case expects to be reported
// as swbreak.
StopEvent event(StopEvent::Kind kind, std::uint32_t pc) {
    StopEvent e;
    e.kind = kind;
    e.pc = pc;
    return e;
}
// Two addresses are involved: pc is where the code stopped and data_address is the memory touched.
// The stop reason must carry the second.
StopEvent watch(WatchKind kind, std::uint32_t address) {
    StopEvent e = event(StopEvent::Kind::Watchpoint, 0x0800'0200);
    e.watch = kind;
    e.data_address = address;
    return e;
}
StopEvent hardware_break() {
    StopEvent e = event(StopEvent::Kind::Breakpoint, 0x0800'0300);
    e.breakpoint = BreakKind::Hardware;
    return e;
}
StopEvent with_message(StopEvent e, const char *message) {
    e.message = message;
    return e;
}

// The two digits after 'T' are a signal number in hex: 05 is SIGTRAP, used for breaks, steps,
// watches and parking, and 0b is SIGSEGV, used for faults. A client that never announced swbreak
// gets a bare T05. An event's message goes out as console text with the "corvale-sim: " prefix and
// a newline, after whatever the firmware printed.
INSTANTIATE_TEST_SUITE_P(
    Events, GdbStopReply,
    ::testing::Values(
        stop_case("SoftwareBreakpoint", event(StopEvent::Kind::Breakpoint, 0x0800'0134),
                  "T05swbreak:;", ""),
        stop_case("BreakpointClientWithoutSwbreak", event(StopEvent::Kind::Breakpoint, 0x0800'0134),
                  "T05", "", "", false),
        stop_case("HardwareBreakpoint", hardware_break(), "T05hwbreak:;", ""),
        stop_case("Step", event(StopEvent::Kind::Step, 0x0800'0136), "T05", ""),
        stop_case("WriteWatch", watch(WatchKind::Write, 0x2000'0010), "T05watch:20000010;", ""),
        stop_case("ReadWatch", watch(WatchKind::Read, 0x2000'0a04), "T05rwatch:20000a04;", ""),
        stop_case("AccessWatch", watch(WatchKind::Access, 0x2000'0008), "T05awatch:20000008;", ""),
        stop_case("Fault",
                  with_message(event(StopEvent::Kind::Fault, 0x0800'0400), "fault: HardFault"),
                  "T0b", "corvale-sim: fault: HardFault\n"),
        stop_case("Parked",
                  with_message(event(StopEvent::Kind::Parked, 0x0800'0500), "parked in _exit"),
                  "T05", "corvale-sim: parked in _exit\n"),
        stop_case("ConsoleTextBeforeTheMessage",
                  with_message(event(StopEvent::Kind::Parked, 0x0800'0500), "parked in _exit"),
                  "T05", "assert failed\ncorvale-sim: parked in _exit\n", "assert failed\n")),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(GdbSession, ResumePacketsChooseStepOrContinue) {
    struct Case {
        const char *packet;
        bool step;
    };
    // Signals in C, S and vCont;S are accepted and only the choice of step or continue counts. In
    // vCont the first action that fits thread 1 wins: "s:1;c" steps, "s:2;c" names another thread
    // and falls through to c, and -1 means all threads.
    for (const Case &c : {Case{"c", false}, Case{"s", true}, Case{"C05", false}, Case{"S0b", true},
                          Case{"vCont;c", false}, Case{"vCont;s:1;c", true},
                          Case{"vCont;s:2;c", false}, Case{"vCont;S05:-1", true}}) {
        SCOPED_TRACE(c.packet);
        target.resumes.clear();
        // Each resume needs a scripted stop; with none, the fake would run until halted and the
        // exchange would get no stop reply.
        target.script.push_back(event(StopEvent::Kind::Step, 0x0800'0100));
        EXPECT_EQ(client().exchange(c.packet).substr(0, 3), "T05");
        EXPECT_EQ(target.resumes, std::vector<bool>{c.step});
    }
    EXPECT_EQ(client().exchange("vCont?"), "vCont;c;C;s;S");

    // An address to resume from moves the PC first.
    target.script.push_back(event(StopEvent::Kind::Step, 0x0800'0202));
    target.core[idx(CoreRegister::Pc)] = 0;
    client().exchange("s8000200");
    EXPECT_EQ(target.core[idx(CoreRegister::Pc)], 0x0800'0202u);
    target.resumes.clear();
    // A bad address must be refused before the target is resumed, hence the check that no resume
    // was recorded.
    EXPECT_EQ(client().exchange("czz"), "E01");
    EXPECT_TRUE(target.resumes.empty());
}

TEST_F(GdbSession, InterruptByteHaltsARunningTargetButNotALaterOne) {
    client().send("c");  // the fake runs until halted
    client().write_raw("\x03");
    // T02 is SIGINT, which lets GDB tell a requested stop from a breakpoint's T05.
    EXPECT_EQ(client().receive().substr(0, 3), "T02");

    // A late interrupt, after the stop: the next continue is not cut short by it.
    client().write_raw("\x03");
    target.script.push_back(event(StopEvent::Kind::Breakpoint, 0x0800'0134));
    EXPECT_EQ(client().exchange("c").substr(0, 3), "T05");
}

TEST_F(GdbSession, ResumeSentWithTheLastAckThenAnInterruptStops) {
    client().send("?");
    // With ack_mode off the '+' is held back, so that it can go out in one write with the next
    // packet.
    client().ack_mode = false;
    EXPECT_EQ(client().receive().substr(0, 3), "T05");  // not acknowledged yet
    client().write_raw("+$c#63");
    // This '+' is the server's, for the 'c' packet. It does not show that the run has started, so
    // the interrupt may arrive before, during or after that step, and must stop the run each time.
    EXPECT_EQ(client().read_byte(), '+');
    client().write_raw("\x03");
    client().ack_mode = true;
    EXPECT_EQ(client().receive().substr(0, 3), "T02");
    EXPECT_EQ(target.halts_taken, 1u);
    EXPECT_EQ(client().exchange("D"), "OK");
    EXPECT_EQ(wait_end(), SessionEnd::Detached);
}

TEST_F(GdbSession, ConsoleTextReachesGdbWhileTheTargetRuns) {
    // An 'O' packet carries at most 200 bytes of text, so 250 are split into 200 and 50. No stop
    // is scripted, so both must arrive while the target is still running.
    target.running_output = std::string(250, 'x');  // two O packets
    client().send("c");
    EXPECT_EQ(client().receive(), "O" + sim::gdb::to_hex(std::string(200, 'x')));
    EXPECT_EQ(client().receive(), "O" + sim::gdb::to_hex(std::string(50, 'x')));
    client().write_raw("\x03");  // still running: the text came before any stop
    EXPECT_EQ(client().receive().substr(0, 3), "T02");
    EXPECT_EQ(client().exchange("qC"), "QC1");
}

TEST_F(GdbSession, AcknowledgementsFloodingARunAreNotKept) {
    client().send("c");
    // About a million '+' bytes during a run, when no reply is waiting for one. The interrupt
    // behind them must still get through, and none may be left to count as the acknowledgement of
    // a later reply.
    client().write_raw(std::string(1 << 20, '+'));
    client().write_raw("\x03");
    EXPECT_EQ(client().receive().substr(0, 3), "T02");
    EXPECT_EQ(client().exchange("qC"), "QC1") << "no stale acknowledgement answers for a reply";
}

TEST_F(GdbSession, AStopRequestEndsAnIdleSession) {
    EXPECT_EQ(client().exchange("qC"), "QC1");
    // Nothing is sent to wake the server: it has to notice the flag by polling while it waits for
    // a packet. The client's end stays open, so the result is Ended and not Disconnected.
    stop_requested = true;
    EXPECT_TRUE(client().closed());
    EXPECT_EQ(wait_end(), SessionEnd::Ended);
}

// Here the server is waiting for a '+' rather than for a packet, and that wait must notice the
// stop request too.
TEST_F(GdbSession, AStopRequestEndsASessionWhoseClientNeverAcknowledges) {
    client().send("qC");
    client().ack_mode = false;
    EXPECT_EQ(client().receive(), "QC1");  // and no '+' for it
    stop_requested = true;
    EXPECT_TRUE(client().closed());
    EXPECT_EQ(wait_end(), SessionEnd::Ended);
}

TEST_F(GdbSession, AStopRequestEndsARunAndGdbHearsThatTheProgramExited) {
    client().send("c");  // the fake runs until halted
    stop_requested = true;
    // W00 means the program exited with status 0. A stop request that finds a run in progress is
    // reported this way, not as a T stop, and the halt count below shows that the target was
    // halted first.
    EXPECT_EQ(client().receive(), "W00");  // and acknowledged
    EXPECT_TRUE(client().closed());
    EXPECT_EQ(wait_end(), SessionEnd::Ended);
    EXPECT_EQ(target.halts_taken, 1u);
}

TEST_F(GdbSession, TheRunsEndDuringAContinueIsAnExit) {
    StopEvent ended = event(StopEvent::Kind::Ended, 0x0800'0100);
    target.script.push_back(ended);
    target.output = "last words\n";
    // The first packet back is the console text, so exchange() returns that, and the exit has to
    // be received separately.
    EXPECT_EQ(client().exchange("c"), "O" + sim::gdb::to_hex("last words\n"));
    EXPECT_EQ(client().receive(), "W00");
    EXPECT_TRUE(client().closed());
    EXPECT_EQ(wait_end(), SessionEnd::Ended);
}

TEST_F(GdbSession, MonitorCommandsAnswerInTheConsole) {
    struct Case {
        const char *command;
        std::string text, reply;
        unsigned resets;
    };
    // Texts are matched as fragments, so a case need only give the part that matters. A failed
    // command still explains itself in the console before its E01.
    for (const Case &c : {
             Case{"help", "reset ", "OK", 0},
             Case{"halt", "corvale-sim: halted at 0x08000100\n", "OK", 0},
             Case{"reset", "corvale-sim: board reset, halted at 0x08000100", "OK", 1},
             Case{"reset halt", "corvale-sim: board reset", "OK", 1},
             Case{"frobnicate", "unknown monitor command 'frobnicate'", "E01", 0},
         }) {
        SCOPED_TRACE(c.command);
        // Set again for every case because the halt and reset messages quote this pc; the reset
        // count is cleared for the same reason, to hold only this command's.
        target.core[idx(CoreRegister::Pc)] = 0x0800'0100;
        target.resets = 0;
        std::string text, reply = client().exchange("qRcmd," + sim::gdb::to_hex(c.command));
        // "OK" also begins with 'O', so it must be excluded by name. There is no clash with text,
        // since K is not a hex digit.
        while (reply.starts_with('O') && reply != "OK") {
            std::vector<std::uint8_t> bytes;
            ASSERT_TRUE(sim::gdb::from_hex(reply.substr(1), bytes)) << reply;
            text.append(bytes.begin(), bytes.end());
            reply = client().receive();
        }
        EXPECT_NE(text.find(c.text), std::string::npos) << text;
        EXPECT_EQ(reply, c.reply);
        EXPECT_EQ(target.resets, c.resets);
    }
    EXPECT_EQ(client().exchange("qRcmd,zz"), "E01");
}

TEST_F(GdbSession, FixedAnswersForOneThreadAndUnknownPackets) {
    struct Case {
        const char *packet, *reply;
    };
    // The target shows a single thread, numbered 1. 0 (any) and -1 (all) are accepted in 'H',
    // other numbers are errors. An empty reply is the protocol's way to say a packet is not
    // supported, and an empty packet gets the same.
    for (const Case &c :
         {Case{"qC", "QC1"}, Case{"qfThreadInfo", "m1"}, Case{"qsThreadInfo", "l"},
          Case{"qAttached", "1"}, Case{"qOffsets", "Text=0;Data=0;Bss=0"}, Case{"Hg0", "OK"},
          Case{"Hc-1", "OK"}, Case{"T1", "OK"}, Case{"T2", "E01"}, Case{"Hg5", "E01"},
          Case{"qFooBar", ""}, Case{"vMustReplyEmpty", ""}, Case{"!", ""}, Case{"", ""}}) {
        EXPECT_EQ(client().exchange(c.packet), c.reply) << c.packet;
    }
}

TEST_F(GdbSession, DetachAnswersThenEndsTheSession) {
    // The OK must be delivered before the connection closes, or GDB would take the detach for a
    // lost connection.
    EXPECT_EQ(client().exchange("D"), "OK");
    EXPECT_TRUE(client().closed());
    EXPECT_EQ(wait_end(), SessionEnd::Detached);
}

TEST_F(GdbSession, KillEndsTheSession) {
    // 'k' has no reply, so the test uses send(); exchange() would wait for one.
    client().send("k");
    EXPECT_TRUE(client().closed());
    EXPECT_EQ(wait_end(), SessionEnd::Killed);
}

TEST_F(GdbSession, HangingUpWhileRunningStopsTheTarget) {
    client().send("c");  // runs until halted: only the hang-up can stop it
    // hang_up() joins the server's thread, so if the closed socket did not halt the target, this
    // call would never return.
    EXPECT_EQ(hang_up(), SessionEnd::Disconnected);
    EXPECT_EQ(target.resumes, std::vector<bool>{false});
    EXPECT_EQ(target.halts_taken, 1u);
}

}  // namespace
}  // namespace corvale::test
