// The MPU-9250 model against the register map: protocol, reset values, access, full scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "devices/mpu9250.h"

namespace corvale::sim {
namespace {

// One cycle is one microsecond of virtual time.
double micro_seconds(Cycle c) {
    // At this rate cycle 250'000 is 0.25 s, which is how cycle counts below match scenario files
    // written in seconds.
    return static_cast<double>(c) * 1e-6;
}

// Each test gets a fresh model and a clock at zero. Register access goes through transact, which
// brackets the bytes with select and deselect; write and read build the address byte on top of it,
// and count turns the bytes read back into signed samples.
class Mpu9250Test : public ::testing::Test {
  protected:
    Mpu9250 mpu{micro_seconds};
    Cycle now = 0;

    // Sends one chip-select bracket and returns one MISO byte per MOSI byte, so index 0 is what
    // came back during the address. Each byte occupies 16 cycles and the clock stays advanced
    // afterwards, so successive brackets do not overlap.
    std::vector<std::uint8_t> transact(const std::vector<std::uint8_t> &mosi) {
        std::vector<std::uint8_t> miso;
        mpu.select(now);
        for (auto b : mosi) {
            miso.push_back(mpu.exchange(b, now, now + 16));
            now += 16;
        }
        mpu.deselect(now);
        return miso;
    }
    // The address goes in front of the values with bit 7 clear, which marks a write. Pass
    // addresses below 0x80, or the bracket becomes a read.
    void write(std::uint8_t reg, std::vector<std::uint8_t> values) {
        values.insert(values.begin(), reg);
        transact(values);
    }
    // Sets bit 7 of the address to ask for a read, pads with 0xFF to clock out n bytes, and drops
    // the MISO byte that belongs to the address. read(0x75, 1) sends F5 FF, receives 00 71 and
    // returns 71.
    std::vector<std::uint8_t> read(std::uint8_t reg, std::size_t n) {
        std::vector<std::uint8_t> mosi(n + 1, 0xFF);
        mosi[0] = reg | 0x80;
        auto miso = transact(mosi);
        return {miso.begin() + 1, miso.end()};
    }
    // Joins the high and low byte of one axis, then reinterprets the 16 bits as two's complement:
    // C0 00 is 0xC000, which becomes -16384. The buffer must start at the X high byte.
    std::int16_t count(const std::vector<std::uint8_t> &b, unsigned axis) {
        return static_cast<std::int16_t>((b[2 * axis] << 8) | b[2 * axis + 1]);
    }
};

TEST_F(Mpu9250Test, BurstReadOfWholeMapShowsResetValues) {
    // One bracket covers all 128 addresses through auto-increment. The default 1 g on Z is 16384
    // counts, or 0x4000, so the high byte at 0x3F shows 0x40 and the low byte after it stays zero.
    const auto all = read(0x00, 128);
    for (unsigned a = 0; a < 128; ++a) {
        SCOPED_TRACE(a);
        std::uint8_t expected = 0;
        if (a == 0x6B) expected = 0x01;  // PWR_MGMT_1
        if (a == 0x75) expected = 0x71;  // WHO_AM_I
        if (a == 0x3F) expected = 0x40;  // ACCEL_ZOUT_H: the default 1 g at +-2 g
        EXPECT_EQ(all[a], expected);
    }
}

TEST_F(Mpu9250Test, BurstReadWrapsFromLastAddressToFirst) {
    write(0x00, {0x5A});  // SELF_TEST_X_GYRO
    write(0x7E, {0xA5});  // ZA_OFFSET_L
    // The three bytes come from 0x7E, 0x7F and 0x00; the 0x5A written to address 0 proves the
    // wrap.
    EXPECT_EQ(read(0x7E, 3), (std::vector<std::uint8_t>{0xA5, 0x00, 0x5A}));
}

TEST_F(Mpu9250Test, MisoDuringAddressAndWriteBytesIsZero) {
    EXPECT_EQ(transact({0x75 | 0x80, 0xFF}), (std::vector<std::uint8_t>{0x00, 0x71}));
    EXPECT_EQ(transact({0x19, 0x07, 0x03}), (std::vector<std::uint8_t>{0x00, 0x00, 0x00}));
}

TEST_F(Mpu9250Test, WritesAutoIncrementAndReadBack) {
    // The single address 0x19 is followed by four values, so the last lands in 0x1C, where 0x08
    // selects the 4 g range checked below.
    write(0x19, {0x07, 0x03, 0x18, 0x08});  // SMPLRT_DIV, CONFIG, GYRO_CONFIG, ACCEL_CONFIG
    EXPECT_EQ(read(0x19, 4), (std::vector<std::uint8_t>{0x07, 0x03, 0x18, 0x08}));
    EXPECT_EQ(mpu.range_g(), 4.0);
}

TEST_F(Mpu9250Test, ReadOnlyAndReservedRegistersIgnoreWrites) {
    struct Case {
        std::uint8_t reg;
        std::uint8_t before;
    };
    // The second field is the value before the write and also the one required after it. The 0x5A
    // written differs from all of them, so a write that got through would show.
    const Case cases[] = {{0x75, 0x71}, {0x3A, 0x00}, {0x3B, 0x00}, {0x41, 0x00},
                          {0x43, 0x00}, {0x49, 0x00}, {0x60, 0x00}, {0x72, 0x00},
                          {0x36, 0x00}, {0x05, 0x00}, {0x7F, 0x00}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reg);
        write(c.reg, {0x5A});
        EXPECT_EQ(mpu.register_value(c.reg), c.before);
    }
    write(0x1A, {0x5A});  // CONFIG is writable: the same write sticks there
    EXPECT_EQ(mpu.register_value(0x1A), 0x5A);
}

TEST_F(Mpu9250Test, UserCtrlKeepsI2cDisableAndClearsResetBits) {
    EXPECT_FALSE(mpu.i2c_disabled());
    // 0x17 is 0x10 plus the three low bits. Those act as triggers and read back as zero, which
    // leaves 0x10.
    write(0x6A, {0x17});  // I2C_IF_DIS plus FIFO_RST, I2C_MST_RST, SIG_COND_RST
    EXPECT_TRUE(mpu.i2c_disabled());
    EXPECT_EQ(read(0x6A, 1)[0], 0x10);
    EXPECT_EQ(read(0x75, 1)[0], 0x71);  // SPI answers either way
}

TEST_F(Mpu9250Test, HardResetRestoresResetValues) {
    // Move two registers off their reset values first, otherwise the checks would pass without a
    // reset. The reset bit does not stay set either: 0x6B reads 0x01 afterwards.
    write(0x1C, {0x18});
    write(0x6A, {0x10});
    write(0x6B, {0x80});
    EXPECT_EQ(mpu.register_value(0x1C), 0x00);
    EXPECT_EQ(mpu.register_value(0x6A), 0x00);
    EXPECT_EQ(mpu.register_value(0x6B), 0x01);
    EXPECT_EQ(mpu.range_g(), 2.0);
}

// One conversion: the byte for ACCEL_CONFIG, the acceleration put on X, and the signed count that
// must come back.
struct RangeCase {
    std::uint8_t accel_config;
    double g;
    std::int16_t expected;
};

class Mpu9250RangeTest : public Mpu9250Test, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(Mpu9250RangeTest, ConvertsAtSelectedRangeRoundedAndClamped) {
    const auto &c = GetParam();
    write(0x1C, {c.accel_config});
    // The expected count is g * 32768 / range, rounded to nearest and held within int16. At 16 g,
    // 15.9 gives 32563.2 and reads 32563; at 2 g, 2.5 gives 40960 and reads 32767.
    mpu.set_constant({c.g, 0.0, 0.0});
    const auto bytes = read(0x3B, 6);
    EXPECT_EQ(count(bytes, 0), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, Mpu9250RangeTest,
    ::testing::Values(RangeCase{0x00, 1.0, 16384}, RangeCase{0x00, 2.5, 32767},
                      RangeCase{0x00, -2.0, -32768}, RangeCase{0x00, -3.0, -32768},
                      RangeCase{0x00, 1.99994, 32767}, RangeCase{0x00, 0.6 / 16384, 1},
                      RangeCase{0x00, 0.4 / 16384, 0}, RangeCase{0x00, -0.6 / 16384, -1},
                      RangeCase{0x08, 1.0, 8192}, RangeCase{0x08, -4.0, -32768},
                      RangeCase{0x10, 1.0, 4096}, RangeCase{0x10, 9.0, 32767},
                      RangeCase{0x18, 1.0, 2048}, RangeCase{0x18, -16.0, -32768},
                      RangeCase{0x18, 15.9, 32563},
                      RangeCase{0xF8, 1.0, 2048}));  // self-test bits do not change the scale

TEST_F(Mpu9250Test, AxesInRegisterOrderHighByteFirst) {
    // At 2 g, -2 g is the most negative count and +2 g clamps one short.
    mpu.set_constant({-2.0, 2.0, -1.0});
    const auto b = read(0x3B, 6);
    EXPECT_EQ(count(b, 0), -32768);
    EXPECT_EQ(count(b, 1), 32767);
    EXPECT_EQ(count(b, 2), -16384);
    // The raw bytes are compared as well, because count already assumes the high byte comes first.
    EXPECT_EQ(b, (std::vector<std::uint8_t>{0x80, 0x00, 0x7F, 0xFF, 0xC0, 0x00}));
}

TEST_F(Mpu9250Test, BurstReadIsOneSampleTakenAtFirstDataByte) {
    // The vector ramps 1 g per second on every axis; the six bytes span half a second.
    mpu.set_scenario(Scenario::parse("0,0,0,0\n1,1,1,1\n"));
    now = 250'000;
    mpu.select(now);
    // The address byte ends at cycle 250'000, so the first data byte starts exactly there and the
    // sample is 0.25 g, or 4096 counts.
    mpu.exchange(0x3B | 0x80, now - 16, now);
    std::vector<std::uint8_t> b;
    for (unsigned i = 0; i < 6; ++i) {
        b.push_back(mpu.exchange(0xFF, now, now + 16));
        // The Y bytes start at 0.45 s, so sampling again for each axis would give about 7373
        // instead of 4096.
        now += 100'000;
    }
    mpu.deselect(now);
    for (unsigned axis = 0; axis < 3; ++axis) EXPECT_EQ(count(b, axis), 4096) << axis;
    // A later read samples again.
    now = 500'000;
    // The address byte takes 16 cycles, so the sample falls at 500'016: about 8192.26 counts,
    // rounded to 8192.
    EXPECT_EQ(count(read(0x3B, 6), 0), 8192);
}

TEST_F(Mpu9250Test, RawSampleOverridesConversion) {
    const Mpu9250::RawSample raw = {0x00, 0x01, 0x00, 0x03, 0xFF, 0xFE};
    mpu.set_raw_sample(raw);
    const auto b = read(0x3B, 6);
    EXPECT_EQ(b, std::vector<std::uint8_t>(raw.begin(), raw.end()));
    // The latched vector is derived from the raw counts at the 2 g scale. Exact comparison works
    // because dividing by a power of two loses nothing.
    EXPECT_EQ(mpu.latched_g(), (Vec3{1.0 / 16384, 3.0 / 16384, -2.0 / 16384}));
    mpu.clear_raw_sample();
    EXPECT_EQ(count(read(0x3B, 6), 2), 16384);
}

TEST_F(Mpu9250Test, SleepAndDisabledAxesHoldOutputs) {
    read(0x3B, 6);        // latches 0, 0, 1 g
    write(0x6C, {0x20});  // PWR_MGMT_2: DISABLE_XA
    mpu.set_constant({0.5, 0.5, 0.5});
    // X keeps the 0 latched by the first read, while Y, still enabled, moves to 0.5 g. This buffer
    // is also the reference for the sleep check below.
    auto b = read(0x3B, 6);
    EXPECT_EQ(count(b, 0), 0);
    EXPECT_EQ(count(b, 1), 8192);
    write(0x6B, {0x41});  // SLEEP
    mpu.set_constant({-1.0, -1.0, -1.0});
    EXPECT_EQ(read(0x3B, 6), b);
    EXPECT_TRUE(mpu.sleeping());
}

TEST_F(Mpu9250Test, TiltRotatesTheSourceVector) {
    struct Case {
        double dx, dy;
        Vec3 expected;
    };
    const Case cases[] = {{90, 0, {1, 0, 0}},
                          {0, 30, {0, 0.5, std::sqrt(3.0) / 2}},
                          {-30, 0, {-0.5, 0, std::sqrt(3.0) / 2}},
                          {0, -90, {0, -1, 0}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dx << ", " << c.dy);
        // Tilts add up, so the previous case must be cleared before the next one is applied.
        mpu.clear_tilt();
        mpu.tilt(c.dx, c.dy);
        const Vec3 v = mpu.sample_at(0);
        EXPECT_NEAR(v.x, c.expected.x, 1e-12);
        EXPECT_NEAR(v.y, c.expected.y, 1e-12);
        EXPECT_NEAR(v.z, c.expected.z, 1e-12);
    }
    mpu.clear_tilt();
    mpu.tilt(10, 0);
    mpu.tilt(20, 0);  // accumulates
    EXPECT_NEAR(mpu.sample_at(0).x, 0.5, 1e-12);
}

TEST_F(Mpu9250Test, GentleTiltKeepsOneGAndMovesSmoothly) {
    mpu.set_gentle_tilt(4.0, 20.0);
    Vec3 previous = mpu.sample_at(0);
    double largest_step = 0;
    // Steps of 30'000 cycles cover the whole four-second cycle. The first pass compares the start
    // with itself, so the largest step begins at zero and has to be raised by real movement.
    for (Cycle c = 0; c <= 4'000'000; c += 30'000) {
        const Vec3 v = mpu.sample_at(c);
        EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 1.0, 1e-12);
        largest_step = std::max(largest_step, std::hypot(v.x - previous.x, v.y - previous.y));
        previous = v;
    }
    EXPECT_GT(largest_step, 0.0);
    EXPECT_LT(largest_step, 0.02);  // 30 ms apart: a small move, not a jump
    // One second is a quarter of the 4.0 s period; there the 20 degree lean lies wholly on Y.
    const Vec3 quarter = mpu.sample_at(1'000'000);
    EXPECT_NEAR(quarter.x, 0.0, 1e-12);
    EXPECT_NEAR(quarter.y, std::sin(20.0 * std::numbers::pi / 180.0), 1e-12);
}

TEST_F(Mpu9250Test, ArbitraryTrafficKeepsIdentityAndRange) {
    // Random brackets of random bytes: whatever they write, WHO_AM_I stays 0x71 and the scale
    // stays one of the four ranges.
    std::uint32_t state = 7;
    // A fixed seed and wrapping 32-bit arithmetic repeat the same traffic on each run, so a
    // failure can be reproduced.
    const auto next = [&state] { return state = state * 1664525u + 1013904223u; };
    for (int i = 0; i < 20'000; ++i) {
        std::vector<std::uint8_t> bytes(1 + next() % 9);
        // The top byte is used because the low bits of such a generator repeat after short
        // periods.
        for (auto &b : bytes) b = static_cast<std::uint8_t>(next() >> 24);
        transact(bytes);
        ASSERT_EQ(mpu.register_value(0x75), 0x71);
        const double r = mpu.range_g();
        ASSERT_TRUE(r == 2 || r == 4 || r == 8 || r == 16) << r;
    }
    EXPECT_EQ(read(0x75, 1)[0], 0x71);
}

}  // namespace
}  // namespace corvale::sim
