// VCVT from fixed-point to float rounds to nearest whatever FPSCR's rounding mode (ARMv7-M
// FixedToFP with round_to_nearest), on both engines, at the start of a block and inside one.
#include <gtest/gtest.h>
#include <unicorn/unicorn.h>

#include <cmath>
#include <cstring>
#include <ostream>

#include "outcome.h"
#include "thumb_asm.h"

namespace corvale::sim::test {
namespace {

constexpr std::uint32_t kOrigin = 0x0801'0000;
constexpr std::uint32_t kIxc = 1u << 4;  // FPSCR: inexact

struct Case {
    const char *name;
    std::uint16_t second;  // the VCVT's second halfword (first: EEFB unsigned, EEFA signed)
    bool is_unsigned;
    std::uint32_t s27;
    double value;  // what s27 stands for
};

// vcvt.f32.u32 s27, s27, #15 (DAE8); vcvt.f32.s32 s27, s27, #15 (DAE8); vcvt.f32.s16 s27, s27, #3
// (DA66).
const Case kCases[] = {
    {"U32Frac15", 0xDAE8, true, 0x1234'5677, 0x1234'5677 / 32768.0},
    {"S32Frac15", 0xDAE8, false, 0x8765'4321, static_cast<std::int32_t>(0x8765'4321) / 32768.0},
    {"S16Frac3", 0xDA66, false, 0xABCD'8001, static_cast<std::int16_t>(0x8001) / 8.0},
};

void PrintTo(const Case &c, std::ostream *out) {
    *out << c.name;
}

class FixedToFloat : public ::testing::TestWithParam<Case> {};

TEST_P(FixedToFloat, RoundsToNearestInEveryMode) {
    const Case &c = GetParam();
    const float nearest = static_cast<float>(c.value);
    std::uint32_t expected = 0;
    std::memcpy(&expected, &nearest, 4);
    if (c.s27 == 0x1234'5677) {
        EXPECT_EQ(expected, 0x4611'A2B4u);
    }
    for (unsigned mode = 0; mode < 4; ++mode) {
        for (bool hot : {false, true}) {
            for (bool first_in_block : {true, false}) {
                SCOPED_TRACE(::testing::Message() << "RMode " << mode << (hot ? " hot" : "")
                                                  << (first_in_block ? " first" : " inside"));
                // vmsr fpscr, r0 (EEE1 0A10) | b next; next: [movs r1, #1]; vcvt; park: b park
                ThumbAsm a(kOrigin);
                const ThumbAsm::Label next = a.label(), park = a.label();
                a.t32(0xEEE1, 0x0A10);
                a.b16(next);
                a.bind(next);
                if (!first_in_block) a.imm8(0, 1, 1);
                a.t32(c.is_unsigned ? 0xEEFB : 0xEEFA, c.second);
                a.bind(park);
                a.b16(park);
                const auto owner = idle_core_board(hot);
                Board &board = *owner;
                board.write_memory(kOrigin, a.finish());
                board.set_reg(UC_ARM_REG_R0, mode << 22);
                board.set_reg(UC_ARM_REG_S27, c.s27);
                board.set_reg(UC_ARM_REG_PC, kOrigin);
                const StopReason stop = board.run_for(1'000);
                EXPECT_EQ(stop.kind, StopReason::Kind::Parked) << stop.message;
                EXPECT_EQ(board.reg(UC_ARM_REG_S27), expected)
                    << std::hex << board.reg(UC_ARM_REG_S27);
                EXPECT_EQ(board.reg(UC_ARM_REG_FPSCR) & kIxc,
                          static_cast<double>(nearest) != c.value ? kIxc : 0u);
                EXPECT_EQ(board.reg(UC_ARM_REG_FPSCR) >> 22 & 3, mode);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Board, FixedToFloat, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvale::sim::test
