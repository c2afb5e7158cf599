// Every model the board builds is its chip-table row's: the bus maps each row that names a model
// to that model, at the row's base and size, and a row naming none to a stub. A model at a row
// that has one already, or where no row is, is refused when the board is built. A model a test
// adds by a row alone (a fixture row in a gap of the map) is built by its factory, wires itself
// into the clock and the NVIC, and is reached at its row's address.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "board/board_impl.h"
#include "paths.h"

namespace corvale::sim {
namespace {

// A one-shot countdown: a write to LOAD (offset 0) starts it, and LOAD cycles later it raises
// its row's first interrupt line and sets STATUS (offset 4) to 1.
class Countdown final : public Peripheral {
  public:
    explicit Countdown(const chip::Wiring &w) : row_(*w.row), line_(w.line), moved_(w.schedule) {
        reset();
    }
    const char *name() const override { return row_.name; }
    std::uint32_t base() const override { return row_.base; }
    std::uint32_t size() const override { return row_.size; }
    void reset() override {
        due_ = kNever;
        fired_at_ = kNever;
    }
    std::uint32_t read(std::uint32_t offset, unsigned, const AccessContext &) override {
        return offset == 4 && fired_at_ != kNever ? 1 : 0;
    }
    void write(std::uint32_t offset, unsigned, std::uint32_t value,
               const AccessContext &ctx) override {
        if (offset != 0) return;
        due_ = ctx.cycle + value;
        moved_();
    }
    void sync(Cycle now) override {
        if (now < due_) return;
        fired_at_ = now;
        due_ = kNever;
        line_(0, true);
    }
    Cycle next_event() const override { return due_; }
    Cycle next_interrupt() const override { return due_; }
    Cycle due() const { return due_; }
    Cycle fired_at() const { return fired_at_; }

  private:
    const chip::Block &row_;
    std::function<void(unsigned, bool)> line_;
    std::function<void()> moved_;
    Cycle due_ = kNever, fired_at_ = kNever;
};

std::unique_ptr<Peripheral> make_countdown(const chip::Wiring &wiring) {
    auto model = std::make_unique<Countdown>(wiring);
    wiring.timed(*model, true);
    return model;
}

constexpr std::uint32_t kGap = 0x4000'1800;  // between TIM5 and RTC on APB1
constexpr unsigned kLine = 50;               // TIM5's, which the product leaves alone

constexpr chip::Block countdown_row(const char *name, std::uint32_t base,
                                    chip::Factory make = make_countdown) {
    return {name,         base, 0x400, chip::Kind::Crc, chip::Model::Own, chip::Gate{},
            {1, {kLine}}, true, make};
}

TEST(RowModels, EveryRowMapsItsOwnModelOrAStub) {
    BoardCore core{BoardOptions{}};
    for (const chip::Block &row : chip::blocks()) {
        if (row.model == chip::Model::InScs || row.kind == chip::Kind::Scs) continue;
        SCOPED_TRACE(row.name);
        const BoardCore::Region *region = core.access.region_at(row.base, 4);
        ASSERT_NE(region, nullptr);
        EXPECT_EQ(region->base, row.base);
        EXPECT_EQ(region->size, row.size);
        ASSERT_NE(region->peripheral, nullptr);
        if (row.model == chip::Model::None) {
            EXPECT_NE(dynamic_cast<const Stub *>(region->peripheral), nullptr);
            EXPECT_EQ(core.models.of(row), nullptr);
            continue;
        }
        EXPECT_EQ(core.models.of(row), region->peripheral);
        EXPECT_EQ(dynamic_cast<const Stub *>(region->peripheral), nullptr);
        EXPECT_EQ(region->peripheral->base(), row.base);
        EXPECT_EQ(region->peripheral->size(), row.size);
    }
}

TEST(RowModels, AModelWithoutARowOfItsOwnIsRefused) {
    BoardCore core{BoardOptions{}};
    const std::uint32_t gap = 0x4000'1800;  // between TIM5 and RTC on APB1
    ASSERT_EQ(chip::block_at(gap), nullptr);
    struct Case {
        const char *what, *name;
        std::uint32_t base;
    };
    for (const Case &c :
         {Case{"a row that has its model", "SPI1", Spi::kBase}, Case{"no row", "SPI9", gap}}) {
        SCOPED_TRACE(c.what);
        Spi extra(core.sink, core.parts.rcc(), *core.floating_miso, c.name, c.base);
        EXPECT_THROW(core.models.place(extra), std::logic_error);
    }
    EXPECT_EQ(core.spi_at(Spi::kBase), &core.parts.spi());  // the first stays its row's
}

TEST(RowModels, AFixtureRowBuildsItsModelThatTicksAndInterruptsThroughTheBoard) {
    const chip::Block rows[] = {countdown_row("COUNTDOWN", kGap)};
    BoardCore core{BoardOptions{}, rows};
    core.load(corvale::test::firmware_elf());
    const BoardCore::Region *region = core.access.region_at(kGap + 4, 4);
    ASSERT_NE(region, nullptr);
    ASSERT_EQ(region->row, &rows[0]);
    auto *countdown = dynamic_cast<Countdown *>(region->peripheral);
    ASSERT_NE(countdown, nullptr);
    EXPECT_TRUE(region->timed_extra);

    std::uint32_t value = 1000;
    ASSERT_TRUE(core.host_access(kGap, 4, true, value));
    const Cycle due = countdown->due();
    ASSERT_EQ(due, core.tally.cycles() + 1000);
    ASSERT_EQ(core.run(20'000, std::nullopt, nullptr).kind, StopReason::Kind::Budget);
    ASSERT_TRUE(core.host_access(kGap + 4, 4, false, value));
    EXPECT_EQ(value, 1u);
    // Synced by the clock at its event: at the first block boundary or access from `due` on.
    EXPECT_GE(countdown->fired_at(), due);
    EXPECT_LT(countdown->fired_at(), due + 100);
    std::uint32_t ispr = 0;  // NVIC ISPR1: the row's line is pending
    ASSERT_TRUE(core.host_access(0xE000'E204, 4, false, ispr));
    EXPECT_NE(ispr & 1u << (kLine - 32), 0u);
}

// A model that reads 1 while its wiring says RCC's main PLL is locked, as PWR's VOSRDY does.
class PllWatcher final : public Peripheral {
  public:
    explicit PllWatcher(const chip::Wiring &w) : row_(*w.row), locked_(w.pll_locked) {}
    const char *name() const override { return row_.name; }
    std::uint32_t base() const override { return row_.base; }
    std::uint32_t size() const override { return row_.size; }
    void reset() override {}
    std::uint32_t read(std::uint32_t, unsigned, const AccessContext &) override {
        return locked_() ? 1 : 0;
    }
    void write(std::uint32_t, unsigned, std::uint32_t, const AccessContext &) override {}

  private:
    const chip::Block &row_;
    std::function<bool()> locked_;
};

std::unique_ptr<Peripheral> make_pll_watcher(const chip::Wiring &wiring) {
    return std::make_unique<PllWatcher>(wiring);
}

TEST(RowModels, AFixtureRowSeesTheMainPllLockThroughItsWiring) {
    const chip::Block rows[] = {countdown_row("PLLWATCH", kGap, make_pll_watcher)};
    BoardCore core{BoardOptions{}, rows};
    core.load(corvale::test::firmware_elf());
    constexpr std::uint32_t kRccCr = 0x4002'3800, kPllCfgr = kRccCr + 0x04;
    std::uint32_t watched = 0, cr = 0;
    ASSERT_TRUE(core.host_access(kGap, 4, false, watched));
    EXPECT_EQ(watched, 0u) << "the PLL is off after reset";
    std::uint32_t cfgr = 16 | 336u << 6 | 1u << 16 | 7u << 24;  // HSI / 16 x 336 / 4
    ASSERT_TRUE(core.host_access(kPllCfgr, 4, true, cfgr));
    ASSERT_TRUE(core.host_access(kRccCr, 4, false, cr));
    cr |= 1u << 24;  // PLLON
    ASSERT_TRUE(core.host_access(kRccCr, 4, true, cr));
    ASSERT_TRUE(core.host_access(kRccCr, 4, false, cr));
    ASSERT_NE(cr & 1u << 25, 0u) << "PLLRDY";
    ASSERT_TRUE(core.host_access(kGap, 4, false, watched));
    EXPECT_EQ(watched, 1u);
}

TEST(RowModels, AFixtureRowOutsideTheMapsGapsOrWithoutAFactoryIsRefused) {
    struct Case {
        const char *what;
        chip::Block row;
    };
    for (const Case &c : {
             Case{"on SPI1", countdown_row("ON_SPI1", Spi::kBase)},
             Case{"across TIM5's end", countdown_row("ACROSS", 0x4000'0E00)},
             Case{"no factory", countdown_row("NONE", kGap, nullptr)},
         }) {
        SCOPED_TRACE(c.what);
        const chip::Block rows[] = {c.row};
        EXPECT_THROW((BoardCore{BoardOptions{}, rows}), std::logic_error);
    }
}

}  // namespace
}  // namespace corvale::sim
