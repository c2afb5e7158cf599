// The access log: each entry carries its own instruction's PC and start cycle even inside one
// translated block, and repeated reads fold the same way whether added one by one or in bulk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/access_log.h"
#include "core_image.h"

namespace corvale::sim {
namespace {

// The text leaves out size, so two entries that differ only in size look equal to tests comparing
// through show.
std::string show(const Access &a) {
    return (a.write ? "W " : "R ") + std::to_string(a.cycle) + " pc " + std::to_string(a.pc) +
           " @" + std::to_string(a.address) + " =" + std::to_string(a.value) + " x" +
           std::to_string(a.repeat) + " p" + std::to_string(a.period);
}

// One string per entry, so comparing two results checks the number of entries and their order as
// well as their text, and a failure prints readable lines.
std::vector<std::string> show(const std::vector<Access> &log) {
    std::vector<std::string> lines;
    for (const Access &a : log) lines.push_back(show(a));
    return lines;
}

TEST(AccessLog, EachEntryHasItsInstructionsPcAndCycleInsideOneBlock) {
    auto board = test::core_board();
    board->clear_access_log();
    // Taken after boot and just before the call, because cycles() already holds what the reset
    // sequence used.
    const Cycle start = board->cycles();
    ASSERT_EQ(board->call("mmio_burst").stop.kind, StopReason::Kind::Reached);
    const auto &log = board->access_log();
    // An assertion that stops the test, since the loop below indexes five entries.
    ASSERT_EQ(log.size(), 5u) << ::testing::PrintToString(show(log));
    struct Want {
        const char *label;
        bool write;
        std::uint32_t address;
    };
    // SysTick registers in program order: the reload value is written, the current value read and
    // written, then the calibration and control words are read.
    const Want want[] = {{"burst_1", true, 0xE000E014},
                         {"burst_2", false, 0xE000E018},
                         {"burst_3", true, 0xE000E018},
                         {"burst_4", false, 0xE000E01C},
                         {"burst_5", false, 0xE000E010}};
    // ldr r1, =... (2) and movs (1) come first; each access then costs 2 cycles.
    Cycle cycle = start + 3;
    // The accesses are expected at start + 3, 5, 7, 9 and 11; a log stamping the block's start
    // would give all five the same cycle.
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(want[i].label);
        EXPECT_EQ(log[i].pc, board->symbol(want[i].label));
        EXPECT_EQ(log[i].write, want[i].write);
        EXPECT_EQ(log[i].address, want[i].address);
        EXPECT_EQ(log[i].size, 4u);
        EXPECT_EQ(log[i].cycle, cycle);
        cycle += 2;
    }
    EXPECT_EQ(log[3].value, 0x4000'30D4u) << "SysTick CALIB as the model reads it";
}

TEST(AccessLog, PeripheralWithItsClockOffReadsZeroAndIsStillLogged) {
    auto board = test::core_board();
    board->clear_access_log();
    // The read goes through the guest's own load, since the clock gate and the log are what is
    // under test.
    const CallResult r = board->call("read_word", {0x4002'0000});  // GPIOA MODER, AHB1 clock off
    ASSERT_EQ(r.stop.kind, StopReason::Kind::Reached) << r.stop.message;
    EXPECT_EQ(r.r0, 0u);
    ASSERT_EQ(board->access_log().size(), 1u);
    EXPECT_EQ(board->access_log()[0].address, 0x4002'0000u);
}

// PC, address and size stay fixed, so cases differ just in cycle, value and, where set by hand,
// direction.
Access read_at(Cycle cycle, std::uint32_t value = 7) {
    return Access{cycle, 0x0800'0100, 0x4001'3008, 4, false, value};
}

// A bulk add of n reads must leave exactly what n single adds leave, whatever came before.
TEST(AccessLog, BulkReadsFoldExactlyLikeSingleReads) {
    struct Case {
        const char *name;
        std::vector<Access> before;
        Cycle first, period;
        std::uint64_t times;
    };
    Access write = read_at(90);
    write.write = true;
    // The first new read can still join the old entry. After 80 and 90, the read at 100 keeps the
    // spacing of 10 and 106 breaks it; after 97 alone, 100 makes a pair 3 apart and 106 starts
    // afresh. A bulk add must split its run in the same places.
    const Case cases[] = {
        {"empty log", {}, 100, 6, 5},
        {"one read", {}, 100, 6, 1},
        {"continues an entry at the same spacing", {read_at(88), read_at(94)}, 100, 6, 4},
        {"after an entry at another spacing", {read_at(80), read_at(90)}, 100, 6, 4},
        {"after a single read", {read_at(97)}, 100, 6, 3},
        {"after a write", {write}, 100, 6, 3},
        {"after a read of another value", {read_at(94, 3)}, 100, 6, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AccessLog one_by_one, bulk;
        for (const Access &a : c.before) {
            one_by_one.add(a);
            bulk.add(a);
        }
        for (std::uint64_t j = 0; j < c.times; ++j) one_by_one.add(read_at(c.first + j * c.period));
        bulk.add_reads(read_at(c.first), c.times, c.period);
        EXPECT_EQ(show(bulk.entries()), show(one_by_one.entries()));
    }
}

TEST(AccessLog, UnevenSpacingStartsANewEntry) {
    AccessLog log;
    // The gaps are 6, 6, 8, 8. The read at 120 breaks the spacing of 6 and opens an entry, whose
    // period is only set to 8 by the read at 128.
    for (Cycle c : {100, 106, 112, 120, 128}) log.add(read_at(c));
    ASSERT_EQ(log.entries().size(), 2u);
    EXPECT_EQ(log.entries()[0].repeat, 3u);
    EXPECT_EQ(log.entries()[0].period, 6u);
    EXPECT_EQ(log.entries()[1].cycle, 120u);
    EXPECT_EQ(log.entries()[1].repeat, 2u);
    EXPECT_EQ(log.entries()[1].period, 8u);
}

}  // namespace
}  // namespace corvale::sim

namespace corvale::sim {
namespace {

TEST(AccessLog, CapacityBoundsTheLogAndKeepsTheNewest) {
    AccessLog none(0), small(4);
    for (Cycle c = 0; c < 10; ++c) {
        // The value changes with each write, so it also tells which write an entry came from.
        Access write{c * 10, 0x0800'0100, 0x4002'0018, 4, true, static_cast<std::uint32_t>(c)};
        none.add(write);
        small.add(write);
    }
    EXPECT_TRUE(none.entries().empty());
    ASSERT_FALSE(small.entries().empty());
    // Only the upper bound is checked, so the log may drop several old entries at once; the last
    // write, value 9, must remain.
    EXPECT_LE(small.entries().size(), 4u);
    EXPECT_EQ(small.entries().back().value, 9u);
}

}  // namespace
}  // namespace corvale::sim
