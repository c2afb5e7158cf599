// The timers' registers as the firmware finds them: RM0383's reset values per kind, the same
// after the registers were scribbled over and the board reset; a timer whose RCC clock is off
// ignores the firmware; a mode the model lacks stops a strict run and says which.
#include <gtest/gtest.h>

#include "timer_board.h"

namespace corvale::sim::test {
namespace {

// One row of the reset table. The test reads base + offset and expects value; timer only labels
// the failure trace.
struct ResetValue {
    const char *timer;
    std::uint32_t base;
    std::uint32_t offset;
    std::uint32_t value;
};

// Every register is 0 after reset but ARR, all ones of the counter's width (12.4, 13.4, 14.4).
const ResetValue kResetValues[] = {
    {"TIM1", kTim1, kCr1, 0},
    {"TIM1", kTim1, kDier, 0},
    {"TIM1", kTim1, kSr, 0},
    {"TIM1", kTim1, kCcmr1, 0},
    {"TIM1", kTim1, kCcmr2, 0},
    {"TIM1", kTim1, kCcer, 0},
    {"TIM1", kTim1, kCnt, 0},
    {"TIM1", kTim1, kPsc, 0},
    {"TIM1", kTim1, kArr, 0xFFFF},
    {"TIM1", kTim1, kRcr, 0},
    {"TIM1", kTim1, kCcr1, 0},
    {"TIM1", kTim1, kBdtr, 0},
    {"TIM2", kTim2, kCr1, 0},
    {"TIM2", kTim2, kSmcr, 0},
    {"TIM2", kTim2, kCnt, 0},
    {"TIM2", kTim2, kArr, 0xFFFF'FFFF},
    {"TIM2", kTim2, kCcr2, 0},
    {"TIM2", kTim2, 0x50, 0},
    {"TIM3", kTim3, kCr1, 0},
    {"TIM3", kTim3, kArr, 0xFFFF},
    {"TIM3", kTim3, 0x40, 0},
    {"TIM4", kTim4, kArr, 0xFFFF},
    {"TIM5", kTim5, kArr, 0xFFFF'FFFF},
    {"TIM9", kTim9, kCr1, 0},
    {"TIM9", kTim9, kSmcr, 0},
    {"TIM9", kTim9, kArr, 0xFFFF},
    {"TIM9", kTim9, kCcr2, 0},
    {"TIM10", kTim10, kArr, 0xFFFF},
    {"TIM10", kTim10, kCcr1, 0},
    {"TIM11", kTim11, kArr, 0xFFFF},
    {"TIM11", kTim11, 0x50, 0},
};

// The first pass checks each register and then overwrites it, so the second pass can match only if
// the reset restored the values. The second pass writes nothing.
TEST(TimerRegisters, ResetValuesPerKindAndAgainAfterAReset) {
    auto board = timer_board();
    for (const ResetValue &r : kResetValues) {
        SCOPED_TRACE(std::string(r.timer) + " +" + std::to_string(r.offset));
        EXPECT_EQ(board->read_u32(r.base + r.offset), r.value);
        // Bit 0 of the pattern is 0, so the CR1 rows leave CEN clear and the CNT rows further down
        // the table still find a stopped counter at 0.
        board->write_u32(r.base + r.offset, 0x5A5A'5A5A);
    }
    board->reset();
    for (const ResetValue &r : kResetValues) {
        SCOPED_TRACE(std::string(r.timer) + " +" + std::to_string(r.offset));
        EXPECT_EQ(board->read_u32(r.base + r.offset), r.value);
    }
}

TEST(TimerRegisters, WidthsAndTheRegistersEachKindHas) {
    auto board = timer_board();
    // Both halves of the value are non-zero, so a 16-bit ARR shows as 0x5678 and a 32-bit one as
    // the whole word.
    call_ok(*board, "poke", {kTim3 + kArr, 0x1234'5678});
    EXPECT_EQ(board->read_u32(kTim3 + kArr), 0x5678u) << "16-bit";
    call_ok(*board, "poke", {kTim5 + kArr, 0x1234'5678});
    EXPECT_EQ(board->read_u32(kTim5 + kArr), 0x1234'5678u) << "32-bit";
    // Of the low four bits only bit 2, CC1NE, is dropped: 0xF becomes 0xB.
    call_ok(*board, "poke", {kTim10 + kCcer, 0xFFFF});
    EXPECT_EQ(board->read_u32(kTim10 + kCcer), 0xBu) << "one channel: CC1E, CC1P, CC1NP";
    // 0xFE sets DIR and CMS (bits 4 to 6) but leaves CEN clear, so the counter does not start.
    call_ok(*board, "poke", {kTim9 + kCr1, 0xFE});
    EXPECT_EQ(board->read_u32(kTim9 + kCr1) & 0x70u, 0u) << "no DIR or CMS: counts up only";
    // TIM10 has no CCR2: a strict run stops at it, naming the offset.
    const CallResult r = board->call("peek", {kTim10 + kCcr2});
    EXPECT_EQ(r.stop.kind, StopReason::Kind::NotModelled);
    EXPECT_NE(r.stop.message.find("TIM10"), std::string::npos) << r.stop.message;
}

TEST(TimerRegisters, AClockOffTimerIgnoresTheFirmware) {
    auto board = timer_board();
    // The gate is tested on the core's own accesses, so the reads below go through peek and not
    // through the board's read_u32.
    call_ok(*board, "poke", {kRccApb1enr, 0});  // TIM2EN-TIM5EN off
    call_ok(*board, "poke", {kTim3 + kArr, 99});
    call_ok(*board, "poke", {kTim3 + kCr1, 1});
    EXPECT_EQ(board->call("peek", {kTim3 + kArr}).r0, 0u) << "reads give 0";
    // Turning the clock back on separates a lost write from a hidden one: ARR reads its reset
    // value 0xFFFF, not 99, and CR1 reads 0.
    call_ok(*board, "poke", {kRccApb1enr, 0xF});
    EXPECT_EQ(board->call("peek", {kTim3 + kArr}).r0, 0xFFFFu) << "the write was lost";
    EXPECT_EQ(board->call("peek", {kTim3 + kCr1}).r0, 0u);
}

// One write that must stop the run, and the text its stop message must contain.
struct UnmodelledCase {
    const char *name;
    std::uint32_t address, value;
    const char *words;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the struct's namespace;
// without it a failure prints the struct's raw bytes.
void PrintTo(const UnmodelledCase &c, std::ostream *os) {
    *os << c.name;
}

// Some values carry a second field that gives the case its meaning: 0x31 is CC1S 01 with IC1F 3,
// since bits 4 to 7 are a filter only when the channel is an input, and 0x5 is CC1E with CC1NE.
const UnmodelledCase kUnmodelled[] = {
    {"Encoder", kTim3 + kSmcr, 3, "TIM3 SMCR: slave mode controller (encoder mode) not modelled"},
    {"MasterMode", kTim2 + 0x04, 0x20, "TIM2 CR2 MMS: master mode (TRGO) not modelled"},
    {"Dma", kTim2 + kDier, 0x100, "TIM2 DIER UDE, CCxDE, COMDE, TDE: DMA requests not modelled"},
    {"DeadTime", kTim1 + kBdtr, 0x8010, "TIM1 BDTR DTG: dead time not modelled"},
    {"Complementary", kTim1 + kCcer, 0x5,
     "TIM1 CCER CCxNE: complementary outputs and dead time not modelled"},
    {"InputFilter", kTim4 + kCcmr1, 0x31, "TIM4 IC1F: input filter not modelled"},
};

class TimerModes : public testing::TestWithParam<UnmodelledCase> {};

// Each case gets its own board, because the write ends in a stop.
TEST_P(TimerModes, NotModelledOnesStopAStrictRunInWords) {
    const UnmodelledCase &c = GetParam();
    auto board = timer_board();
    const CallResult r = board->call("poke", {c.address, c.value});
    EXPECT_EQ(r.stop.kind, StopReason::Kind::NotModelled);
    EXPECT_NE(r.stop.message.find(c.words), std::string::npos) << r.stop.message;
}

// The case names become test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Timers, TimerModes, testing::ValuesIn(kUnmodelled),
                         [](const auto &info) { return std::string(info.param.name); });

// TIM1's update line is TIM10's too (IRQ 25): high while either holds it.
TEST(SharedLines, StayHighWhileEitherTimerHoldsThem) {
    auto board = timer_board();
    call_ok(*board, "poke", {kTim1 + kDier, 1});
    call_ok(*board, "poke", {kTim10 + kDier, 1});
    // UG sets UIF in each timer, and with UIE set above both now hold the line.
    call_ok(*board, "poke", {kTim1 + kEgr, 1});
    call_ok(*board, "poke", {kTim10 + kEgr, 1});
    call_ok(*board, "poke", {kTim10 + kSr, 0});
    call_ok(*board, "poke", {0xE000'E280, 1u << 25});  // ICPR: the line re-pends while high
    EXPECT_EQ(board->read_u32(0xE000'E200) & (1u << 25), 1u << 25) << "TIM1 still holds it";
    call_ok(*board, "poke", {kTim1 + kSr, 0});
    // The pending bit is latched and outlives the line's fall, so it has to be cleared once more;
    // this time nothing sets it again.
    call_ok(*board, "poke", {0xE000'E280, 1u << 25});
    EXPECT_EQ(board->read_u32(0xE000'E200) & (1u << 25), 0u);
}

}  // namespace
}  // namespace corvale::sim::test
