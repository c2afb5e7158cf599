// The board as a debug target, on the product firmware (and a faulting test image): points stop
// before their instruction, steps run exactly one, watchpoints stop before the access, a halt
// from another thread ends a run, the clock stands still while halted, and the board's own stops
// map to faults or parks with the console text passed on.
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <unicorn/unicorn.h>

#include "corvale/sim/board.h"
#include "devices/mpu9250.h"
#include "gdb/board_target.h"
#include "paths.h"

namespace corvale::sim::gdb {
namespace {

using Kind = StopEvent::Kind;

class BoardTargetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        board.load_elf(test::firmware_elf());
        board.sensor().set_constant({0.5, 0, 0});
        target.emplace(board);
    }
    std::uint32_t address_of(const char *name) { return board.symbol(name) & ~1u; }
    std::uint16_t count() {
        const auto bytes = board.read_memory(board.symbol("count"), 2);
        return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
    }
    std::string zz() {
        const auto bytes = board.read_memory(board.symbol("zz"), 30);
        return std::string(reinterpret_cast<const char *>(bytes.data()));
    }

    Board board;
    std::optional<BoardTarget> target;
};

TEST_F(BoardTargetTest, BreakpointStopsBeforeItsInstructionAndLetsTheResumeRunIt) {
    const std::uint32_t update = address_of("SSD1306_UpdateScreen");
    ASSERT_TRUE(target->insert_breakpoint(BreakKind::Software, update));
    // The first upload comes from the panel's start-up, before the loop's first pass.
    for (unsigned hit = 0; hit < 3; ++hit) {
        SCOPED_TRACE(hit);
        const StopEvent stop = target->resume(false);
        ASSERT_EQ(stop.kind, Kind::Breakpoint) << stop.message;
        EXPECT_EQ(stop.pc, update);
        EXPECT_EQ(stop.breakpoint, BreakKind::Software);
        EXPECT_EQ(target->read_register(CoreRegister::Pc), update);
        EXPECT_EQ(count(), hit);
        EXPECT_EQ(board.panel_uploads(), hit) << "the breakpoint's call has not run yet";
        if (hit > 0) {
            EXPECT_EQ(zz(), std::to_string(hit - 1));
        }
    }

    // Halted, the clock stands still whatever the debugger reads.
    const Cycle halted_at = board.cycles();
    std::uint8_t word[4];
    EXPECT_TRUE(target->read_memory(board.symbol("count"), 4, word));
    (void)target->read_register(CoreRegister::Sp);
    EXPECT_EQ(board.cycles(), halted_at);

    // A hardware breakpoint at the same address keeps it when the software one goes.
    ASSERT_TRUE(target->insert_breakpoint(BreakKind::Hardware, update));
    ASSERT_TRUE(target->remove_breakpoint(BreakKind::Software, update));
    StopEvent stop = target->resume(false);
    EXPECT_EQ(stop.kind, Kind::Breakpoint);
    EXPECT_EQ(stop.breakpoint, BreakKind::Hardware);
    EXPECT_GT(board.cycles(), halted_at);
    ASSERT_TRUE(target->remove_breakpoint(BreakKind::Hardware, update));
    EXPECT_FALSE(target->remove_breakpoint(BreakKind::Hardware, update));

    ASSERT_TRUE(target->insert_breakpoint(BreakKind::Software, address_of("delay")));
    stop = target->resume(false);
    EXPECT_EQ(stop.kind, Kind::Breakpoint);
    EXPECT_EQ(stop.pc, address_of("delay"));
}

TEST_F(BoardTargetTest, EachStepRunsExactlyOneInstruction) {
    ASSERT_TRUE(target->insert_breakpoint(BreakKind::Software, address_of("main")));
    ASSERT_EQ(target->resume(false).kind, Kind::Breakpoint);
    // Far beyond the steps below: a step that does not stop ends here instead of never.
    ASSERT_TRUE(target->insert_breakpoint(BreakKind::Software, address_of("SSD1306_UpdateScreen")));
    // Through calls, returns, loops and SPI polls: never more than one instruction per step.
    for (unsigned i = 0; i < 400; ++i) {
        SCOPED_TRACE(i);
        const std::uint64_t before = board.instructions();
        const Cycle cycles_before = board.cycles();
        const std::uint32_t pc_before = target->read_register(CoreRegister::Pc);
        const StopEvent stop = target->resume(true);
        ASSERT_EQ(stop.kind, Kind::Step) << stop.message;
        ASSERT_EQ(board.instructions(), before + 1) << std::hex << pc_before << " -> " << stop.pc;
        ASSERT_GT(board.cycles(), cycles_before);
        ASSERT_NE(stop.pc, pc_before);
        ASSERT_EQ(stop.pc, target->read_register(CoreRegister::Pc));
    }
}

struct WatchCase {
    const char *name;
    WatchKind kind;
    bool write;  // the access the first stop is for
};

class BoardWatchpoint : public BoardTargetTest, public ::testing::WithParamInterface<WatchCase> {};

TEST_P(BoardWatchpoint, StopsBeforeTheAccessWithThePcOnIt) {
    const WatchCase &c = GetParam();
    ASSERT_EQ(board.run_until_symbol("main", 10'000'000).kind, StopReason::Kind::Reached);
    const std::uint32_t counter = board.symbol("count");
    ASSERT_TRUE(target->insert_watchpoint(c.kind, counter, 2));
    for (unsigned pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        const StopEvent stop = target->resume(false);
        ASSERT_EQ(stop.kind, Kind::Watchpoint) << stop.message;
        EXPECT_EQ(stop.watch, c.kind);
        EXPECT_EQ(stop.data_address, counter);
        EXPECT_EQ(board.function_at(stop.pc), "main");
        const std::uint16_t before = count();
        ASSERT_EQ(target->resume(true).kind, Kind::Step);
        // A write has happened only now; a read leaves the value.
        EXPECT_EQ(count(), c.write ? before + 1 : before);
        if (c.kind == WatchKind::Access) {
            // Access stops at both: the read, then the write of the same pass.
            const StopEvent write = target->resume(false);
            ASSERT_EQ(write.kind, Kind::Watchpoint);
            EXPECT_GT(write.pc, stop.pc);
            ASSERT_EQ(target->resume(true).kind, Kind::Step);
            EXPECT_EQ(count(), before + 1);
        }
    }
    EXPECT_TRUE(target->remove_watchpoint(c.kind, counter, 2));
    EXPECT_FALSE(target->remove_watchpoint(c.kind, counter, 2));
    EXPECT_FALSE(target->insert_watchpoint(c.kind, 0x4001'3000, 4)) << "RAM only";
}

INSTANTIATE_TEST_SUITE_P(Kinds, BoardWatchpoint,
                         ::testing::Values(WatchCase{"Write", WatchKind::Write, true},
                                           WatchCase{"Read", WatchKind::Read, false},
                                           WatchCase{"Access", WatchKind::Access, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(BoardTargetTest, WatchOnABufferReportsTheFirstByteWritten) {
    ASSERT_EQ(board.run_until_symbol("main", 10'000'000).kind, StopReason::Kind::Reached);
    const std::uint32_t line = board.symbol("zz");
    ASSERT_TRUE(target->insert_watchpoint(WatchKind::Write, line + 2, 4));  // "=" onwards
    const StopEvent stop = target->resume(false);
    ASSERT_EQ(stop.kind, Kind::Watchpoint);
    EXPECT_GE(stop.data_address, line + 2);
    EXPECT_LT(stop.data_address, line + 6);
}

TEST_F(BoardTargetTest, HaltFromAnotherThreadEndsARunAndAWithdrawnOneDoesNot) {
    std::optional<std::thread> halter;
    unsigned frames = 0;
    board.on_frame([&] {
        if (!halter) halter.emplace([&] { target->request_halt(); });
        // A backstop, far beyond when the halt is seen, so a lost halt fails instead of hanging.
        if (++frames == 200) target->insert_breakpoint(BreakKind::Software, address_of("delay"));
    });
    const StopEvent stop = target->resume(false);
    if (halter) halter->join();
    EXPECT_EQ(stop.kind, Kind::Interrupted);
    EXPECT_GE(board.panel_uploads(), 1u) << "the halt came while the firmware ran";

    // A request no run has taken yet can be withdrawn.
    target->request_halt();
    target->cancel_halt();
    ASSERT_TRUE(target->insert_breakpoint(BreakKind::Software, address_of("delay")));
    EXPECT_EQ(target->resume(false).kind, Kind::Breakpoint);

    // One that is not withdrawn stops the next run before its first instruction.
    target->request_halt();
    const std::uint64_t before = board.instructions();
    EXPECT_EQ(target->resume(false).kind, Kind::Interrupted);
    EXPECT_EQ(board.instructions(), before);
}

// A thousand points elsewhere (flash, its alias, RAM, outside code memory, odd addresses given
// with the Thumb bit) leave the one that is reached to stop the run, and each is removed alone.
TEST_F(BoardTargetTest, AThousandBreakpointsStopOnlyWhereOneIsReached) {
    const std::uint32_t update = address_of("SSD1306_UpdateScreen");
    target.reset();
    for (std::uint32_t i = 0; i < 250; ++i) {
        for (std::uint32_t base : {0x0804'0000u, 0x0004'0000u, 0x2001'0000u, 0x1FFF'0000u})
            board.set_breakpoint(base + 2 * i + (i % 2), true);
    }
    board.set_breakpoint(update | 1u, true);
    DebugStop stop = board.debug_run(false);
    ASSERT_EQ(stop.kind, DebugStop::Kind::Breakpoint) << stop.reason.message;
    EXPECT_EQ(stop.pc, update);

    // The neighbours of the one reached are other flags: removing them leaves it.
    board.set_breakpoint(update - 2, false);
    board.set_breakpoint(update + 2, false);
    stop = board.debug_run(false);
    EXPECT_EQ(stop.kind, DebugStop::Kind::Breakpoint);
    EXPECT_EQ(stop.pc, update);
    board.set_breakpoint(update, false);
    const Cycle pass = 600'000;  // more than one pass of the loop
    stop = board.debug_run(false, pass);
    EXPECT_EQ(stop.kind, DebugStop::Kind::Board);
    EXPECT_EQ(stop.reason.kind, StopReason::Kind::Budget) << stop.reason.message;
}

// A continue in slices (as the command line runs one) stops where an unsliced one does, also
// when a slice ends right before the breakpoint's instruction: the run that goes on from there
// stops at once. The run's end between slices is an Ended stop; a step is never sliced.
TEST_F(BoardTargetTest, ASlicedContinueStopsAtABreakpointOnTheSlicesEdge) {
    const std::uint32_t update = address_of("SSD1306_UpdateScreen");
    ASSERT_TRUE(target->insert_breakpoint(BreakKind::Software, update));
    ASSERT_EQ(target->resume(false).kind, Kind::Breakpoint);
    const Cycle at = board.cycles();
    target.reset();

    Board fresh;
    fresh.load_elf(test::firmware_elf());
    unsigned slices = 0, starts = 0;
    bool go_on = true;
    RunControl control;
    control.slice = [&] { return slices == 0 ? at : Cycle{1'000'000}; };
    control.started = [&] { ++starts; };
    control.go_on = [&] {
        ++slices;
        return go_on;
    };
    BoardTarget sliced(fresh, control);
    unsigned ticks = 0;  // the server's turn between slices, after each that goes on
    sliced.while_running([&] { ++ticks; });
    ASSERT_TRUE(sliced.insert_breakpoint(BreakKind::Software, update));
    const StopEvent stop = sliced.resume(false);
    ASSERT_EQ(stop.kind, Kind::Breakpoint) << stop.message;
    EXPECT_EQ(stop.pc, update);
    EXPECT_EQ(fresh.panel_uploads(), 0u) << "the first hit was run past";
    EXPECT_EQ(fresh.cycles(), at);
    EXPECT_EQ(slices, 1u) << "the first slice did not end at the breakpoint";
    EXPECT_EQ(starts, 1u);
    EXPECT_EQ(ticks, 1u);

    slices = 0;
    EXPECT_EQ(sliced.resume(true).kind, Kind::Step);
    EXPECT_EQ(slices, 0u);
    ASSERT_TRUE(sliced.remove_breakpoint(BreakKind::Software, update));
    go_on = false;
    const StopEvent ended = sliced.resume(false);
    EXPECT_EQ(ended.kind, Kind::Ended);
    EXPECT_EQ(slices, 1u);
    EXPECT_EQ(ticks, 1u) << "no turn after the slice that ended the run";
    EXPECT_EQ(ended.pc, sliced.read_register(CoreRegister::Pc));
}

TEST_F(BoardTargetTest, MemoryReachesFlashRamAndRegistersAndTheFirmwareSeesWrites) {
    std::uint8_t bytes[8];
    ASSERT_EQ(target->read_memory(0x0800'0000, 8, bytes), 8u);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 8), board.read_memory(0x0800'0000, 8));
    ASSERT_EQ(target->read_memory(0, 8, bytes), 8u) << "the boot alias of flash";
    EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 8), board.read_memory(0x0800'0000, 8));
    EXPECT_EQ(target->read_memory(0x2001'fffe, 4, bytes), 2u) << "RAM ends after two";
    EXPECT_EQ(target->read_memory(0x6000'0000, 4, bytes), 0u) << "nothing there";

    ASSERT_TRUE(target->insert_breakpoint(BreakKind::Software, address_of("SSD1306_UpdateScreen")));
    ASSERT_EQ(target->resume(false).kind, Kind::Breakpoint);  // the panel's start-up upload
    // SPI1 CR1 as the firmware configured it: master (MSTR, bit 2), enabled (SPE, bit 6).
    ASSERT_EQ(target->read_memory(0x4001'3000, 4, bytes), 4u);
    EXPECT_EQ(bytes[0] & 0x44, 0x44) << std::hex << int{bytes[0]};

    const std::uint8_t counter[2] = {0xd2, 0x04};  // 1234
    ASSERT_TRUE(target->write_memory(board.symbol("count"), counter, 2));
    ASSERT_EQ(target->resume(false).kind, Kind::Breakpoint);
    EXPECT_EQ(zz(), "1234");
    EXPECT_FALSE(target->write_memory(0x6000'0000, counter, 2));
    EXPECT_FALSE(target->insert_breakpoint(BreakKind::Software, 0x4001'3000)) << "not code";
}

TEST_F(BoardTargetTest, FloatingPointRegistersAreTheProcessors) {
    ASSERT_TRUE(target->insert_breakpoint(BreakKind::Software, address_of("SSD1306_UpdateScreen")));
    ASSERT_EQ(target->resume(false).kind, Kind::Breakpoint);
    ASSERT_EQ(target->resume(false).kind, Kind::Breakpoint);
    // The firmware stored ax from s0 of the getter's result; write a register, run the getter
    // again through the board, and read the result back through the target.
    float ax = 0;
    const auto stored = board.read_memory(board.symbol("ax"), 4);
    std::memcpy(&ax, stored.data(), 4);
    EXPECT_FLOAT_EQ(ax, -0.5f);
    target->write_fp(5, 0x3fa0'0000);  // 1.25
    EXPECT_EQ(board.reg(UC_ARM_REG_S5), 0x3fa0'0000u);
    const CallResult result = board.call("MPU9250_accelX");
    ASSERT_EQ(result.stop.kind, StopReason::Kind::Reached) << result.stop.message;
    std::uint32_t bits = 0;
    std::memcpy(&bits, &result.s0, 4);
    EXPECT_EQ(target->read_fp(0), bits);
    EXPECT_FLOAT_EQ(result.s0, -0.5f);
    target->write_register(CoreRegister::Fpscr, 0x0300'0000);
    EXPECT_EQ(target->read_register(CoreRegister::Fpscr) & 0x0300'0000u, 0x0300'0000u);
}

// Code placed in RAM, with two IT blocks: one whose condition holds, one whose does not.
//   +0  movs r0, #0        +c  cmp r0, #1
//   +2  cmp r0, #0         +e  itt eq
//   +4  itt eq             +10 moveq r1, #2
//   +6  moveq r1, #1       +12 streq r1, [r2, #4]   (not run)
//   +8  streq r1, [r2]     +14 nop
//   +a  movs r3, #3        +16 b .
class BoardItBlock : public BoardTargetTest {
  protected:
    static constexpr std::uint32_t kCode = 0x2001'0000, kData = 0x2001'0100;
    void SetUp() override {
        BoardTargetTest::SetUp();
        ASSERT_EQ(board.run_until_symbol("main", 10'000'000).kind, StopReason::Kind::Reached);
        const std::vector<std::uint8_t> code = {0x00, 0x20, 0x00, 0x28, 0x04, 0xbf, 0x01, 0x21,
                                                0x11, 0x60, 0x03, 0x23, 0x01, 0x28, 0x04, 0xbf,
                                                0x02, 0x21, 0x51, 0x60, 0x00, 0xbf, 0xfe, 0xe7};
        board.write_memory(kCode, code);
        board.write_memory(kData, std::vector<std::uint8_t>(8, 0));
        board.set_reg(UC_ARM_REG_R2, kData);
        board.set_reg(UC_ARM_REG_XPSR, 1u << 24);  // Thumb, no IT block under way
        board.set_reg(UC_ARM_REG_PC, kCode);
    }
    std::uint32_t data(unsigned word) { return board.read_u32(kData + 4 * word); }
};

TEST_F(BoardItBlock, StepsGoThroughItBlocksOneInstructionAtATime) {
    for (std::uint32_t offset = 2; offset <= 0x16; offset += 2) {
        SCOPED_TRACE(offset);
        const std::uint64_t before = board.instructions();
        const StopEvent stop = target->resume(true);
        ASSERT_EQ(stop.kind, Kind::Step);
        EXPECT_EQ(stop.pc, kCode + offset);
        EXPECT_EQ(board.instructions(), before + 1);
        EXPECT_EQ(data(0), offset > 8 ? 1u : 0u) << "the store runs in its own step";
    }
    EXPECT_EQ(data(1), 0u) << "the store whose condition fails";
}

TEST_F(BoardItBlock, ResumingFromTheItInstructionStopsInsideItsBlock) {
    // The resume translates the block from the IT instruction on; the stop inside must hold.
    for (std::uint32_t offset : {0x4u, 0x8u}) {
        ASSERT_TRUE(target->insert_breakpoint(BreakKind::Software, kCode + offset));
    }
    for (std::uint32_t offset : {0x4u, 0x8u}) {
        SCOPED_TRACE(offset);
        const StopEvent stop = target->resume(false);
        ASSERT_EQ(stop.kind, Kind::Breakpoint);
        EXPECT_EQ(stop.pc, kCode + offset);
        EXPECT_EQ(data(0), 0u);
    }
}

struct ItCase {
    const char *name;
    std::optional<std::uint32_t> breakpoint;  // offset into the code
    std::optional<std::uint32_t> watch;       // offset into the data of a two-byte write watch
    Kind kind;
    std::uint32_t pc;  // offset of the stop
    std::uint32_t word0;
    std::uint32_t data_address = 0;  // offset of the first watched byte the access touches
};

class BoardItPoint : public BoardItBlock, public ::testing::WithParamInterface<ItCase> {};

TEST_P(BoardItPoint, StopsInsideTheBlockBeforeTheInstruction) {
    const ItCase &c = GetParam();
    if (c.breakpoint) {
        ASSERT_TRUE(target->insert_breakpoint(BreakKind::Software, kCode + *c.breakpoint));
    }
    if (c.watch) {
        ASSERT_TRUE(target->insert_watchpoint(WatchKind::Write, kData + *c.watch, 2));
    }
    const StopEvent stop = target->resume(false);
    EXPECT_EQ(stop.kind, c.kind) << stop.message;
    EXPECT_EQ(stop.pc, kCode + c.pc);
    EXPECT_EQ(data(0), c.word0);
    EXPECT_EQ(data(1), 0u);
    if (c.kind == Kind::Watchpoint) {
        EXPECT_EQ(stop.data_address, kData + c.data_address);
    }
    if (c.kind != Kind::Parked) {
        // From inside the block, one step runs just the instruction stopped at.
        ASSERT_EQ(target->resume(true).kind, Kind::Step);
        EXPECT_EQ(target->read_register(CoreRegister::Pc), kCode + c.pc + 2);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Points, BoardItPoint,
    ::testing::Values(
        ItCase{"BreakOnConditionalStore", 0x8, std::nullopt, Kind::Breakpoint, 0x8, 0, 0},
        ItCase{"BreakOnConditionalMove", 0x6, std::nullopt, Kind::Breakpoint, 0x6, 0, 0},
        ItCase{"BreakOnSkippedStore", 0x12, std::nullopt, Kind::Breakpoint, 0x12, 1, 0},
        ItCase{"WatchTheStoreThatRuns", std::nullopt, 0, Kind::Watchpoint, 0x8, 0, 0},
        // The word store covers the watch, which starts two bytes in.
        ItCase{"WatchInsideTheStoredWord", std::nullopt, 2, Kind::Watchpoint, 0x8, 0, 2},
        // The condition fails: no access, no stop; the code runs to its end and spins there.
        ItCase{"WatchTheStoreThatDoesNot", std::nullopt, 4, Kind::Parked, 0x16, 1, 0}),
    [](const auto &info) { return std::string(info.param.name); });

struct ProbeCase {
    const char *name;
    std::uint32_t fault;  // watch_probe's watch_fault
    Kind kind;
    const char *words;    // in the message
    const char *console;  // what the firmware printed
};

class BoardTargetStops : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(BoardTargetStops, TheBoardsOwnStopsBecomeFaultsOrParks) {
    const ProbeCase &c = GetParam();
    Board board;
    board.load_elf(test::test_image("watch_probe"));
    ASSERT_EQ(board.run_until_symbol("main", 10'000'000).kind, StopReason::Kind::Reached);
    board.write_u32(board.symbol("watch_fault"), c.fault);
    BoardTarget target(board);
    const StopEvent stop = target.resume(false);
    EXPECT_EQ(stop.kind, c.kind);
    EXPECT_NE(stop.message.find(c.words), std::string::npos) << stop.message;
    EXPECT_EQ(stop.pc, target.read_register(CoreRegister::Pc));
    // The bytes that left USART2 during the run (the last may still be on the line).
    const std::string output = target.take_output();
    EXPECT_EQ(output, board.console());
    EXPECT_EQ(std::string(c.console).substr(0, output.size()), output);
    EXPECT_GE(output.size() + 2, std::string(c.console).size());
    EXPECT_EQ(target.take_output(), "") << "handed out once";
}

INSTANTIATE_TEST_SUITE_P(
    Probe, BoardTargetStops,
    ::testing::Values(ProbeCase{"StackOverflow", 1, Kind::Fault, "firmware fault: stack overflow",
                                ""},
                      ProbeCase{"PollForEver", 3, Kind::Parked, "firmware stuck", ""},
                      ProbeCase{"MainReturns", 5, Kind::Parked, "firmware parked", "awake\n"}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvale::sim::gdb
