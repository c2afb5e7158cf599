// The chip table (chip/stm32f411.h) against the other transcriptions of RM0383: RCC's enable
// registers, the vector table's names, and the memory map's ranges.
#include <gtest/gtest.h>

#include "chip/memory_map.h"
#include "chip/stm32f411.h"
#include "board/register_names.h"
#include "fixtures.h"
#include "periph/rcc.h"

namespace corvale::sim::test {
namespace {

TEST(ChipTable, EveryClockGateIsAnEnableBitRccHas) {
    for (const chip::Block &b : chip::blocks()) {
        // Blocks without a gate have no enable bit to look up.
        if (!b.gate.present()) continue;
        SCOPED_TRACE(b.name);
        DiagnosticLog log;
        // A new model and log for each block start from reset, so a bit or message left by an
        // earlier block cannot affect this one.
        Rcc rcc(log.sink(), 8'000'000, 1);
        rcc.write(b.gate.reg, 4, 1u << b.gate.bit, at(0));
        EXPECT_TRUE(rcc.clock_enabled(b.gate.reg, b.gate.bit));
        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(log.entries.empty()) << log.entries.front().message;
    }
}

TEST(ChipTable, InterruptLinesAreTheVectorTablesAndNamedAfterTheirBlock) {
    unsigned lines = 0;
    for (const chip::Block &b : chip::blocks()) {
        SCOPED_TRACE(b.name);
        for (unsigned i = 0; i < b.irqs.count; ++i) {
            const unsigned line = b.irqs.line[i];
            // ASSERT stops here because the next line looks the number up by name, which needs it
            // in range.
            ASSERT_LT(line, chip::kIrqLines);
            EXPECT_STRNE(chip::irq_name(line), "") << line << " is reserved on the F411";
            ++lines;
        }
    }
    EXPECT_STREQ(chip::irq_name(38), "USART2");
    EXPECT_STREQ(chip::irq_name(35), "SPI1");
    EXPECT_STREQ(chip::irq_name(39), "") << "USART3's line: the F411 has none";
    // A line listed by two blocks counts twice. The lower bound keeps the loop from passing on a
    // table that has lost its interrupt entries.
    EXPECT_GE(lines, 60u);
}

TEST(ChipTable, BlocksLieInTheMemoryMapAndAreNamedAtTheirBase) {
    const chip::Range ranges[] = {chip::kApb1, chip::kApb2, chip::kAhb1,
                                  chip::kAhb2, chip::kPpb,  chip::kOtp};
    for (const chip::Block &b : chip::blocks()) {
        SCOPED_TRACE(b.name);
        bool inside = false;
        for (const chip::Range &r : ranges) inside = inside || r.holds(b.base);
        EXPECT_TRUE(inside);
        // The last byte of the block tests its size as well as its base. Addresses are compared,
        // so block_at() has to return the entry of the table itself, not a copy.
        EXPECT_EQ(chip::block_at(b.base + b.size - 1), &b);
        // rfind() from position 0 matches only at the start, so this is a prefix test.
        EXPECT_EQ(register_name(b.base).rfind(b.name, 0), 0u) << register_name(b.base);
    }
    EXPECT_EQ(chip::block_at(0x4000'1000), nullptr) << "a gap between TIM5 and RTC";
    EXPECT_EQ(describe_address(0x4000'0400), "TIM3 CR1 (0x40000400)");
    // Stream 7's registers start at 0x10 + 7 * 0x18 = 0xB8 from the DMA2 base 0x4002'6400.
    EXPECT_EQ(describe_address(0x4002'64B8), "DMA2 S7CR (0x400264b8)");
    EXPECT_EQ(describe_address(0xE000'E104), "NVIC ISER1 (0xe000e104)");
    EXPECT_EQ(describe_address(0xE000'EDFC), "DCB DEMCR (0xe000edfc)");
}

}  // namespace
}  // namespace corvale::sim::test
