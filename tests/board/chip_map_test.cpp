// The chip's memory map as firmware meets it (tests/images/chip_probe.S): blocks the board has no
// model for report in words and never fault, gaps of the map fault as on the chip, a block whose
// clock is off ignores the firmware, bit-band aliases, the device signature, DBGMCU, the DWT
// cycle counter, and diagnostics that stay few however often the firmware repeats itself.
#include <gtest/gtest.h>
#include <unicorn/unicorn.h>

#include <memory>

#include "corvale/sim/board.h"
#include "paths.h"

namespace corvale::sim {
namespace {

constexpr std::uint32_t kRcc = 0x4002'3800, kAhb1Enr = kRcc + 0x30, kAhb2Enr = kRcc + 0x34,
                        kApb1Enr = kRcc + 0x40, kApb2Enr = kRcc + 0x44;
constexpr std::uint32_t kCfsr = 0xE000'ED28, kBfar = 0xE000'ED38;
constexpr std::uint32_t kPreciseBusError = (1u << 9) | (1u << 15);  // PRECISERR, BFARVALID

std::unique_ptr<Board> probe_board(bool strict = true) {
    BoardOptions options;
    options.strict = strict;
    options.access_log_capacity = 1 << 16;
    auto board = std::make_unique<Board>(options);
    board->load_elf(corvale::test::test_image("chip_probe"));
    const StopReason stop = board->run_until_symbol("idle", 10'000);
    EXPECT_EQ(stop.kind, StopReason::Kind::Reached) << stop.message;
    return board;
}

// Every clock of RCC's enable registers on, as RM0383 6.3.9-6.3.12 defines them.
void enable_every_clock(Board &board) {
    board.write_u32(kAhb1Enr, 0x0060'109F);
    board.write_u32(kAhb2Enr, 0x0000'0080);
    board.write_u32(kApb1Enr, 0x10E2'C80F);
    board.write_u32(kApb2Enr, 0x0017'7931);
}

std::uint32_t load(Board &board, std::uint32_t address) {
    const CallResult r = board.call("load_word", {address});
    EXPECT_EQ(r.stop.kind, StopReason::Kind::Reached) << r.stop.message;
    return r.r0;
}

void store(Board &board, std::uint32_t address, std::uint32_t value) {
    const StopReason stop = board.call("store_word", {address, value}).stop;
    EXPECT_EQ(stop.kind, StopReason::Kind::Reached) << stop.message;
}

const Diagnostic *find(const Board &board, Diagnostic::Kind kind, const std::string &words) {
    for (const Diagnostic &d : board.diagnostics())
        if (d.kind == kind && d.message.find(words) != std::string::npos) return &d;
    return nullptr;
}

struct StubCase {
    const char *words;  // the report, block, base and register
    std::uint32_t address;
};

class Stubs : public ::testing::TestWithParam<StubCase> {};

TEST_P(Stubs, ReportThePartTheBoardLacksAndNeverFault) {
    const StubCase &c = GetParam();
    auto strict = probe_board();
    enable_every_clock(*strict);
    const StopReason stop = strict->call("load_word", {c.address}).stop;
    ASSERT_EQ(stop.kind, StopReason::Kind::NotModelled) << stop.message;
    EXPECT_NE(stop.message.find(c.words), std::string::npos) << stop.message;
    EXPECT_EQ(stop.pc, strict->symbol("load_word_at"));

    auto lenient = probe_board(false);
    enable_every_clock(*lenient);
    store(*lenient, c.address, 0xFFFF'FFFF);
    EXPECT_EQ(load(*lenient, c.address), 0u) << "writes are dropped, reads give 0";
    const Diagnostic *d = find(*lenient, Diagnostic::Kind::NotModelled, c.words);
    ASSERT_NE(d, nullptr) << c.words;
    EXPECT_EQ(d->address, c.address);
    EXPECT_EQ(d->count, 2u) << "the write and the read, one warning";
    EXPECT_EQ(lenient->reg(UC_ARM_REG_IPSR) & 0x1FFu, 0u) << "no fault was taken";
}

INSTANTIATE_TEST_SUITE_P(
    ChipMap, Stubs,
    ::testing::Values(StubCase{"RTC (0x40002800) BKP3R: not modelled", 0x4000'285C},
                      StubCase{"RTC (0x40002800) TR: not modelled", 0x4000'2800},
                      StubCase{"RTC (0x40002800) CR: not modelled", 0x4000'2808},
                      StubCase{"I2S2ext (0x40003400) SR: not modelled", 0x4000'3408},
                      StubCase{"I2S2ext (0x40003400) I2SPR: not modelled", 0x4000'3420},
                      StubCase{"I2S3ext (0x40004000) I2SCFGR: not modelled", 0x4000'401C},
                      StubCase{"SDIO (0x40012c00) CMD: not modelled", 0x4001'2C0C},
                      StubCase{"SDIO (0x40012c00) DCTRL: not modelled", 0x4001'2C2C},
                      StubCase{"SDIO (0x40012c00) POWER: not modelled", 0x4001'2C00},
                      StubCase{"USB OTG FS (0x50000000) GINTSTS: not modelled", 0x5000'0014},
                      StubCase{"ITM (0xe0000000) TER: not modelled", 0xE000'0E00}),
    [](const auto &info) { return "At" + std::to_string(info.index); });

// A gap in the map: a precise BusFault with BFAR, escalated to HardFault (SHCSR leaves the
// BusFault handler off), as on the chip.
TEST(ChipMap, ReservedAddressesFaultWithBfar) {
    for (const std::uint32_t address :
         {0x4000'1000u, 0x4000'7400u, 0x4001'5400u, 0x4002'6800u, 0x5004'0000u, 0x6000'0000u,
          0xE000'3000u, 0x2240'0000u, 0x4202'0000u}) {
        SCOPED_TRACE(address);
        auto board = probe_board();
        const StopReason stop = board->call("load_word", {address}).stop;
        ASSERT_EQ(stop.kind, StopReason::Kind::Parked) << stop.message;
        EXPECT_EQ(stop.exception, "HardFault");
        EXPECT_NE(stop.message.find("bus error on a 4-byte read"), std::string::npos)
            << stop.message;
        EXPECT_EQ(board->read_u32(kCfsr) & kPreciseBusError, kPreciseBusError);
        EXPECT_EQ(board->read_u32(kBfar), address);
    }
}

struct GateCase {
    const char *name;
    std::uint32_t read_at;   // a register with a non-zero reset value
    std::uint32_t write_at;  // a register the write would change
    std::uint32_t enable_register, enable_bit;
    const char *words;
};

class ClockOff : public ::testing::TestWithParam<GateCase> {};

TEST_P(ClockOff, BlockIgnoresTheFirmwareAndReadsZero) {
    const GateCase &c = GetParam();
    auto board = probe_board();
    const std::uint32_t reset_value = board->read_u32(c.read_at);  // past the gate, as a debugger
    ASSERT_NE(reset_value, 0u);
    const std::uint32_t unwritten = board->read_u32(c.write_at);

    EXPECT_EQ(load(*board, c.read_at), 0u);
    store(*board, c.write_at, unwritten ^ 0x0000'0404u);
    EXPECT_EQ(board->read_u32(c.write_at), unwritten) << "the write was lost";
    const Diagnostic *d = find(*board, Diagnostic::Kind::GuestError, c.words);
    ASSERT_NE(d, nullptr) << c.words;
    EXPECT_EQ(d->count, 1u) << "reported once per block";

    board->write_u32(c.enable_register, 1u << c.enable_bit);
    EXPECT_EQ(load(*board, c.read_at), reset_value);
}

INSTANTIATE_TEST_SUITE_P(
    ChipMap, ClockOff,
    ::testing::Values(GateCase{"Gpioa", 0x4002'0000, 0x4002'0014, kAhb1Enr, 0,
                               "read of GPIOA MODER while its clock is off (RCC AHB1ENR GPIOAEN)"},
                      GateCase{"Gpiob", 0x4002'0400, 0x4002'0414, kAhb1Enr, 1,
                               "read of GPIOB MODER while its clock is off (RCC AHB1ENR GPIOBEN)"},
                      GateCase{"Spi1", 0x4001'3008, 0x4001'3000, kApb2Enr, 12,
                               "read of SPI1 SR while its clock is off (RCC APB2ENR SPI1EN)"},
                      GateCase{"Usart2", 0x4000'4400, 0x4000'4408, kApb1Enr, 17,
                               "read of USART2 SR while its clock is off (RCC APB1ENR USART2EN)"},
                      GateCase{"Pwr", 0x4000'7000, 0x4000'7000, kApb1Enr, 28,
                               "read of PWR CR while its clock is off (RCC APB1ENR PWREN)"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ChipMap, StubWithItsClockOffReadsZeroWithoutANotModelledReport) {
    auto board = probe_board();  // strict: a NotModelled report would stop the call
    EXPECT_EQ(load(*board, 0x4000'4000), 0u);
    EXPECT_NE(find(*board, Diagnostic::Kind::GuestError,
                   "read of I2S3ext CR1 while its clock is off (RCC APB1ENR SPI3EN)"),
              nullptr);
}

// Each word of an alias is one bit (ARMv7-M A3.7): of RAM directly, of a register through the
// register's own read and write.
TEST(ChipMap, BitBandAliasesReadAndWriteOneBit) {
    auto board = probe_board();
    constexpr std::uint32_t kWord = 0x2001'0000;
    board->write_u32(kWord, 0x8000'0001);
    const std::uint32_t alias = 0x2200'0000 + (kWord - 0x2000'0000) * 32;
    EXPECT_EQ(load(*board, alias), 1u) << "bit 0";
    EXPECT_EQ(load(*board, alias + 4), 0u) << "bit 1";
    EXPECT_EQ(load(*board, alias + 31 * 4), 1u) << "bit 31";
    store(*board, alias + 11 * 4, 0xFFFF'FFFE);  // only bit 0 of the value counts: clear
    EXPECT_EQ(board->read_u32(kWord), 0x8000'0001u);
    store(*board, alias + 11 * 4, 1);
    EXPECT_EQ(board->read_u32(kWord), 0x8000'0801u);
    store(*board, alias + 31 * 4, 0);
    EXPECT_EQ(board->read_u32(kWord), 0x0000'0801u);

    // PA5 as an output, then its ODR bit through the alias: the pin follows.
    store(*board, kAhb1Enr, 1);
    store(*board, 0x4002'0000, 0xA800'0400);  // MODER5 = output
    const std::uint32_t odr5 = 0x4200'0000 + (0x4002'0014 - 0x4000'0000) * 32 + 5 * 4;
    board->clear_access_log();
    store(*board, odr5, 1);
    EXPECT_EQ(board->pins().level(5), PinLevel::High);
    EXPECT_EQ(board->read_u32(0x4002'0014), 1u << 5);
    EXPECT_EQ(load(*board, odr5), 1u);
    store(*board, odr5, 0);
    EXPECT_EQ(board->pins().level(5), PinLevel::Low);
    EXPECT_EQ(load(*board, odr5), 0u);
    // The alias write is a read of ODR and a write of it, as the bus makes them.
    const auto &log = board->access_log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_FALSE(log[0].write);
    EXPECT_EQ(log[0].address, 0x4002'0014u);
    EXPECT_TRUE(log[1].write);
    EXPECT_EQ(log[1].address, 0x4002'0014u);
    EXPECT_EQ(log[1].value, 1u << 5);
}

TEST(ChipMap, DeviceSignatureAndDbgmcuIdentifyAnF411) {
    auto board = probe_board();
    EXPECT_EQ(load(*board, 0x1FFF'7A10), 0x0036'002Bu);
    EXPECT_EQ(load(*board, 0x1FFF'7A14), 0x4D34'5007u);
    EXPECT_EQ(load(*board, 0x1FFF'7A18), 0x2033'3935u);
    EXPECT_EQ(board->call("load_half", {0x1FFF'7A22}).r0, 512u) << "KB of flash";
    store(*board, 0x1FFF'7A10, 0);
    EXPECT_EQ(load(*board, 0x1FFF'7A10), 0x0036'002Bu) << "read-only";
    EXPECT_NE(find(*board, Diagnostic::Kind::GuestError, "read-only"), nullptr);

    EXPECT_EQ(load(*board, 0xE004'2000), 0x1000'0431u) << "REV_ID rev A, DEV_ID 0x431";
    store(*board, 0xE004'2000, 0);
    EXPECT_EQ(load(*board, 0xE004'2000), 0x1000'0431u);
    store(*board, 0xE004'2004, 0xFFFF'FFFF);
    EXPECT_EQ(load(*board, 0xE004'2004), 0xE7u) << "CR keeps its defined bits";
    store(*board, 0xE004'2008, 0xFFFF'FFFF);
    EXPECT_EQ(load(*board, 0xE004'2008), 0x00E0'1C0Fu);
    store(*board, 0xE004'200C, 0xFFFF'FFFF);
    EXPECT_EQ(load(*board, 0xE004'200C), 0x0007'0001u);
}

// CYCCNT counts the virtual cycles between two reads exactly, and stands still without
// DEMCR.TRCENA.
TEST(ChipMap, DwtCycleCounterCountsTheVirtualClock) {
    constexpr std::uint32_t kDwt = 0xE000'1000, kDemcr = 0xE000'EDFC;
    auto board = probe_board();
    store(*board, kDwt, 1);  // CYCCNTENA
    EXPECT_EQ(board->call("cycles_between", {kDwt}).r0, 0u) << "TRCENA clear: no count";

    store(*board, kDemcr, 1u << 24);
    EXPECT_EQ(load(*board, kDemcr), 1u << 24);
    board->clear_access_log();
    const std::uint32_t span = board->call("cycles_between", {kDwt}).r0;
    const auto &log = board->access_log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].pc, board->symbol("first_read"));
    EXPECT_EQ(log[1].pc, board->symbol("second_read"));
    EXPECT_EQ(span, log[1].cycle - log[0].cycle);
    EXPECT_EQ(span, log[1].value - log[0].value);
    EXPECT_GE(span, 9u) << "a load and seven NOPs";

    // Writable, and wrapping at 32 bits.
    board->clear_access_log();
    store(*board, kDwt + 4, 0xFFFF'FFFE);
    const std::uint32_t wrapped = load(*board, kDwt + 4);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(wrapped, 0xFFFF'FFFEu + static_cast<std::uint32_t>(log[1].cycle - log[0].cycle));
    EXPECT_LT(wrapped, 0x100u);

    store(*board, kDemcr, 0);
    EXPECT_EQ(board->call("cycles_between", {kDwt}).r0, 0u) << "stopped again";
}

// A firmware that writes an unmodelled register for ever: one warning that counts, however long.
TEST(ChipMap, RepeatedDiagnosticsStayFewAndCount) {
    BoardOptions options;
    options.strict = false;
    options.access_log_capacity = 0;
    Board board(options);
    board.load_elf(corvale::test::test_image("chip_probe"));
    ASSERT_EQ(board.run_until_symbol("idle", 10'000).kind, StopReason::Kind::Reached);
    board.write_u32(kApb1Enr, 1u << 15);  // SPI3EN
    board.set_reg(UC_ARM_REG_R0, 0x4000'4000);
    board.set_reg(UC_ARM_REG_PC, board.symbol("write_for_ever"));
    ASSERT_EQ(board.run_for(16'000'000).kind, StopReason::Kind::Budget);  // 1 s at 16 MHz
    ASSERT_EQ(board.diagnostics().size(), 1u);
    const std::uint64_t first = board.diagnostics()[0].count;
    EXPECT_GT(first, 100'000u);
    EXPECT_EQ(board.diagnostics()[0].message, "I2S3ext (0x40004000) CR1: not modelled");
    ASSERT_EQ(board.run_for(48'000'000).kind, StopReason::Kind::Budget);
    ASSERT_EQ(board.diagnostics().size(), 1u);
    EXPECT_GT(board.diagnostics()[0].count, 3 * first);
}

// The board's own hot-code engine reaches stubs, gates and bit-band aliases through the same
// path as Unicorn: the same findings, counts and cycles either way.
TEST(ChipMap, HotCodeMeetsTheChipMapAsUnicornDoes) {
    struct Outcome {
        std::vector<Diagnostic> diagnostics;
        std::uint32_t ram_word;
        std::uint64_t hot_blocks;
    };
    auto run = [](bool hot) {
        BoardOptions options;
        options.strict = false;
        options.run_hot_code = hot;
        options.access_log_capacity = 0;
        Board board(options);
        board.load_elf(corvale::test::test_image("chip_probe"));
        EXPECT_EQ(board.run_until_symbol("idle", 10'000).kind, StopReason::Kind::Reached);
        board.write_u32(kApb1Enr, 1u << 15);  // SPI3EN
        board.set_reg(UC_ARM_REG_R0, 0x4000'4000);
        board.set_reg(UC_ARM_REG_PC, board.symbol("write_for_ever"));
        EXPECT_EQ(board.run_for(1'000'000).kind, StopReason::Kind::Budget);
        board.set_reg(UC_ARM_REG_R0, 0x4000'3400);  // I2S2ext: its clock is off
        board.set_reg(UC_ARM_REG_PC, board.symbol("write_for_ever"));
        EXPECT_EQ(board.run_for(1'000'000).kind, StopReason::Kind::Budget);
        board.write_u32(0x2001'0000, 0xFFFF'FFFF);
        board.set_reg(UC_ARM_REG_R0, 0x2200'0000 + 0x1'0000 * 32);  // bit-band words of 0x20010000
        board.set_reg(UC_ARM_REG_R1, 0x2200'0000 + 0x1'0000 * 32 + 128);
        board.set_reg(UC_ARM_REG_PC, board.symbol("sweep_for_ever"));
        EXPECT_EQ(board.run_for(1'000'000).kind, StopReason::Kind::Budget);
        return Outcome{board.diagnostics(), board.read_u32(0x2001'0000), board.hot_blocks()};
    };
    const Outcome unicorn = run(false), hot = run(true);
    EXPECT_EQ(unicorn.hot_blocks, 0u);
    EXPECT_GT(hot.hot_blocks, 1000u);
    ASSERT_EQ(hot.diagnostics.size(), 2u);
    ASSERT_EQ(unicorn.diagnostics.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(hot.diagnostics[i].message);
        EXPECT_EQ(hot.diagnostics[i].message, unicorn.diagnostics[i].message);
        EXPECT_EQ(hot.diagnostics[i].count, unicorn.diagnostics[i].count);
        EXPECT_EQ(hot.diagnostics[i].cycle, unicorn.diagnostics[i].cycle);
    }
    EXPECT_EQ(hot.diagnostics[1].count, 1u) << "I2S2ext's clock: reported once";
    // Each alias word is written with its own address, whose bit 0 is clear: every bit clears.
    EXPECT_EQ(hot.ram_word, 0u);
    EXPECT_EQ(unicorn.ram_word, 0u);
}

// Every word of a block written, each a finding of its own: the list stops growing at its
// bound, and its last entry counts the rest.
TEST(ChipMap, DistinctDiagnosticsAreBoundedToo) {
    BoardOptions options;
    options.strict = false;
    options.access_log_capacity = 0;
    Board board(options);
    board.load_elf(corvale::test::test_image("chip_probe"));
    ASSERT_EQ(board.run_until_symbol("idle", 10'000).kind, StopReason::Kind::Reached);
    board.write_u32(kAhb2Enr, 1u << 7);  // OTGFSEN
    board.set_reg(UC_ARM_REG_R0, 0x5000'0000);
    board.set_reg(UC_ARM_REG_R1, 0x5004'0000);  // the whole 256 KB of USB OTG FS
    board.set_reg(UC_ARM_REG_PC, board.symbol("sweep_for_ever"));
    ASSERT_EQ(board.run_for(4'000'000).kind, StopReason::Kind::Budget);
    const std::size_t bound = board.diagnostics().size();
    EXPECT_GE(bound, 1000u);
    EXPECT_LE(bound, 1100u);
    const Diagnostic &rest = board.diagnostics().back();
    EXPECT_EQ(rest.kind, Diagnostic::Kind::Info);
    EXPECT_NE(rest.message.find("the rest are counted here"), std::string::npos) << rest.message;
    const std::uint64_t counted = rest.count;
    EXPECT_GT(counted, 65'536u - bound) << "more than one sweep";
    ASSERT_EQ(board.run_for(4'000'000).kind, StopReason::Kind::Budget);
    EXPECT_EQ(board.diagnostics().size(), bound);
    EXPECT_GT(board.diagnostics().back().count, counted);
    EXPECT_EQ(board.diagnostics()[0].message, "USB OTG FS (0x50000000) GOTGCTL: not modelled");
}

}  // namespace
}  // namespace corvale::sim
