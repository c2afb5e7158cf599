// Every model the board builds is its chip-table row's: the bus maps each row that names a model
// to that model, at the row's base and size, and a row naming none to a stub. A model at a row
// that has one already, or where no row is, is refused when the board is built.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "board/board_impl.h"

namespace corvale::sim {
namespace {

TEST(RowModels, EveryRowMapsItsOwnModelOrAStub) {
    BoardCore core{BoardOptions{}};
    for (const chip::Block &row : chip::blocks()) {
        if (row.model == chip::Model::InScs || row.kind == chip::Kind::Scs) continue;
        SCOPED_TRACE(row.name);
        const BoardCore::Region *region = core.region_at(row.base, 4);
        ASSERT_NE(region, nullptr);
        EXPECT_EQ(region->base, row.base);
        EXPECT_EQ(region->size, row.size);
        ASSERT_NE(region->peripheral, nullptr);
        if (row.model == chip::Model::None) {
            EXPECT_NE(dynamic_cast<const Stub *>(region->peripheral), nullptr);
            EXPECT_EQ(core.model_of(row), nullptr);
            continue;
        }
        EXPECT_EQ(core.model_of(row), region->peripheral);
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
        Spi extra(core.sink, *core.rcc, *core.floating_miso, c.name, c.base);
        EXPECT_THROW(core.place_model(extra), std::logic_error);
    }
    EXPECT_EQ(core.spi_at(Spi::kBase), core.spi.get());  // the first stays its row's
}

}  // namespace
}  // namespace corvale::sim
