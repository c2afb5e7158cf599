// The clock module's SysClockConfig, linked with the run-time support into the clock_probe image
// and run against the board's RCC, PWR and flash interface: the bounded wait for the crystal,
// the PLL configuration and switch, and what the faster clock does to the image's delay.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "board/register_names.h"
#include "firmware_run.h"
#include "paths.h"

namespace corvale::test {
namespace {

using namespace reg;
constexpr std::uint32_t kHseOn = 1u << 16, kHseRdy = 1u << 17, kPllOn = 1u << 24,
                        kPllRdy = 1u << 25;

bool in_block(std::uint32_t address, std::uint32_t base) {
    return address - base < 0x400;
}

// clock_probe stopped at main with a crystal that is ready from the Nth read of RCC CR after
// HSEON (never, when absent).
std::unique_ptr<sim::Board> clock_board(std::optional<unsigned> ready_after_reads) {
    sim::BoardOptions options;
    options.hse_ready_after_reads = ready_after_reads;
    auto board = board_at(test_image("clock_probe"), "main", options);
    board->clear_access_log();
    return board;
}

// How SysClockConfig polled HSERDY, from the access log: the reads of RCC CR at the wait loop's
// instruction, and the read after them that decides.
struct HseWait {
    std::uint64_t polls = 0;
    std::optional<sim::Access> deciding_read;
};

HseWait hse_wait(const std::vector<sim::Access> &log) {
    HseWait wait;
    const auto hse_on = std::find_if(log.begin(), log.end(), [](const sim::Access &a) {
        return a.write && a.address == kRccCr && (a.value & kHseOn);
    });
    std::optional<std::uint32_t> loop_pc;
    for (auto it = hse_on; it != log.end(); ++it) {
        if (it->write || it->address != kRccCr) continue;
        if (!loop_pc) loop_pc = it->pc;
        if (it->pc == *loop_pc) {
            wait.polls += it->repeat;
        } else {
            wait.deciding_read = *it;
            break;
        }
    }
    return wait;
}

struct HseCase {
    const char *name;
    std::optional<unsigned> ready_after_reads;
    std::uint64_t polls;
    bool switched;
};

class HseStartTest : public testing::TestWithParam<HseCase> {};

TEST_P(HseStartTest, WaitIsBoundedAndAFreshReadDecides) {
    const HseCase &c = GetParam();
    auto board = clock_board(c.ready_after_reads);
    call_ok(*board, "probe_clock_config", {0});
    const std::vector<sim::Access> log = board->access_log();  // before the reads below

    const HseWait wait = hse_wait(log);
    EXPECT_EQ(wait.polls, c.polls);
    ASSERT_TRUE(wait.deciding_read.has_value());
    EXPECT_EQ((wait.deciding_read->value & kHseRdy) != 0, c.switched);

    const std::uint32_t cr = board->read_u32(kRccCr);
    EXPECT_TRUE(cr & kHseOn) << "the oscillator is left on either way";
    if (c.switched) {
        EXPECT_TRUE(cr & kPllOn);
        EXPECT_EQ(board->read_u32(kRccCfgr) & 0xF, 0xAu) << "SW and SWS: PLL";
        EXPECT_EQ(board->hclk_hz(), 100'000'000u);
        return;
    }
    EXPECT_FALSE(cr & kPllOn);
    EXPECT_EQ(board->hclk_hz(), 16'000'000u);
    EXPECT_EQ(board->read_u32(kRccCfgr) & 0xF, 0x0u) << "still on HSI";
    // Nothing but the crystal's start, the wait and the deciding read: one write (HSEON), and
    // neither the clock configuration nor PWR nor the flash interface touched.
    std::size_t writes = 0;
    for (const sim::Access &a : log) {
        SCOPED_TRACE(sim::describe_address(a.address));
        writes += a.write;
        EXPECT_TRUE(a.address == kRccCr || !a.write);
        EXPECT_FALSE(in_block(a.address, kPwrCr));
        EXPECT_FALSE(in_block(a.address, kFlashAcr));
        EXPECT_FALSE(a.address == kRccCfgr || a.address == kRccPllcfgr || a.address == kRccApb1enr);
    }
    EXPECT_EQ(writes, 1u);
}

INSTANTIATE_TEST_SUITE_P(Crystal, HseStartTest,
                         testing::Values(HseCase{"ReadyAtOnce", 1, 1, true},
                                         HseCase{"ReadyOnPoll2999", 2999, 2999, true},
                                         HseCase{"ReadyOnTheLastPoll", 3000, 3000, true},
                                         HseCase{"ReadyJustAfterTheLastPoll", 3001, 3000, true},
                                         HseCase{"ReadyOneReadTooLate", 3002, 3000, false},
                                         HseCase{"Absent", std::nullopt, 3000, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// After a successful switch: the PLL and flash values, the bus dividers (APB1 halved, whatever
// the caller had set kept), the regulator scale, and the order that keeps the chip within its
// ratings.
struct PresetCase {
    const char *name;
    std::uint32_t cfgr_preset;
    std::uint32_t cfgr_bits_15_4;
    std::uint64_t hclk;
};

class SwitchTest : public testing::TestWithParam<PresetCase> {};

TEST_P(SwitchTest, RunsFromThePllWithTheCallersPrescalers) {
    const PresetCase &c = GetParam();
    auto board = clock_board(1);
    call_ok(*board, "probe_clock_config", {c.cfgr_preset});
    const std::vector<sim::Access> log = board->access_log();  // before the reads below

    EXPECT_EQ(board->read_u32(kRccPllcfgr), 0x0241'3204u);
    EXPECT_EQ(board->read_u32(kFlashAcr), 0x603u);
    const std::uint32_t cfgr = board->read_u32(kRccCfgr);
    EXPECT_EQ((cfgr >> 2) & 3, 2u) << "SWS: PLL";
    EXPECT_EQ((cfgr >> 4) & 0xFFF, c.cfgr_bits_15_4);
    EXPECT_EQ(board->hclk_hz(), c.hclk);
    EXPECT_EQ((board->read_u32(kPwrCr) >> 14) & 3, 3u) << "VOS: scale 1 for 100 MHz";
    EXPECT_TRUE(board->read_u32(kRccApb1enr) & (1u << 28)) << "PWREN";

    // Wait states go up after the lock and before the switch; APB1 is halved before it too.
    auto index = [&](auto predicate) {
        return std::find_if(log.begin(), log.end(), predicate) - log.begin();
    };
    const auto locked = index([](const sim::Access &a) {
        return !a.write && a.address == kRccCr && (a.value & kPllRdy);
    });
    const auto flash =
        index([](const sim::Access &a) { return a.write && a.address == kFlashAcr; });
    const auto apb1_halved = index([](const sim::Access &a) {
        return a.write && a.address == kRccCfgr && (a.value & (1u << 12));
    });
    const auto to_pll = index([](const sim::Access &a) {
        return a.write && a.address == kRccCfgr && (a.value & 3) == 2;
    });
    ASSERT_LT(to_pll, static_cast<std::ptrdiff_t>(log.size()));
    EXPECT_LT(locked, flash);
    EXPECT_LT(flash, to_pll);
    EXPECT_LT(apb1_halved, to_pll);
}

INSTANTIATE_TEST_SUITE_P(Prescalers, SwitchTest,
                         testing::Values(PresetCase{"ResetValues", 0, 0x100, 100'000'000},
                                         PresetCase{"AhbHalved", 0x0080, 0x108, 50'000'000},
                                         PresetCase{"Apb2Halved", 0x8000, 0x900, 100'000'000},
                                         PresetCase{"Apb1BitKept", 0x0400, 0x140, 100'000'000}),
                         [](const auto &info) { return std::string(info.param.name); });

// 100 MHz needs regulator scale 1, whatever scale the regulator was left at before the call.
TEST(RegulatorTest, ScaleOneIsSetFromEveryOtherScale) {
    for (const std::uint32_t vos : {1u, 2u}) {
        SCOPED_TRACE(vos);
        auto board = clock_board(1);
        board->write_u32(kPwrCr, vos << 14);
        call_ok(*board, "probe_clock_config", {0});
        EXPECT_EQ(board->hclk_hz(), 100'000'000u);
        EXPECT_EQ((board->read_u32(kPwrCr) >> 14) & 3, 3u);
    }
}

// The image's delay counts 16000 processor clocks per millisecond: after the switch to 100 MHz
// a 30 ms delay is over in 4.8 ms of virtual time; without the crystal it still lasts 30 ms.
struct DelayCase {
    const char *name;
    std::optional<unsigned> ready_after_reads;
    double seconds;
};

class DelayAfterSwitchTest : public testing::TestWithParam<DelayCase> {};

TEST_P(DelayAfterSwitchTest, ThirtyMillisecondsTakeTheirClocks) {
    const DelayCase &c = GetParam();
    auto board = clock_board(c.ready_after_reads);
    call_ok(*board, "probe_clock_config", {0});
    board->clear_access_log();
    const double before = board->seconds();
    call_ok(*board, "probe_delay", {30});
    const double elapsed = board->seconds() - before;

    // The SysTick run from its start to its stop, from the access log.
    const auto &log = board->access_log();
    const auto start = std::find_if(log.begin(), log.end(), [](const sim::Access &a) {
        return a.write && a.address == kSysTickCtrl && a.value == 5;
    });
    const auto stop = std::find_if(log.begin(), log.end(), [](const sim::Access &a) {
        return a.write && a.address == kSysTickCtrl && a.value == 0;
    });
    ASSERT_NE(start, log.end());
    ASSERT_NE(stop, log.end());
    // 30 periods of 16000 clocks, plus the few cycles the last poll and the stop take; a period
    // one clock too long would add 30.
    EXPECT_GE(stop->cycle - start->cycle, 480'000u);
    EXPECT_LT(stop->cycle - start->cycle, 480'000u + 30);
    EXPECT_NEAR(elapsed, c.seconds, c.seconds * 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Clocks, DelayAfterSwitchTest,
                         testing::Values(DelayCase{"PllFromEightMegahertz", 1, 4.8e-3},
                                         DelayCase{"NoCrystal", std::nullopt, 30e-3}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvale::test
