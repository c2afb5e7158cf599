// The watchdogs and RCC_CSR's reset flags on the watchdog probe image
// (tests/images/watchdog_probe.S): an IWDG that is not refreshed resets the chip at the time
// PR and RLR give, to the LSI period; one refreshed does not; the WWDG resets when its counter
// runs down and when it is refreshed above its window, and raises its early wakeup interrupt
// at 0x40. Each reset keeps RAM, shows its cause in RCC_CSR until RMVF, and is told in words.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "corvale/sim/board.h"
#include "paths.h"

namespace corvale::sim::test {
namespace {

constexpr std::uint64_t kHsiHz = 16'000'000, kLsiHz = 32'000;
constexpr std::uint32_t kPinRstf = 1u << 26, kPorRstf = 1u << 27, kBorRstf = 1u << 25,
                        kSftRstf = 1u << 28, kIwdgRstf = 1u << 29, kWwdgRstf = 1u << 30;

struct Probe {
    std::unique_ptr<Board> board = std::make_unique<Board>();
    explicit Probe(std::uint32_t mode) {
        board->load_elf(corvale::test::test_image("watchdog_probe"));
        set("mode", mode);
    }
    void set(const char *name, std::uint32_t value) {
        board->write_u32(board->symbol(name), value);
    }
    std::uint32_t get(const char *name, std::uint32_t index = 0) const {
        return board->read_u32(board->symbol(name) + 4 * index);
    }
    // Runs until the image has started `n` times; the cycle the last start came at.
    std::optional<Cycle> run_to_boot(std::uint32_t n, Cycle budget) {
        const StopReason stop = board->run_until([&] { return get("boots") >= n; }, budget);
        if (stop.kind != StopReason::Kind::Reached) return std::nullopt;
        return board->cycles();
    }
    // The cycle of the last write of `value` to `address` in the access log.
    Cycle last_write(std::uint32_t address, std::uint32_t value) const {
        Cycle at = kNever;
        for (const Access &a : board->access_log())
            if (a.write && a.address == address && a.value == value) at = a.cycle;
        return at;
    }
    const Diagnostic *info(const std::string &words) const {
        for (const Diagnostic &d : board->diagnostics())
            if (d.kind == Diagnostic::Kind::Info && d.message.find(words) != std::string::npos)
                return &d;
        return nullptr;
    }
};

TEST(Watchdog, PowerOnShowsPorPinAndBorAndNothingElse) {
    Probe p(0);
    ASSERT_EQ(p.board->run_until_symbol("idle", 10'000).kind, StopReason::Kind::Reached);
    EXPECT_EQ(p.get("csr_at_boot", 1) & 0xFE00'0000u, kPorRstf | kPinRstf | kBorRstf);
}

struct IwdgCase {
    std::uint32_t pr, rlr;
};
class IwdgTimeout : public ::testing::TestWithParam<IwdgCase> {};

// RM0383 17.3: the counter reaches 0 (RLR + 1) x (4 << PR) LSI periods after a reload; at 16
// MHz an LSI period of the nominal 32 kHz is 500 cycles.
TEST_P(IwdgTimeout, ResetsWhenPrAndRlrSayAndShowsIwdgrstfUntilRmvf) {
    const IwdgCase c = GetParam();
    Probe p(1);
    p.set("iwdg_pr", c.pr);
    p.set("iwdg_rlr", c.rlr);
    const std::uint64_t divider = 4u << std::min(c.pr, 6u);
    const Cycle timeout = (c.rlr + 1) * divider * (kHsiHz / kLsiHz);
    const auto boot = p.run_to_boot(2, 2 * timeout + 100'000);
    ASSERT_TRUE(boot) << "no reset";
    const Cycle reload = p.last_write(0x4000'3000, 0xAAAA);
    ASSERT_NE(reload, kNever);
    const Diagnostic *d = p.info("IWDG watchdog reset at");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->cycle, reload + timeout) << d->message;
    EXPECT_NE(d->message.find("in iwdg_spin"), std::string::npos) << d->message;
    // The chip restarts within a few instructions of the expiry, not an LSI period later.
    EXPECT_GE(*boot, reload + timeout);
    EXPECT_LT(*boot, reload + timeout + kHsiHz / kLsiHz);

    ASSERT_EQ(p.board->run_until_symbol("idle", 10'000).kind, StopReason::Kind::Reached);
    EXPECT_EQ(p.get("csr_at_boot", 2) & 0xFE00'0000u, kPorRstf | kPinRstf | kBorRstf | kIwdgRstf)
        << "a system reset keeps the power-on flags and adds its own";
    EXPECT_EQ(p.get("csr_after_rmvf") & 0xFE00'0000u, 0u);
    EXPECT_EQ(p.get("boots"), 2u) << "the IWDG stopped with the reset";
}

INSTANTIATE_TEST_SUITE_P(Watchdog, IwdgTimeout,
                         ::testing::Values(IwdgCase{0, 0}, IwdgCase{0, 0xFFF}, IwdgCase{3, 100},
                                           IwdgCase{7, 2}),
                         [](const auto &info) { return "Case" + std::to_string(info.index); });

TEST(Watchdog, AnIwdgRefreshedInTimeNeverResets) {
    Probe p(2);
    p.set("iwdg_pr", 0);
    p.set("iwdg_rlr", 20);  // 84 LSI periods, 42 000 cycles; the loop refreshes every ~6 000
    EXPECT_FALSE(p.run_to_boot(2, 2'000'000));
    EXPECT_EQ(p.get("boots"), 1u);
    EXPECT_EQ(p.info("watchdog reset"), nullptr);
}

TEST(Watchdog, WwdgResetsWhenItsCounterRunsDown) {
    Probe p(3);
    p.set("wwdg_cfr", 0x7F | (3u << 7));  // WDGTB 3: a tick every 4096 x 8 PCLK1 cycles
    const auto boot = p.run_to_boot(2, 4'000'000);
    ASSERT_TRUE(boot) << "no reset";
    const Cycle enabled = p.last_write(0x4000'2C00, 0xFF);
    const Cycle expected = enabled + (0x7F - 0x3F) * 4096 * 8;  // 0x7F down to 0x3F
    const Diagnostic *d = p.info("WWDG watchdog reset at");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->cycle, expected) << d->message;
    EXPECT_NE(d->message.find("T6 cleared"), std::string::npos) << d->message;
    ASSERT_EQ(p.board->run_until_symbol("idle", 10'000).kind, StopReason::Kind::Reached);
    EXPECT_EQ(p.get("csr_at_boot", 2) & (kWwdgRstf | kIwdgRstf | kSftRstf), kWwdgRstf);
}

// RM0383 18.3: the counter runs on PCLK1 / 4096 / 2^WDGTB, so APB1 /2 set halfway down halves
// its pace from there: the 32 ticks left take twice as long.
TEST(Watchdog, WwdgSlowsAtOnceWhenApb1IsDivided) {
    Probe p(3);
    p.set("wwdg_cfr", 0x7F);  // WDGTB 0: a tick every 4096 PCLK1 cycles
    ASSERT_EQ(p.board->run_for(100'000).kind, StopReason::Kind::Budget);
    const Cycle enabled = p.last_write(0x4000'2C00, 0xFF);
    ASSERT_NE(enabled, kNever);
    ASSERT_EQ(p.board->run_for(enabled + 32 * 4096 + 100 - p.board->cycles()).kind,
              StopReason::Kind::Budget);
    p.board->write_u32(0x4002'3808, 0b100u << 10);  // RCC CFGR PPRE1 /2
    const auto boot = p.run_to_boot(2, 4'000'000);
    ASSERT_TRUE(boot) << "no reset";
    const Diagnostic *d = p.info("WWDG watchdog reset at");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->cycle, enabled + 32 * 4096 + 32 * 2 * 4096) << d->message;
}

TEST(Watchdog, WwdgRefreshedAboveItsWindowResetsAtOnce) {
    Probe p(4);
    p.set("wwdg_cfr", 0x50);
    ASSERT_TRUE(p.run_to_boot(2, 100'000));
    const Diagnostic *d = p.info("WWDG watchdog reset at");
    ASSERT_NE(d, nullptr);
    EXPECT_NE(d->message.find("outside the window"), std::string::npos) << d->message;
    ASSERT_EQ(p.board->run_until_symbol("idle", 10'000).kind, StopReason::Kind::Reached);
    EXPECT_NE(p.get("csr_at_boot", 2) & kWwdgRstf, 0u);
}

TEST(Watchdog, WwdgEarlyWakeupInterruptsAtFortyAndTheLastOneIsFollowedByTheReset) {
    Probe p(5);
    p.set("wwdg_cfr", 0x7F | (1u << 9));  // EWI, WDGTB 0
    const auto boot = p.run_to_boot(2, 2'000'000);
    ASSERT_TRUE(boot) << "no reset";
    EXPECT_EQ(p.get("ewi_count"), 4u) << "three refreshed, the fourth let it run down";
    EXPECT_EQ(p.get("cr_at_ewi"), 0x80u | 0x40u) << "WDGA and the counter at 0x40";
    const Cycle enabled = p.last_write(0x4000'2C00, 0xFF);  // the handler's last refresh
    const Diagnostic *d = p.info("WWDG watchdog reset at");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->cycle, enabled + 64 * 4096) << d->message;
}

TEST(Watchdog, SysResetReqShowsSftrstf) {
    Probe p(6);
    ASSERT_TRUE(p.run_to_boot(2, 100'000));
    ASSERT_EQ(p.board->run_until_symbol("idle", 10'000).kind, StopReason::Kind::Reached);
    EXPECT_EQ(p.get("csr_at_boot", 2) & (kSftRstf | kIwdgRstf | kWwdgRstf | kPinRstf),
              kSftRstf | kPinRstf);
}

}  // namespace
}  // namespace corvale::sim::test
