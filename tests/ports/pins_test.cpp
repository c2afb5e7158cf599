// The ports beyond A as firmware meets them (tests/images/ports_probe.S): inputs by pull and by
// what the board drives, the Nucleo's pull-up on PC13, LCKR's key sequence, pin names.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ports_board.h"

namespace corvale::sim {
namespace {

using test::gpio;

// PB7 as an input: IDR bit 7 by PUPDR and by what the outside drives; PC13 by the board's
// pull-up, which is stronger than the chip's pull-down.
TEST(Pins, InputsFollowPullsAndWhatTheBoardDrives) {
    struct Case {
        const char *name;
        char port;
        unsigned pin;
        std::uint32_t pupdr;  // the pin's 2-bit field
        std::optional<PinLevel> driven;
        bool idr;
    };
    const Case cases[] = {
        {"floating", 'B', 7, 0, std::nullopt, false},
        {"pull-up", 'B', 7, 1, std::nullopt, true},
        {"pull-down", 'B', 7, 2, std::nullopt, false},
        {"pull-up, driven low", 'B', 7, 1, PinLevel::Low, false},
        {"pull-down, driven high", 'B', 7, 2, PinLevel::High, true},
        {"PC13 board pull-up over pull-down", 'C', 13, 2, std::nullopt, true},
        {"PC13 floating: board pull-up", 'C', 13, 0, std::nullopt, true},
        {"PD2 pull-up", 'D', 2, 1, std::nullopt, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto board = test::ports_board();
        const std::string name = std::string("P") + c.port + std::to_string(c.pin);
        test::store(*board, gpio(c.port) + test::kPupdr, c.pupdr << (2 * c.pin));
        board->drive_pin(name, c.driven);
        const std::uint32_t idr = test::load(*board, gpio(c.port) + test::kIdr);
        EXPECT_EQ((idr >> c.pin) & 1u, c.idr ? 1u : 0u);
        EXPECT_EQ(board->pin(name), c.idr ? PinLevel::High : PinLevel::Low);
        board->drive_pin(name, std::nullopt);
        EXPECT_EQ(board->pin(name),
                  (c.pupdr == 1 || c.port == 'C') ? PinLevel::High : PinLevel::Low)
            << "released";
    }
}

TEST(Pins, NamesTheChipLacksAreRefused) {
    auto board = test::ports_board();
    for (const char *name : {"PF0", "PG3", "PA16", "PB07", "PI1", "P", "PC", "pc13", "PH2x"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW((void)board->pin(name), std::invalid_argument);
    }
    EXPECT_EQ(pin_name(*pin_by_name("PH1")), "PH1");
    EXPECT_EQ(*pin_by_name("PC13"), 45u);
}

struct LockCase {
    const char *name;
    std::vector<std::uint32_t> writes;  // to LCKR, each followed by nothing
    unsigned reads;                     // LCKR reads after them
    bool locked;
};

class Lock : public ::testing::TestWithParam<LockCase> {};

// GPIOB's LCKR over pins 0 and 1: write LCKK=1, 0, 1 with the same pins, then read. Locked, a
// MODER write keeps the locked pins' fields (and takes the rest) until reset; a wrong sequence
// leaves the port unlocked.
TEST_P(Lock, KeySequenceFreezesTheConfigurationUntilReset) {
    const LockCase &c = GetParam();
    auto board = test::ports_board();
    const std::uint32_t moder = gpio('B') + test::kModer, lckr = gpio('B') + test::kLckr;
    const std::uint32_t before = test::load(*board, moder);
    for (std::uint32_t w : c.writes) test::store(*board, lckr, w);
    std::uint32_t read = 0;
    for (unsigned i = 0; i < c.reads; ++i) read = test::load(*board, lckr);
    test::store(*board, moder, before | 0x5 | (1u << 20));  // PB0, PB1 and PB10 outputs
    const std::uint32_t after = test::load(*board, moder);
    EXPECT_EQ(after & (1u << 20), 1u << 20) << "PB10 is never locked";
    if (c.locked) {
        EXPECT_EQ(read, 0x0001'0003u) << "LCKK reads 1";
        EXPECT_EQ(after & 0xF, before & 0xF) << "PB0, PB1 kept";
        board->reset();
        ASSERT_EQ(board->run_until_symbol("idle", 10'000).kind, StopReason::Kind::Reached);
        test::store(*board, moder, before | 0x5);
        EXPECT_EQ(test::load(*board, moder) & 0xF, 0x5u) << "unlocked by reset";
    } else {
        EXPECT_EQ(read & (1u << 16), 0u);
        EXPECT_EQ(after & 0xF, 0x5u) << "the write took";
    }
}

constexpr std::uint32_t k1 = 0x0001'0003, k0 = 0x0000'0003;
INSTANTIATE_TEST_SUITE_P(Gpiob, Lock,
                         ::testing::Values(LockCase{"TheKeyThenTwoReads", {k1, k0, k1}, 2, true},
                                           LockCase{"TheKeyThenOneRead", {k1, k0, k1}, 1, true},
                                           LockCase{"NoRead", {k1, k0, k1}, 0, false},
                                           LockCase{"WrongOrder", {k1, k1, k0}, 2, false},
                                           LockCase{"PinsChanged", {k1, k0, 0x0001'0001}, 2, false},
                                           LockCase{"StartsWithZero", {k0, k1, k0}, 2, false}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvale::sim
