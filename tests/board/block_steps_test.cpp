// A block's own list of instructions answers what walking the decode table answers: the cost
// and count before any point of the block, whether a stretch of it holds an instruction of a
// kind, and which instruction is the only load (store) left. Checked on blocks of several sizes
// starting at every halfword of the firmware's code.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "board/board_impl.h"
#include "paths.h"

namespace corvale::sim {
namespace {

TEST(BlockSteps, AgreeWithTheDecodeTableAcrossTheFirmware) {
    BoardCore core{BoardOptions{}};
    core.load(corvale::test::firmware_elf());
    Decoder &decoder = *core.decoder;
    std::uint32_t code_end = kFlashBase;
    for (const ElfImage::Segment &s : core.image->segments())
        if (s.paddr - kFlashBase < kFlashSize)
            code_end = std::max(code_end, s.paddr + static_cast<std::uint32_t>(s.bytes.size()));
    ASSERT_GT(code_end, kFlashBase + 0x400u);

    const std::vector<std::uint16_t> masks = {Insn::kStore,
                                              Insn::kStore | Insn::kFp | Insn::kSystem};
    std::size_t checked = 0;
    for (std::uint32_t start = kFlashBase; start + 2 < code_end; start += 2) {
        for (const std::uint32_t size : {4u, 24u}) {
            const Block &b = decoder.block(start, size);
            std::size_t hint = 0;
            for (std::uint32_t to = start; to <= b.end; to += 2) {
                SCOPED_TRACE(::testing::Message()
                             << std::hex << "block 0x" << start << "+" << size << " to 0x" << to);
                std::uint32_t cost = 0, count = 0, want_cost = 0, want_count = 0;
                ASSERT_TRUE(b.span_to(to, cost, count, hint));
                decoder.span(start, to, want_cost, want_count);
                ASSERT_EQ(cost, want_cost);
                ASSERT_EQ(count, want_count);
                // From the start, the second instruction and the last one.
                for (std::size_t k : {std::size_t{0}, std::size_t{1}, b.steps.size() - 1}) {
                    if (k >= b.steps.size()) continue;
                    const Block::Step &from = b.steps[k];
                    for (const std::uint16_t mask : masks) {
                        const int found = b.any(from.address, to, mask, hint);
                        ASSERT_GE(found, 0);
                        ASSERT_EQ(found == 1, decoder.any(from.address, to, mask));
                        ++checked;
                    }
                }
            }
            // The sole load (store) ahead of each step, counted afresh.
            for (std::size_t k = 0; k < b.steps.size(); ++k) {
                for (const std::uint16_t kind : {Insn::kLoad, Insn::kStore}) {
                    std::int32_t first = -1, ahead = 0;
                    for (std::size_t j = b.steps.size(); j-- > k;) {
                        if (b.steps[j].insn->has(kind)) {
                            ++ahead;
                            first = static_cast<std::int32_t>(j);
                        }
                    }
                    const bool single =
                        ahead == 1 &&
                        b.steps[static_cast<std::size_t>(first)].insn->mem == Insn::Mem::Single &&
                        b.steps[static_cast<std::size_t>(first)].insn->width != 8;
                    ASSERT_EQ(kind == Insn::kLoad ? b.steps[k].sole_load : b.steps[k].sole_store,
                              single ? first : -1)
                        << std::hex << "step at 0x" << b.steps[k].address;
                }
            }
            // Outside the block, or from the middle of an instruction: no answer, the table's.
            std::uint32_t cost = 0, count = 0;
            EXPECT_FALSE(b.span_to(b.end + 2, cost, count, hint));
            for (const Block::Step &s : b.steps) {
                if (s.insn->size == 4) {
                    EXPECT_EQ(b.any(s.address + 2, b.end, Insn::kLoad, hint), -1);
                }
            }
        }
    }
    EXPECT_GT(checked, 10'000u);
}

}  // namespace
}  // namespace corvale::sim
