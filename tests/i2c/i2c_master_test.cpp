// I2C1-I2C3 as bus masters on the virtual board, driven by tests/images/i2c_probe.cpp: reset
// values, the clock gate, the master sequences against the panel and the sensor in their I2C
// forms, NACK from an empty address, the byte timing from CCR, and the event interrupt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "devices/i2c_bus.h"
#include "devices/mpu9250.h"
#include "devices/ssd1306.h"
#include "firmware_run.h"
#include "paths.h"
#include "sigrok.h"
#include "view/vcd.h"

namespace corvale::test {
namespace {

// RM0383: the I2C blocks, their registers and the bits the tests look at.
constexpr std::uint32_t kI2c1 = 0x4000'5400, kI2cStride = 0x400;
constexpr std::uint32_t kCr1 = 0x00, kSr1 = 0x14, kSr2 = 0x18;
// The masks belong to different registers: START and STOP are CR1 bits, AF is an SR1 bit and BUSY
// an SR2 bit, so each one only means something together with the matching offset above.
constexpr std::uint32_t kStart = 1u << 8, kStop = 1u << 9, kAf = 1u << 10, kBusy = 1u << 1;
constexpr std::uint32_t kI2cClocks = 7u << 21;  // APB1ENR I2C1EN-I2C3EN
constexpr std::uint32_t kHz = 16'000'000;       // HSI, APB1 undivided after reset

// Both flags default to false, so i2c_board() with no argument gives a board with neither device
// on I2C, which is all the register tests need.
struct Wiring {
    bool panel = false, sensor = false;
};

// Only boots the image to main; I2C is not set up here. The register tests open the clock gate
// themselves through kRccApb1enr, and the transfer tests run probe_i2c_init before any traffic.
std::unique_ptr<sim::Board> i2c_board(Wiring wiring = {}) {
    sim::BoardOptions options;
    options.panel_on_i2c = wiring.panel;
    options.sensor_on_i2c = wiring.sensor;
    return board_at(test_image("i2c_probe"), "main", options);
}

// Fills the buffer that the probe's write functions send from, always from its first byte. Call it
// before the write it is meant for: a later call overwrites the earlier bytes, and the length
// passed to the probe decides how many go out.
void put_bytes(sim::Board &board, const std::vector<std::uint8_t> &bytes) {
    board.write_memory(board.symbol("probe_buffer"), bytes);
}

// Runs a probe function and hands back r0. For probe_load that is the register's content; for the
// I2C read and write probes it is a status, 0 when the transfer went through and 1 when the
// address got no ACK.
std::uint32_t call_value(sim::Board &board, const std::string &function,
                         std::initializer_list<std::uint32_t> args) {
    return call_ok(board, function, args).r0;
}

struct ResetValue {
    std::uint32_t offset, value;
};

TEST(I2cRegisters, EveryBlockResetsToTheManualsValues) {
    auto board = i2c_board();
    call_ok(*board, "probe_store", {reg::kRccApb1enr, kI2cClocks});
    // TRISE at offset 0x20 is the one register here that does not reset to 0. The table is checked
    // for all three blocks: block 2 with offset 0x20, for example, gives 0x40005400 + 0x800 + 0x20
    // = 0x40005C20.
    const ResetValue table[] = {{0x00, 0}, {0x04, 0}, {0x08, 0}, {0x0C, 0}, {0x10, 0},
                                {0x14, 0}, {0x18, 0}, {0x1C, 0}, {0x20, 2}, {0x24, 0}};
    for (std::uint32_t block = 0; block < 3; ++block) {
        for (const ResetValue &r : table) {
            const std::uint32_t address = kI2c1 + block * kI2cStride + r.offset;
            EXPECT_EQ(call_value(*board, "probe_load", {address}), r.value)
                << fmt::format("0x{:08x}", address);
        }
    }
}

TEST(I2cRegisters, ClockOffIgnoresWritesAndClockOnKeepsThem) {
    auto board = i2c_board();
    const std::uint32_t ccr = kI2c1 + 0x1C;
    // The same value goes to CCR before and after the clock is enabled, so the gate is the only
    // difference. It has to be non-zero, or an ignored write would look like a stored one.
    call_ok(*board, "probe_store", {ccr, 80});
    EXPECT_EQ(call_value(*board, "probe_load", {ccr}), 0u);
    const auto &d = board->diagnostics();
    EXPECT_TRUE(std::any_of(d.begin(), d.end(), [](const sim::Diagnostic &x) {
        return x.message.find("I2C1EN") != std::string::npos;
    }));
    call_ok(*board, "probe_store", {reg::kRccApb1enr, kI2cClocks});
    call_ok(*board, "probe_store", {ccr, 80});
    EXPECT_EQ(call_value(*board, "probe_load", {ccr}), 80u);
}

TEST(I2cRegisters, AnOwnAddressIsStoredAndSlaveModeSaidToBeAbsent) {
    auto board = i2c_board();
    call_ok(*board, "probe_store", {reg::kRccApb1enr, kI2cClocks});
    const std::uint32_t oar1 = kI2c1 + 0x08;
    // The 7-bit address lies in bits 7:1 and bit 14 is the one the manual wants kept at 1, so
    // address 0x33 gives 0x4066. The read-back must return both parts.
    call_ok(*board, "probe_store", {oar1, 0x4000u | (0x33u << 1)});
    EXPECT_EQ(call_value(*board, "probe_load", {oar1}), 0x4000u | (0x33u << 1));
    const auto &d = board->diagnostics();
    EXPECT_TRUE(std::any_of(d.begin(), d.end(), [](const sim::Diagnostic &x) {
        // The kind matters as much as the text: setting an own address is reported as information,
        // not as an error of the guest.
        return x.kind == sim::Diagnostic::Kind::Info &&
               x.message.find("slave mode is not modelled") != std::string::npos;
    }));
}

// Standard mode at 100 kHz: CCR = 16 MHz / (2 * 100 kHz); TRISE = FREQ + 1.
void init_100khz(sim::Board &board) {
    call_ok(board, "probe_i2c_init", {80, 17});
}

TEST(I2cPanel, CommandsAndAPageOfDataShowOnThePanel) {
    auto board = i2c_board({.panel = true});
    init_100khz(*board);
    // Charge pump on, horizontal addressing, display on; then one command with Co = 1.
    put_bytes(*board, {0x00, 0x8D, 0x14, 0x20, 0x00, 0xAF});
    // The control byte 0x00 has Co and D/C clear, so the five bytes after it are all taken as
    // commands.
    EXPECT_EQ(call_value(*board, "probe_i2c_write", {0x3C, 6}), 0u);
    std::vector<std::uint8_t> page = {0x40};
    // Every column gets bit 0, and only odd columns get bit 7. Row 0 must therefore be lit all
    // along and row 7 in every second column, which would show swapped bits or shifted columns.
    // The 128 data bytes fill page 0 exactly, so horizontal addressing moves on to page 1.
    for (unsigned x = 0; x < 128; ++x) page.push_back(x % 2 ? 0xFF : 0x01);
    put_bytes(*board, page);
    EXPECT_EQ(call_value(*board, "probe_i2c_write", {0x3C, 129}), 0u);

    // Co = 1: one command (inverse on), then one data byte, each after its own control byte;
    // the data byte lands where the page left the pointer, page 1 column 0.
    put_bytes(*board, {0x80, 0xA7, 0xC0, 0x0F});
    EXPECT_EQ(call_value(*board, "probe_i2c_write", {0x3C, 4}), 0u);

    const sim::Ssd1306 &panel = board->panel();
    EXPECT_TRUE(panel.display_on());
    EXPECT_TRUE(panel.charge_pump());
    EXPECT_TRUE(panel.inverse());
    // 0x0F sets bits 0 to 3 of page 1, column 0, which are rows 8 to 11; row 12 is the first one
    // left dark. Inverse is on by now, yet the expectations are those of the plain bytes, since
    // ram_pixel reads the panel's memory and not its lit output.
    EXPECT_TRUE(panel.ram_pixel(0, 8) && panel.ram_pixel(0, 11));
    EXPECT_FALSE(panel.ram_pixel(0, 12));
    for (unsigned x = 0; x < 128; ++x) {
        EXPECT_TRUE(panel.ram_pixel(x, 0)) << x;
        EXPECT_EQ(panel.ram_pixel(x, 7), x % 2 == 1) << x;
        EXPECT_EQ(panel.ram_pixel(x, 8), x == 0) << x;  // only the Co = 1 data byte
    }
    const auto &t = board->i2c_bus().transactions();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[1].device, "SSD1306");
    EXPECT_EQ(t[1].address, 0x3C);
    EXPECT_FALSE(t[1].read);
    EXPECT_TRUE(t[1].ack);
    EXPECT_EQ(t[1].bytes, page);
    EXPECT_TRUE(std::all_of(t[1].acks.begin(), t[1].acks.end(), [](bool a) { return a; }));
    // The panel is wired to I2C on this board, so nothing may have reached it by way of SPI.
    EXPECT_TRUE(board->spi_bus().transactions().empty());
}

TEST(I2cNack, AnEmptyAddressSetsAfAndTheFirmwaresStopFreesTheBus) {
    auto board = i2c_board({.panel = true});
    init_100khz(*board);
    // Drops the accesses made during initialisation, so that the searches below see only those of
    // the failing write.
    board->clear_access_log();
    put_bytes(*board, {0x00, 0xAF});
    EXPECT_EQ(call_value(*board, "probe_i2c_write", {0x50, 2}), 1u);
    const auto log = board->access_log();
    const auto af = std::find_if(log.begin(), log.end(), [](const sim::Access &a) {
        return !a.write && a.address == kI2c1 + kSr1 && (a.value & kAf);
    });
    ASSERT_NE(af, log.end());
    // The search starts at the SR1 read that showed AF, not at the start of the log, so the test
    // passes only if the firmware writes STOP after it has seen the NACK.
    const auto stop = std::find_if(af, log.end(), [](const sim::Access &a) {
        return a.write && a.address == kI2c1 + kCr1 && (a.value & kStop);
    });
    ASSERT_NE(stop, log.end());
    EXPECT_EQ(call_value(*board, "probe_load", {kI2c1 + kSr2}) & kBusy, 0u);
    EXPECT_EQ(call_value(*board, "probe_load", {kI2c1 + kSr1}) & kAf, 0u);  // cleared by writing 0
    const auto &t = board->i2c_bus().transactions();
    ASSERT_EQ(t.size(), 1u);
    // An address nobody answers still leaves a record, with device "none" and no data bytes: the
    // firmware must not go on to send the two bytes it was given.
    EXPECT_EQ(t[0].device, "none");
    EXPECT_EQ(t[0].address, 0x50);
    EXPECT_FALSE(t[0].ack);
    EXPECT_TRUE(t[0].bytes.empty());
    EXPECT_FALSE(board->panel().display_on());
}

// The devices hang on PB8/PB9: with SCL back to a plain input, nothing answers the panel's
// address, and the board says why.
TEST(I2cNack, LinesNotRoutedToPb8Pb9ReachNoDevice) {
    auto board = i2c_board({.panel = true});
    init_100khz(*board);
    constexpr std::uint32_t kGpiobModer = 0x4002'0400;
    const std::uint32_t moder = call_value(*board, "probe_load", {kGpiobModer});
    // MODER has two bits per pin, so PB8 sits in bits 17:16 and 00 makes it an input. The mask
    // keeps the other pins, PB9 among them, as probe_i2c_init left them.
    call_ok(*board, "probe_store", {kGpiobModer, moder & ~(3u << 16)});
    put_bytes(*board, {0x00, 0xAF});
    EXPECT_EQ(call_value(*board, "probe_i2c_write", {0x3C, 2}), 1u);
    EXPECT_FALSE(board->panel().display_on());
    // Unlike an unanswered address on routed lines, which is recorded with device "none", a
    // transfer on unrouted lines leaves no transaction at all.
    EXPECT_TRUE(board->i2c_bus().transactions().empty());
    const auto &d = board->diagnostics();
    EXPECT_TRUE(std::any_of(d.begin(), d.end(), [](const sim::Diagnostic &x) {
        return x.kind == sim::Diagnostic::Kind::GuestError &&
               x.message.find("PB8/PB9 not both in AF4") != std::string::npos;
    }));
}

// One read of consecutive registers starting at reg. The length must be at least 1, because the
// test marks the last acknowledge through acks.back().
struct SensorRead {
    std::uint8_t reg;
    unsigned length;
};
class I2cSensorRead : public testing::TestWithParam<SensorRead> {};

// The one-, two- and N-byte receiver sequences each read what the sensor model holds.
TEST_P(I2cSensorRead, ReadsTheRegistersTheSensorModelHolds) {
    const SensorRead c = GetParam();
    auto board = i2c_board({.sensor = true});
    board->sensor().set_constant({0.5, -0.25, 0.75});
    init_100khz(*board);
    ASSERT_EQ(call_value(*board, "probe_i2c_read", {0x68, c.reg, c.length}), 0u);
    const auto got = board->read_memory(board->symbol("probe_buffer"), c.length);
    std::vector<std::uint8_t> want;
    for (unsigned i = 0; i < c.length; ++i)
        want.push_back(board->sensor().register_value(static_cast<std::uint8_t>(c.reg + i)));
    EXPECT_EQ(got, want);
    // Only a read of six bytes from the first accelerometer register holds all three axes, so the
    // decoded values are checked for that case alone.
    if (c.reg == sim::mpu9250_reg::kAccelXoutH && c.length == 6) {
        // Each axis comes high byte first at 16384 counts per g: 0.5 g is 8192 = 0x2000, so got[0]
        // is 0x20 and got[1] is 0x00. The cast to int16_t restores the sign, as -0.25 g arrives as
        // 0xF000 and must read -4096.
        const std::int16_t x = static_cast<std::int16_t>((got[0] << 8) | got[1]);
        const std::int16_t y = static_cast<std::int16_t>((got[2] << 8) | got[3]);
        const std::int16_t z = static_cast<std::int16_t>((got[4] << 8) | got[5]);
        EXPECT_EQ(x, 8192);
        EXPECT_EQ(y, -4096);
        EXPECT_EQ(z, 12288);
    }
    const auto &t = board->i2c_bus().transactions();
    ASSERT_EQ(t.size(), 2u);  // the register write, then the read after the repeated START
    EXPECT_FALSE(t[0].read);
    EXPECT_EQ(t[0].bytes, std::vector<std::uint8_t>{c.reg});
    EXPECT_TRUE(t[1].read);
    EXPECT_EQ(t[1].device, "MPU9250");
    EXPECT_EQ(t[1].bytes, got);
    // The master acknowledges every byte but the last.
    std::vector<bool> acks(c.length, true);
    // With a length of 1 this leaves a single false: the only byte is also the last and must be
    // NACKed.
    acks.back() = false;
    EXPECT_EQ(t[1].acks, acks);
    // The write ends in the very cycle in which the read begins, which holds for a repeated START
    // but not for a STOP followed by a new START.
    EXPECT_EQ(t[0].end, t[1].start);
}

INSTANTIATE_TEST_SUITE_P(Lengths, I2cSensorRead,
                         testing::Values(SensorRead{sim::mpu9250_reg::kWhoAmI, 1},
                                         SensorRead{sim::mpu9250_reg::kAccelXoutH, 2},
                                         SensorRead{sim::mpu9250_reg::kAccelXoutH, 6}));

struct Timing {
    const char *name;
    std::uint32_t ccr, trise;
    sim::Cycle period;  // HCLK cycles of one SCL period at 16 MHz
};
class I2cTiming : public testing::TestWithParam<Timing> {};

// Takes the time of each byte from the bus hook and the time of each register access from the
// access log, then compares the two, so the bus model and what the firmware sees of it must agree
// to the cycle.
TEST_P(I2cTiming, AByteTakesNineSclPeriodsFromCcr) {
    const Timing c = GetParam();
    auto board = i2c_board({.panel = true});
    call_ok(*board, "probe_i2c_init", {c.ccr, c.trise});
    board->clear_access_log();
    std::vector<std::pair<sim::Cycle, sim::Cycle>> bytes;
    // Set after initialisation and before the write, so it records every byte of this transfer. It
    // holds the local vector by reference, so no bus traffic may run once that vector is gone.
    board->i2c_bus().on_byte = [&](std::uint8_t, bool, sim::Cycle start, sim::Cycle end) {
        bytes.emplace_back(start, end);
    };
    put_bytes(*board, {0x00, 0xAF, 0xA6});
    ASSERT_EQ(call_value(*board, "probe_i2c_write", {0x3C, 3}), 0u);
    // The address byte is reported through the hook too: one address plus three data bytes.
    ASSERT_EQ(bytes.size(), 4u);
    for (const auto &[start, end] : bytes) EXPECT_EQ(end - start, 9 * c.period);
    // The data bytes follow each other with no gap: each was in DR before the last one ended.
    EXPECT_EQ(bytes[2].first, bytes[1].second);
    EXPECT_EQ(bytes[3].first, bytes[2].second);
    // The START condition takes one period from the CR1 write: SB shows from then on; the
    // address byte goes at the DR write.
    const auto log = board->access_log();
    const auto is = [](std::uint32_t offset, bool write) {
        return
            [=](const sim::Access &a) { return a.write == write && a.address == kI2c1 + offset; };
    };
    // The log was cleared after initialisation, so the first CR1 write in it must be the one that
    // requests START; the assertion below stops the test if it is not.
    const auto start = std::find_if(log.begin(), log.end(), is(kCr1, true));
    ASSERT_NE(start, log.end());
    ASSERT_TRUE(start->value & kStart);
    const auto sb = std::find_if(start, log.end(), [](const sim::Access &a) {
        return !a.write && a.address == kI2c1 + kSr1 && (a.value & 1u);
    });
    ASSERT_NE(sb, log.end());
    // The entry just before the first read with SB set must be the polling that still saw SB
    // clear. Without this check the timing below could be computed from some unrelated access.
    const auto before = sb - 1;
    ASSERT_TRUE(is(kSr1, false)(*before));
    // One log entry stands for a run of equal polls, so the last of them lies (repeat - 1) periods
    // after the first: 5 polls from cycle 1000, 10 cycles apart, end at 1040. That last poll must
    // come before the START condition is complete, and the first one showing SB not before it.
    EXPECT_LT(before->cycle + (before->repeat - 1) * before->period, start->cycle + c.period);
    EXPECT_GE(sb->cycle, start->cycle + c.period);
    const auto dr = std::find_if(sb, log.end(), is(0x10, true));
    ASSERT_NE(dr, log.end());
    // 0x10 is DR. The first byte on the bus, the address, begins in the cycle of that write, while
    // the transaction as a whole counts from the earlier CR1 write.
    EXPECT_EQ(dr->cycle, bytes[0].first);
    const auto &t = board->i2c_bus().transactions();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].start, start->cycle);
}

// The SCL period is 2 x CCR in standard mode, 3 x CCR in fast mode with DUTY = 0 and 25 x CCR with
// DUTY = 1: 2 x 80 = 160, 3 x 13 = 39 and 25 x 2 = 50 cycles. Bit 15 of CCR selects fast mode and
// bit 14 DUTY. A changed CCR needs its period changed with it.
INSTANTIATE_TEST_SUITE_P(Modes, I2cTiming,
                         testing::Values(Timing{"standard_100kHz", 80, 17, 160},  // 9 bits = 90 us
                                         Timing{"fast_duty0", (1u << 15) | 13, 5, 39},
                                         Timing{"fast_duty1", (1u << 15) | (1u << 14) | 2, 5, 50}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(I2cTiming, StandardModeByteIsNinetyMicroseconds) {
    auto board = i2c_board({.panel = true});
    init_100khz(*board);
    sim::Cycle length = 0;
    // Each byte overwrites the length, so what remains after the write is the data byte's time,
    // not the address byte's.
    board->i2c_bus().on_byte = [&](std::uint8_t, bool, sim::Cycle s, sim::Cycle e) {
        length = e - s;
    };
    put_bytes(*board, {0x00});
    ASSERT_EQ(call_value(*board, "probe_i2c_write", {0x3C, 1}), 0u);
    // 9 x 160 = 1440 cycles, and 1440 / 16 MHz is exactly 90 us. The division drops fractions, so
    // up to 1455 cycles would still pass; the exact count is held by the parameterised test above.
    EXPECT_EQ(length * 1'000'000 / kHz, 90u);
}

TEST(I2cInterrupts, TheEventInterruptDrivesAWriteWhileTheCoreSleeps) {
    auto board = i2c_board({.panel = true});
    init_100khz(*board);
    std::vector<std::uint8_t> bytes = {0x00, 0x8D, 0x14, 0xAF};
    put_bytes(*board, bytes);
    // SB, ADDR, one TxE per byte, then BTF.
    EXPECT_EQ(call_value(*board, "probe_i2c_write_irq", {0x3C, 4}), 4u + 3u);
    const auto &t = board->i2c_bus().transactions();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].bytes, bytes);
    EXPECT_TRUE(board->panel().display_on());
    // Both bits must read back as 0 at the end: the hardware clears them once the condition has
    // been sent, so a set bit would mean one still pending.
    EXPECT_EQ(call_value(*board, "probe_load", {kI2c1 + kCr1}) & (kStart | kStop), 0u);
}

// The sensor read drawn in the VCD, with its repeated START and the master's final NACK, decoded
// by sigrok-cli: the same addresses and bytes each way as the bus's record.
TEST(I2cVcd, SigrokDecodesASensorReadAsTheBusRecordsIt) {
    auto board = i2c_board({.sensor = true});
    board->sensor().set_constant({0.5, -0.25, 0.75});
    init_100khz(*board);
    // The process id keeps test processes that run at the same time from writing to the same file.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("corvale-i2c-read-" + std::to_string(getpid()) + ".vcd"))
                                 .string();
    {
        // The stream and the writer live in a block of their own, so the file is closed and
        // complete on disk before sigrok-cli opens it.
        std::ofstream out(path);
        sim::VcdWriter vcd(out, kHz);
        vcd.add_i2c_channels(sim::pin_id('B', 8), sim::pin_id('B', 9));
        sim::I2cBus &bus = board->i2c_bus();
        // Both hooks hold the writer by reference and stay installed after the block, so no
        // further I2C traffic may run on this board once the block has ended.
        bus.on_byte = [&](std::uint8_t byte, bool ack, sim::Cycle start, sim::Cycle end) {
            vcd.i2c_byte(byte, ack, start, end);
        };
        bus.on_condition = [&](bool is_start, sim::Cycle begin, sim::Cycle end) {
            vcd.i2c_condition(is_start, begin, end);
        };
        ASSERT_EQ(call_value(*board, "probe_i2c_read", {0x68, sim::mpu9250_reg::kAccelXoutH, 6}),
                  0u);
        // Called after the read, when the board's cycle count lies past the last edge, so the
        // whole transfer is inside the trace.
        vcd.finish(board->cycles());
    }
    const auto &t = board->i2c_bus().transactions();
    ASSERT_EQ(t.size(), 2u);
    const std::string decoder = "i2c:scl=PB8_SCL:sda=PB9_SDA";
    // The decoder reports the 7-bit address without the R/W bit, so the write and the read phase
    // both give 0x68.
    EXPECT_EQ(sigrok_decode(path, decoder, "i2c=address-write"), std::vector<std::uint8_t>{0x68});
    EXPECT_EQ(sigrok_decode(path, decoder, "i2c=address-read"), std::vector<std::uint8_t>{0x68});
    EXPECT_EQ(sigrok_decode(path, decoder, "i2c=data-write"), t[0].bytes);
    EXPECT_EQ(sigrok_decode(path, decoder, "i2c=data-read"), t[1].bytes);
    std::filesystem::remove(path);
}

TEST(I2cInterrupts, AfFromAnEmptyAddressRaisesTheErrorInterrupt) {
    auto board = i2c_board({.panel = true});
    init_100khz(*board);
    const std::uint32_t sr1 = call_value(*board, "probe_i2c_nack_irq", {0x21});
    // The mask picks out AF, SB and ADDR, so equality with AF demands that the other two are
    // clear; other SR1 bits are not looked at.
    EXPECT_EQ(sr1 & (kAf | 0x3u), kAf) << "AF, neither SB nor ADDR";
    // The bus must be free again when the probe returns, so the interrupt path has to release it
    // after the NACK just as the polled path does.
    EXPECT_EQ(call_value(*board, "probe_load", {kI2c1 + kSr2}) & kBusy, 0u);
    const auto &t = board->i2c_bus().transactions();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_FALSE(t[0].ack);
}

}  // namespace
}  // namespace corvale::test
