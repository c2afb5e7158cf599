// Byte transfers and chip selects on the SPI bus, seen on the wire (chip-select brackets, frames,
// pin changes) and on the register bus (the access log).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bus_fixture.h"

namespace corvale::test {
namespace {

using sim::PinLevel;
constexpr std::uint32_t kRxne = 1u << 0, kTxe = 1u << 1, kOvr = 1u << 6, kBsy = 1u << 7;

struct Frame {
    std::uint16_t mosi, miso;
    sim::Cycle start, end;
};
struct PinChange {
    unsigned pin;
    PinLevel level;
    sim::Cycle cycle;
};

class SpiTransferTest : public BusTest {
  protected:
    void SetUp() override {
        BusTest::SetUp();
        board().spi_bus().on_frame_bits = [this](std::uint16_t mosi, std::uint16_t miso,
                                                 const sim::SpiFrameFormat &, sim::Cycle start,
                                                 sim::Cycle end) {
            frames_.push_back({mosi, miso, start, end});
        };
        board().on_pin([this](unsigned pin, PinLevel level, sim::Cycle cycle) {
            changes_.push_back({pin, level, cycle});
        });
    }
    std::vector<Frame> frames_;
    std::vector<PinChange> changes_;
};

// Select, write the register byte, read six, deselect: seven bytes under one low PA0, the six
// answers to the 0xFF bytes stored in order and the answer to the written byte dropped.
TEST_F(SpiTransferTest, WriteThenReadIsOneBracketOfSevenBytes) {
    const sim::Mpu9250::RawSample raw = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
    board().sensor().set_raw_sample(raw);
    board().write_memory(zz(),
                         {0xBB, 0, 0, 0, 0, 0, 0, 0, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A});

    call_ok(board(), "Slave_Select", {0});
    call_ok(board(), "SPI_Write", {zz(), 1});
    call_ok(board(), "SPI_Receive", {zz() + 8, 6});
    call_ok(board(), "Slave_Deselect", {0});

    ASSERT_EQ(transactions().size(), 1u);
    const auto &t = transactions()[0];
    EXPECT_EQ(t.device, "MPU9250");
    EXPECT_EQ(t.mosi, (std::vector<std::uint8_t>{0xBB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    ASSERT_EQ(t.miso.size(), 7u);
    EXPECT_TRUE(std::equal(raw.begin(), raw.end(), t.miso.begin() + 1));

    const auto stored = board().read_memory(zz() + 8, 7);
    EXPECT_TRUE(std::equal(raw.begin(), raw.end(), stored.begin()));
    EXPECT_EQ(stored[6], 0x5A) << "exactly six bytes stored";

    ASSERT_EQ(changes_.size(), 2u) << "PA0 down and up, no other pin";
    EXPECT_EQ(changes_[0].pin, 0u);
    EXPECT_EQ(changes_[0].level, PinLevel::Low);
    EXPECT_EQ(changes_[1].pin, 0u);
    EXPECT_EQ(changes_[1].level, PinLevel::High);
    ASSERT_EQ(frames_.size(), 7u);
    for (const Frame &f : frames_) {
        EXPECT_GT(f.start, changes_[0].cycle);
        EXPECT_LE(f.end, changes_[1].cycle);
    }
}

// The unit overruns while a long write ignores what it receives; the write still returns only
// after its last frame, with nothing left in the receive register and no overrun flag. (The
// display's data write: D/C high, select, SPI_Write, deselect.)
TEST_F(SpiTransferTest, LongWriteReturnsIdleWithReceiveSideEmpty) {
    std::vector<std::uint8_t> bytes(128);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
    const std::uint32_t source = board().symbol("SSD1306_Buffer");
    board().write_memory(source, bytes);
    call_ok(board(), "OLED_DC_Pin_init");  // PA10 an output, so D/C high shows on the pin
    board().clear_access_log();

    call_ok(board(), "SSD1306_Write_Multi_Data", {source, 128});

    const std::vector<sim::Access> log = board().access_log();
    // The accesses of SPI_Write lie between the select and the deselect.
    const auto is_bsrr = [](const sim::Access &a) { return a.address == reg::kGpioaBsrr; };
    const auto select = std::find_if(log.begin(), log.end(), [](const sim::Access &a) {
        return a.address == reg::kGpioaBsrr && a.value == 0x2'0000;
    });
    ASSERT_NE(select, log.end());
    const std::vector<sim::Access> write(select + 1, log.end() - 1);
    ASSERT_TRUE(is_bsrr(log.back()));
    EXPECT_EQ(log.back().value, 0x2u) << "deselect last";
    ASSERT_GE(write.size(), 2u);

    std::vector<std::uint8_t> written;
    bool overran = false;
    for (std::size_t i = 0; i + 2 < write.size(); ++i) {
        const sim::Access &a = write[i];
        if (a.address == reg::kSpi1Dr) {
            ASSERT_TRUE(a.write) << "DR read before the end, access #" << i;
            written.push_back(static_cast<std::uint8_t>(a.value));
        }
        if (a.address == reg::kSpi1Sr && (a.value & kOvr)) overran = true;
    }
    EXPECT_EQ(written, bytes);
    EXPECT_TRUE(overran) << "no overrun arose: the clean-up below would prove nothing";
    const sim::Access &dr_read = write[write.size() - 2];
    const sim::Access &sr_read = write.back();
    EXPECT_TRUE(dr_read.address == reg::kSpi1Dr && !dr_read.write);
    EXPECT_TRUE(sr_read.address == reg::kSpi1Sr && !sr_read.write);
    ASSERT_EQ(frames_.size(), 128u);
    EXPECT_GE(dr_read.cycle, frames_.back().end) << "returned before the last byte was out";

    const std::uint32_t sr = board().read_u32(reg::kSpi1Sr);
    EXPECT_EQ(sr & (kRxne | kOvr | kBsy), 0u) << std::hex << sr;
    EXPECT_EQ(sr & kTxe, kTxe);

    ASSERT_EQ(transactions().size(), 1u);
    EXPECT_EQ(transactions()[0].mosi, bytes);
    EXPECT_EQ(transactions()[0].dc, std::vector<bool>(128, true));
    EXPECT_LE(frames_.back().end, transactions()[0].end);
}

TEST_F(SpiTransferTest, ZeroSizeWriteOnlyWaitsAndDrains) {
    call_ok(board(), "SPI_Write", {zz(), 0});
    const auto &log = board().access_log();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_TRUE(log[0].address == reg::kSpi1Sr && !log[0].write && (log[0].value & kTxe));
    EXPECT_TRUE(log[1].address == reg::kSpi1Sr && !log[1].write && !(log[1].value & kBsy));
    EXPECT_NE(log[0].pc, log[1].pc) << "the TXE wait, then the BSY wait";
    EXPECT_TRUE(log[2].address == reg::kSpi1Dr && !log[2].write);
    EXPECT_TRUE(log[3].address == reg::kSpi1Sr && !log[3].write);
    EXPECT_TRUE(frames_.empty());
}

TEST_F(SpiTransferTest, ZeroSizeReceiveDoesNothing) {
    call_ok(board(), "SPI_Receive", {zz(), 0});
    EXPECT_TRUE(board().access_log().empty());
    EXPECT_TRUE(frames_.empty());
}

// Chip selects: one BSRR write for a known slave, nothing for any other value; no pin but the
// slave's own changes.
struct SelectCase {
    const char *name;
    std::vector<std::uint32_t> selected_first;  // slaves selected beforehand
    const char *function;
    std::uint32_t slave;
    std::uint32_t bsrr;  // 0: no write
    int pin;             // the pin that changes, -1: none
    PinLevel level;
};

class SelectTest : public SpiTransferTest, public testing::WithParamInterface<SelectCase> {};

TEST_P(SelectTest, WritesOnlyTheSlavesBit) {
    const SelectCase &c = GetParam();
    for (std::uint32_t s : c.selected_first) call_ok(board(), "Slave_Select", {s});
    board().clear_access_log();
    auto expected = levels();
    if (c.pin >= 0) expected[c.pin] = c.level;

    call_ok(board(), c.function, {c.slave});

    const auto &log = board().access_log();
    if (c.bsrr == 0) {
        EXPECT_TRUE(log.empty());
    } else {
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].address, reg::kGpioaBsrr);
        EXPECT_TRUE(log[0].write);
        EXPECT_EQ(log[0].value, c.bsrr);
    }
    EXPECT_EQ(levels(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Slaves, SelectTest,
    testing::Values(
        SelectCase{"SelectSensor", {}, "Slave_Select", 0, 0x1'0000, 0, PinLevel::Low},
        SelectCase{"SelectPanel", {}, "Slave_Select", 1, 0x2'0000, 1, PinLevel::Low},
        SelectCase{
            "SelectPanelKeepsSensorSelected", {0}, "Slave_Select", 1, 0x2'0000, 1, PinLevel::Low},
        SelectCase{"SelectUnknownSlave", {}, "Slave_Select", 2, 0, -1, PinLevel::Low},
        SelectCase{"SelectLargestValue", {}, "Slave_Select", 0xFF, 0, -1, PinLevel::Low},
        SelectCase{"DeselectSensor", {0, 1}, "Slave_Deselect", 0, 0x1, 0, PinLevel::High},
        SelectCase{"DeselectPanel", {0, 1}, "Slave_Deselect", 1, 0x2, 1, PinLevel::High},
        SelectCase{"DeselectUnknownSlave", {0, 1}, "Slave_Deselect", 2, 0, -1, PinLevel::High}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvale::test
