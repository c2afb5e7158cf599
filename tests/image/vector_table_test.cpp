// The 102-word vector table at the start of flash: stack top, reset handler, 34 zero words in
// the reserved and absent positions, and every other entry on Default_Handler through a weak
// alias of the handler's own name.

#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>

#include "images.h"

namespace corvale::test {
namespace {

// Checks the interrupt vector table from two sides, both measured against one list built by
// expected_entries(). The parameterised tests open each linked image and compare the table's words
// and the handlers' symbols with that list. Since the handlers share one address after linking,
// the last test goes back to the start-up object and matches relocation names to word positions
// instead. A change to the table therefore means changing the list, and with it the totals of zero
// and default words.
constexpr std::size_t kWords = 102;

// Word n's entry: a handler name, or nullptr for a word that must hold 0. Words 0 and 1 are the
// stack top and the reset handler.
std::array<const char *, kWords> expected_entries() {
    // The braces set every entry to nullptr, so a position that neither list below fills is
    // expected to hold zero.
    std::array<const char *, kWords> e{};
    const char *exceptions[16] = {"_estack",
                                  "Reset_Handler",
                                  "NMI_Handler",
                                  "HardFault_Handler",
                                  "MemManage_Handler",
                                  "BusFault_Handler",
                                  "UsageFault_Handler",
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  "SVC_Handler",
                                  "DebugMon_Handler",
                                  nullptr,
                                  "PendSV_Handler",
                                  "SysTick_Handler"};
    for (int i = 0; i < 16; ++i) e[i] = exceptions[i];
    // Keyed by interrupt number, which counts from the word after the 16 system entries: USART1 is
    // 37, so its entry is word 16 + 37 = 53, at byte offset 212. Skipped numbers, such as 19 to
    // 22, stay nullptr.
    const std::pair<int, const char *> lines[] = {
        {0, "WWDG_IRQHandler"},
        {1, "PVD_IRQHandler"},
        {2, "TAMP_STAMP_IRQHandler"},
        {3, "RTC_WKUP_IRQHandler"},
        {4, "FLASH_IRQHandler"},
        {5, "RCC_IRQHandler"},
        {6, "EXTI0_IRQHandler"},
        {7, "EXTI1_IRQHandler"},
        {8, "EXTI2_IRQHandler"},
        {9, "EXTI3_IRQHandler"},
        {10, "EXTI4_IRQHandler"},
        {11, "DMA1_Stream0_IRQHandler"},
        {12, "DMA1_Stream1_IRQHandler"},
        {13, "DMA1_Stream2_IRQHandler"},
        {14, "DMA1_Stream3_IRQHandler"},
        {15, "DMA1_Stream4_IRQHandler"},
        {16, "DMA1_Stream5_IRQHandler"},
        {17, "DMA1_Stream6_IRQHandler"},
        {18, "ADC_IRQHandler"},
        {23, "EXTI9_5_IRQHandler"},
        {24, "TIM1_BRK_TIM9_IRQHandler"},
        {25, "TIM1_UP_TIM10_IRQHandler"},
        {26, "TIM1_TRG_COM_TIM11_IRQHandler"},
        {27, "TIM1_CC_IRQHandler"},
        {28, "TIM2_IRQHandler"},
        {29, "TIM3_IRQHandler"},
        {30, "TIM4_IRQHandler"},
        {31, "I2C1_EV_IRQHandler"},
        {32, "I2C1_ER_IRQHandler"},
        {33, "I2C2_EV_IRQHandler"},
        {34, "I2C2_ER_IRQHandler"},
        {35, "SPI1_IRQHandler"},
        {36, "SPI2_IRQHandler"},
        {37, "USART1_IRQHandler"},
        {38, "USART2_IRQHandler"},
        {40, "EXTI15_10_IRQHandler"},
        {41, "RTC_Alarm_IRQHandler"},
        {42, "OTG_FS_WKUP_IRQHandler"},
        {47, "DMA1_Stream7_IRQHandler"},
        {49, "SDIO_IRQHandler"},
        {50, "TIM5_IRQHandler"},
        {51, "SPI3_IRQHandler"},
        {56, "DMA2_Stream0_IRQHandler"},
        {57, "DMA2_Stream1_IRQHandler"},
        {58, "DMA2_Stream2_IRQHandler"},
        {59, "DMA2_Stream3_IRQHandler"},
        {60, "DMA2_Stream4_IRQHandler"},
        {67, "OTG_FS_IRQHandler"},
        {68, "DMA2_Stream5_IRQHandler"},
        {69, "DMA2_Stream6_IRQHandler"},
        {70, "DMA2_Stream7_IRQHandler"},
        {71, "USART6_IRQHandler"},
        {72, "I2C3_EV_IRQHandler"},
        {73, "I2C3_ER_IRQHandler"},
        {81, "FPU_IRQHandler"},
        {84, "SPI4_IRQHandler"},
        {85, "SPI5_IRQHandler"},
    };
    // The highest number, 85, lands on word 101, the last one; a larger number would write past
    // the array unless kWords grows too.
    for (const auto &[line, name] : lines) e[16 + line] = name;
    return e;
}

class VectorTableTest : public testing::TestWithParam<ImageCase> {
  protected:
    // The image is opened afresh for each test; elf() dereferences the optional without a check,
    // so it may be used only once this has run.
    void SetUp() override { elf_.emplace(GetParam().path); }
    const ElfFile &elf() const { return *elf_; }

  private:
    std::optional<ElfFile> elf_;
};

TEST_P(VectorTableTest, WordsHoldStackTopResetAndDefaultHandler) {
    const ElfSymbol *table = elf().symbol("g_pfnVectors");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->value, kFlashStart);
    EXPECT_EQ(table->size, kWords * 4);

    const std::uint32_t reset = elf().value("Reset_Handler");
    const std::uint32_t fallback = elf().value("Default_Handler");
    // Bit 0 of a vector selects Thumb state, which a Cortex-M core requires. The words below are
    // compared with these raw values, so the bit is checked in the table as well.
    EXPECT_EQ(reset & 1u, 1u);
    EXPECT_EQ(fallback & 1u, 1u);
    // If the two shared an address, the check of word 1 could not tell the reset handler from the
    // fallback.
    EXPECT_NE(code_address(reset), code_address(fallback));

    const auto e = expected_entries();
    int zeros = 0;
    int defaults = 0;
    for (std::size_t n = 0; n < kWords; ++n) {
        SCOPED_TRACE("word " + std::to_string(n) + " (" + (e[n] ? e[n] : "zero") + ")");
        const std::uint32_t word = elf().read_u32(kFlashStart + 4 * n);
        zeros += word == 0;
        defaults += word == fallback;
        if (n == 0)
            EXPECT_EQ(word, elf().value("_estack"));
        else if (n == 1)
            EXPECT_EQ(word, reset);
        else if (e[n] == nullptr)
            EXPECT_EQ(word, 0u);
        else
            EXPECT_EQ(word, fallback);
    }
    // 5 reserved system words plus the 29 of 86 interrupt positions without a name. Fixed totals
    // also catch an entry missing from both the list and the table, which the word-by-word
    // comparison would accept.
    EXPECT_EQ(zeros, 34);
    // 9 system handlers plus 57 interrupt handlers; with the 34 zeros and words 0 and 1 that makes
    // 102.
    EXPECT_EQ(defaults, 66);
}

TEST_P(VectorTableTest, HandlerNamesAreWeakAliasesOfDefaultHandler) {
    const std::uint32_t fallback = elf().value("Default_Handler");
    EXPECT_EQ(elf().symbol("Default_Handler")->bind, static_cast<unsigned>(STB_GLOBAL));
    EXPECT_EQ(elf().symbol("Reset_Handler")->bind, static_cast<unsigned>(STB_WEAK));
    const auto e = expected_entries();
    for (std::size_t n = 2; n < kWords; ++n) {
        if (e[n] == nullptr) continue;
        SCOPED_TRACE(e[n]);
        const ElfSymbol *s = elf().symbol(e[n]);
        ASSERT_NE(s, nullptr);
        // Weak binding lets a strong definition of the same name replace the alias at link time.
        // An image that defines one of these handlers itself would fail here and in the word check
        // above.
        EXPECT_EQ(s->bind, static_cast<unsigned>(STB_WEAK));
        EXPECT_EQ(s->type, static_cast<unsigned>(STT_FUNC));
        EXPECT_EQ(s->value, fallback);
    }
}

INSTANTIATE_TEST_SUITE_P(Images, VectorTableTest, testing::ValuesIn(linked_images()), image_label);

// In the linked image all 66 entries hold the same address, so a name shifted by one position
// would not show there. The start-up object still records which name each word refers to.
TEST(VectorTableObject, EachWordRefersToItsOwnName) {
    // The path follows the CMake target's name and the source's place in the tree, so renaming
    // either means updating it.
    const ElfFile obj(
        build_file("firmware/CMakeFiles/corvale.dir/Startup/startup_stm32f411retx.cpp.obj"));
    // In a relocatable object a relocation's offset counts from the start of its section, which is
    // what lets offset / 4 serve as the word index below.
    ASSERT_EQ(obj.type(), ET_REL);
    const ElfSection *section = obj.section(".isr_vector");
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->size, kWords * 4);

    std::array<std::string, kWords> referenced;
    for (const auto &r : obj.relocations(".isr_vector")) {
        ASSERT_EQ(r.offset % 4, 0u);
        // Must stop the test rather than just record a failure, because the index is used to write
        // into the array.
        ASSERT_LT(r.offset / 4, kWords);
        EXPECT_EQ(r.type, static_cast<std::uint32_t>(R_ARM_ABS32)) << r.symbol;
        referenced[r.offset / 4] = r.symbol;
    }
    const auto e = expected_entries();
    for (std::size_t n = 0; n < kWords; ++n) {
        SCOPED_TRACE("word " + std::to_string(n));
        // A word without a relocation keeps its empty string, which matches a nullptr entry. Words
        // 0 and 1 are covered too, by _estack and Reset_Handler.
        EXPECT_EQ(referenced[n], e[n] ? e[n] : "");
    }
}

}  // namespace
}  // namespace corvale::test
