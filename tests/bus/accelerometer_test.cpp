// The accelerometer driver against the sensor model: the range set-up on the wire, the six-byte
// sample read, and the conversion of raw counts to g, exact to the bit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bus_fixture.h"

namespace corvale::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

class AccelerometerTest : public BusTest {
  protected:
    void begin(std::uint32_t mode) { call_ok(board(), "MPU9250_beginAccel", {mode}); }
    // The sensor's output registers take `raw`; one update reads them into accelBuf.
    void update(const sim::Mpu9250::RawSample &raw) {
        board().sensor().set_raw_sample(raw);
        EXPECT_EQ(call_ok(board(), "MPU9250_accelUpdate").r0 & 0xFF, 0u);
    }
    float get(const std::string &axis) { return call_ok(board(), "MPU9250_accel" + axis).s0; }
};

struct RangeCase {
    std::uint32_t mode;
    float range;
};

class RangeTest : public AccelerometerTest, public testing::WithParamInterface<RangeCase> {};

TEST_P(RangeTest, AcceptedModeIsTwoRegisterWrites) {
    const RangeCase &c = GetParam();
    begin(c.mode);
    const auto &t = transactions();
    ASSERT_EQ(t.size(), 2u) << "two brackets: PA0 goes high between the writes";
    EXPECT_EQ(t[0].device, "MPU9250");
    EXPECT_EQ(t[0].mosi, (Bytes{0x6A, 0x10})) << "USER_CTRL: I2C interface off";
    EXPECT_EQ(t[1].device, "MPU9250");
    EXPECT_EQ(t[1].mosi, (Bytes{0x1C, static_cast<std::uint8_t>(c.mode)})) << "ACCEL_CONFIG";
    EXPECT_EQ(read_float("accelRange"), c.range);
    EXPECT_EQ(board().sensor().range_g(), c.range);
    EXPECT_TRUE(board().sensor().i2c_disabled());
    EXPECT_EQ(board().pins().level(0), sim::PinLevel::High);
}

INSTANTIATE_TEST_SUITE_P(Modes, RangeTest,
                         testing::Values(RangeCase{0x00, 2.0f}, RangeCase{0x08, 4.0f},
                                         RangeCase{0x10, 8.0f}, RangeCase{0x18, 16.0f}),
                         [](const auto &info) {
                             return std::to_string(static_cast<int>(info.param.range)) + "g";
                         });

// A mode that is not one of the four ranges sends nothing and keeps the range set before.
TEST_F(AccelerometerTest, RefusedModesSendNothing) {
    begin(0x10);
    for (std::uint32_t mode : {0x04u, 0x09u, 0x20u, 0x01u, 0xFFu}) {
        SCOPED_TRACE(mode);
        board().spi_bus().clear_transactions();
        board().clear_access_log();
        begin(mode);
        EXPECT_TRUE(transactions().empty());
        EXPECT_TRUE(board().access_log().empty());
        EXPECT_EQ(read_float("accelRange"), 8.0f);
        EXPECT_EQ(board().sensor().range_g(), 8.0);
    }
}

TEST_F(AccelerometerTest, UpdateIsOneBurstReadOfSixBytes) {
    begin(0x00);
    board().spi_bus().clear_transactions();
    const sim::Mpu9250::RawSample raw = {0x81, 0x02, 0x7F, 0xFE, 0x00, 0xC3};
    update(raw);
    ASSERT_EQ(transactions().size(), 1u);
    const auto &t = transactions()[0];
    EXPECT_EQ(t.device, "MPU9250");
    EXPECT_EQ(t.mosi, (Bytes{0xBB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(read_symbol(board(), "accelBuf", 6), Bytes(raw.begin(), raw.end()));
}

// A reading is -count x range / 32768 g: exact for every count, so compared bit for bit (which
// also tells +0.0 from -0.0).
struct ConversionCase {
    const char *name;
    std::uint32_t mode;
    std::uint16_t count;  // as the sensor sends it, high byte first
    float reading;
};

class ConversionTest : public AccelerometerTest,
                       public testing::WithParamInterface<ConversionCase> {};

TEST_P(ConversionTest, CountReadsAsExactG) {
    const ConversionCase &c = GetParam();
    begin(c.mode);
    const auto hi = static_cast<std::uint8_t>(c.count >> 8),
               lo = static_cast<std::uint8_t>(c.count);
    update({hi, lo, hi, lo, hi, lo});
    for (const char *axis : {"X", "Y", "Z"}) {
        SCOPED_TRACE(axis);
        const float got = get(axis);
        EXPECT_EQ(bits(got), bits(c.reading)) << got << " for " << c.reading;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Counts, ConversionTest,
    testing::Values(ConversionCase{"ZeroIsPositiveZero", 0x00, 0x0000, +0.0f},
                    ConversionCase{"PlusOneG", 0x00, 0x4000, -1.0f},
                    ConversionCase{"MinusOneG", 0x00, 0xC000, 1.0f},
                    ConversionCase{"MostNegativeCount", 0x00, 0x8000, 2.0f},
                    ConversionCase{"MostPositiveCount", 0x00, 0x7FFF, -32767.0f / 16384.0f},
                    ConversionCase{"SmallestPositive", 0x00, 0x0001, -1.0f / 16384.0f},
                    ConversionCase{"SmallestNegative", 0x00, 0xFFFF, 1.0f / 16384.0f},
                    ConversionCase{"FourGHalfScale", 0x08, 0x4000, -2.0f},
                    ConversionCase{"FourGMostNegative", 0x08, 0x8000, 4.0f},
                    ConversionCase{"EightGOneCount", 0x10, 0x0001, -1.0f / 4096.0f},
                    ConversionCase{"EightGMostNegative", 0x10, 0x8000, 8.0f},
                    ConversionCase{"SixteenGOneG", 0x18, 2048, -1.0f},
                    ConversionCase{"SixteenGMostNegative", 0x18, 0x8000, 16.0f},
                    ConversionCase{"SixteenGMostPositive", 0x18, 0x7FFF, -32767.0f / 2048.0f}),
    [](const auto &info) { return std::string(info.param.name); });

// Each getter takes its own pair of bytes, high byte first.
TEST_F(AccelerometerTest, AxesTakeTheirOwnBytes) {
    begin(0x00);
    update({0x00, 0x01, 0x00, 0x03, 0xFF, 0xFE});
    EXPECT_EQ(bits(get("X")), bits(-1.0f / 16384));
    EXPECT_EQ(bits(get("Y")), bits(-3.0f / 16384));
    EXPECT_EQ(bits(get("Z")), bits(2.0f / 16384));
}

// Getters read the stored sample only: the same value until the next update, whatever the
// sensor does meanwhile, and no bus traffic.
TEST_F(AccelerometerTest, GettersAreStableBetweenUpdates) {
    begin(0x00);
    update({0x12, 0x34, 0xAB, 0xCD, 0x7F, 0x01});
    board().sensor().set_raw_sample({0, 0, 0, 0, 0, 0});
    board().spi_bus().clear_transactions();
    board().clear_access_log();
    for (const char *axis : {"X", "Y", "Z"}) {
        SCOPED_TRACE(axis);
        const float first = get(axis);
        EXPECT_EQ(bits(get(axis)), bits(first));
        EXPECT_NE(first, 0.0f);
    }
    EXPECT_TRUE(transactions().empty());
    EXPECT_TRUE(board().access_log().empty());
}

// Before a range is accepted the range is 0.0 and every reading a zero, negative where the count
// is positive.
TEST_F(AccelerometerTest, ReadingsBeforeAnyRangeAreZero) {
    EXPECT_EQ(bits(read_float("accelRange")), 0u);
    begin(0x04);  // refused: still no range
    board().write_memory(board().symbol("accelBuf"), {0x00, 0x01, 0xFF, 0xFF, 0x00, 0x00});
    EXPECT_EQ(bits(get("X")), bits(-0.0f));
    EXPECT_EQ(bits(get("Y")), bits(+0.0f));
    EXPECT_EQ(bits(get("Z")), bits(+0.0f));
}

}  // namespace
}  // namespace corvale::test
