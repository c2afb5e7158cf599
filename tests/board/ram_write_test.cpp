// Guest stores to RAM skip Unicorn's code-change check on pages with no code, yet code in RAM
// that the guest rewrites still runs as rewritten, and flash still refuses stores.
#include <gtest/gtest.h>
#include <unicorn/unicorn.h>

#include <cstdint>
#include <vector>

#include "board/board_impl.h"
#include "core_image.h"
#include "paths.h"

namespace corvale::sim {
namespace {

// Thumb encodings.
constexpr std::uint16_t kMovsR0(std::uint8_t value) {
    return static_cast<std::uint16_t>(0x2000 | value);
}
constexpr std::uint16_t kStrhR1AtR2 = 0x8011;  // strh r1, [r2]
constexpr std::uint16_t kBxLr = 0x4770;

// Two routines in RAM, each in a 1 KiB page of its own (Unicorn's page on this core), far from
// the image's .bss and stack: `value` returns a constant, `poke` stores a halfword.
constexpr std::uint32_t kValue = 0x2000'8000, kPoke = 0x2000'8400;

std::vector<std::uint8_t> code(std::initializer_list<std::uint16_t> halfwords) {
    std::vector<std::uint8_t> bytes;
    for (const std::uint16_t h : halfwords) {
        bytes.push_back(static_cast<std::uint8_t>(h));
        bytes.push_back(static_cast<std::uint8_t>(h >> 8));
    }
    return bytes;
}

// Runs the routine at `entry` with r1, r2 and returns to the image's idle loop.
StopReason run_routine(Board &board, std::uint32_t entry, std::uint32_t r1 = 0,
                       std::uint32_t r2 = 0) {
    const std::uint32_t idle = board.symbol("idle");
    board.set_reg(UC_ARM_REG_R1, r1);
    board.set_reg(UC_ARM_REG_R2, r2);
    board.set_reg(UC_ARM_REG_LR, idle | 1u);
    board.set_reg(UC_ARM_REG_PC, entry);
    return board.run_until_address(idle, 10'000);
}

struct Rewrite {
    const char *name;
    bool store_before_code;  // the page takes a guest store before any code is translated there
};

class RamCode : public testing::TestWithParam<Rewrite> {};

TEST_P(RamCode, RewrittenByTheGuestRunsAsRewritten) {
    auto board = test::core_board();
    board->write_memory(kPoke, code({kStrhR1AtR2, kBxLr}));
    if (GetParam().store_before_code) {
        // A data store to the page while it holds no code yet.
        ASSERT_EQ(run_routine(*board, kPoke, 0xBEEF, kValue + 0x100).kind,
                  StopReason::Kind::Reached);
        EXPECT_EQ(board->read_u32(kValue + 0x100) & 0xFFFF, 0xBEEFu);
    }
    board->write_memory(kValue, code({kMovsR0(1), kBxLr}));
    ASSERT_EQ(run_routine(*board, kValue).kind, StopReason::Kind::Reached);
    ASSERT_EQ(board->reg(UC_ARM_REG_R0), 1u);

    // The guest rewrites the first instruction; the next run must execute the new one.
    ASSERT_EQ(run_routine(*board, kPoke, kMovsR0(2), kValue).kind, StopReason::Kind::Reached);
    const StopReason again = run_routine(*board, kValue);
    ASSERT_EQ(again.kind, StopReason::Kind::Reached) << again.message;
    EXPECT_EQ(board->reg(UC_ARM_REG_R0), 2u) << "the translation of the old code ran";
}

INSTANTIATE_TEST_SUITE_P(Pages, RamCode,
                         testing::Values(Rewrite{"CodeFirst", false},
                                         Rewrite{"DataStoreFirst", true}),
                         [](const auto &info) { return std::string(info.param.name); });

// Without FLASH_CR.PG a store to flash changes nothing and sets PGSERR (RM0383 3.8.4); the
// code there runs on unchanged.
TEST(RamWrites, FlashStillRefusesAGuestStore) {
    auto board = test::core_board();
    board->write_memory(kPoke, code({kStrhR1AtR2, kBxLr}));
    const std::uint32_t target = board->symbol("idle");
    const std::uint32_t before = board->read_u32(target);
    const StopReason stop = run_routine(*board, kPoke, 0x1234, target);
    ASSERT_EQ(stop.kind, StopReason::Kind::Reached) << stop.message;
    EXPECT_EQ(board->read_u32(target), before);
    EXPECT_EQ(board->read_u32(0x4002'3C0C), 1u << 7) << "FLASH_SR: PGSERR";
}

TEST(RamWrites, TheFirmwareStoresWithoutTheCodeChangeCheck) {
    // The board's own hooks into the library must be the ones Unicorn calls: if the program did
    // not take them over (a static Unicorn, another version), no TLB entry is ever cleared.
    if (!RamWritePath::supported()) GTEST_SKIP() << "not the Unicorn these hooks know";
    BoardCore core{BoardOptions{}};
    core.load(corvale::test::firmware_elf());
    const StopReason stop = core.run(2'000'000, std::nullopt, nullptr);
    ASSERT_EQ(stop.kind, StopReason::Kind::Budget) << stop.message;
    EXPECT_GT(core.ram_writes->cleared_entries(), 0u);
    EXPECT_EQ(core.ram_writes->code_pages(), 0u) << "the firmware runs from flash only";
}

}  // namespace
}  // namespace corvale::sim
