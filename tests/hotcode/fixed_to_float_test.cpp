// VCVT from fixed-point to float rounds to nearest whatever FPSCR's rounding mode (ARMv7-M
// FixedToFP with round_to_nearest), on both engines, at the start of a block and inside one.
#include <gtest/gtest.h>
#include <unicorn/unicorn.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <vector>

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

// Where the VCVT stands: first in its block, further in, or in an IT block (ITE EQ or ITTE EQ
// after CMP r1, #0, r1 = 0 or 1), whose condition it passes or fails.
struct Placement {
    const char *name;
    bool first_in_block;
    unsigned it_position;  // 0: no IT block; 1: first of ITE EQ; 2: second of ITTE EQ
    bool passes;
};
const Placement kPlacements[] = {
    {"first", true, 0, true},           {"inside", false, 0, true},
    {"first of ITE", false, 1, true},   {"first of ITE, skipped", false, 1, false},
    {"second of ITTE", false, 2, true}, {"second of ITTE, skipped", false, 2, false},
};

// vmsr fpscr, r0 (EEE1 0A10) | b next; next: [movs r1, #1 | cmp r1, #0; it...; addeq r3, #1];
// vcvt; add{ne} r3, #2; park: b park
std::vector<std::uint8_t> program(const Case &c, const Placement &p) {
    ThumbAsm a(kOrigin);
    const ThumbAsm::Label next = a.label(), park = a.label();
    a.t32(0xEEE1, 0x0A10);
    a.b16(next);
    a.bind(next);
    if (p.it_position == 0 && !p.first_in_block) a.imm8(0, 1, 1);
    if (p.it_position != 0) {
        a.imm8(1, 1, 0);
        a.it(EQ, p.it_position + 1, p.it_position == 2 ? 0b01 : 0b0);
        if (p.it_position == 2) a.imm8(2, 3, 1);
    }
    a.t32(c.is_unsigned ? 0xEEFB : 0xEEFA, c.second);
    // An instruction between it and the park, so that the park is reached alike whether the
    // VCVT ran in a block of its own or not.
    a.imm8(2, 3, 2);
    a.bind(park);
    a.b16(park);
    return a.finish();
}

class FixedToFloat : public ::testing::TestWithParam<Case> {};

// In every rounding mode the result, FPSCR.IXC, the IT block's other instructions, and the
// cycles and instructions to the park are what round-to-nearest (Unicorn's own run) gives.
TEST_P(FixedToFloat, RoundsToNearestInEveryMode) {
    const Case &c = GetParam();
    const float nearest = static_cast<float>(c.value);
    std::uint32_t converted = 0;
    std::memcpy(&converted, &nearest, 4);
    if (c.s27 == 0x1234'5677) {
        EXPECT_EQ(converted, 0x4611'A2B4u);
    }
    for (const Placement &p : kPlacements) {
        for (bool hot : {false, true}) {
            Cycle cycles_nearest = 0;
            std::uint64_t instructions_nearest = 0;
            for (unsigned mode = 0; mode < 4; ++mode) {
                SCOPED_TRACE(::testing::Message()
                             << "RMode " << mode << (hot ? " hot " : " ") << p.name);
                const auto owner = idle_core_board(hot);
                Board &board = *owner;
                board.write_memory(kOrigin, program(c, p));
                board.set_reg(UC_ARM_REG_R0, mode << 22);
                board.set_reg(UC_ARM_REG_R1, p.passes ? 0 : 1);
                board.set_reg(UC_ARM_REG_R3, 0);
                board.set_reg(UC_ARM_REG_S27, c.s27);
                board.set_reg(UC_ARM_REG_PC, kOrigin);
                const StopReason stop = board.run_for(1'000);
                EXPECT_EQ(stop.kind, StopReason::Kind::Parked) << stop.message;
                const std::uint32_t expected = p.passes ? converted : c.s27;
                EXPECT_EQ(board.reg(UC_ARM_REG_S27), expected)
                    << std::hex << board.reg(UC_ARM_REG_S27);
                const bool inexact = p.passes && static_cast<double>(nearest) != c.value;
                EXPECT_EQ(board.reg(UC_ARM_REG_FPSCR) & kIxc, inexact ? kIxc : 0u);
                EXPECT_EQ(board.reg(UC_ARM_REG_FPSCR) >> 22 & 3, mode);
                const bool add_runs = p.it_position == 0 || !p.passes;
                EXPECT_EQ(board.reg(UC_ARM_REG_R3),
                          (add_runs ? 2u : 0u) + (p.it_position == 2 && p.passes ? 1u : 0u));
                if (mode == 0) {
                    cycles_nearest = board.cycles();
                    instructions_nearest = board.instructions();
                } else {
                    EXPECT_EQ(board.cycles(), cycles_nearest);
                    EXPECT_EQ(board.instructions(), instructions_nearest);
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Board, FixedToFloat, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvale::sim::test
