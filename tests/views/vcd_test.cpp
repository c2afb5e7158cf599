// The VCD writer checked by a reader that is not ours: sigrok-cli must decode the synthesised
// SPI and serial waveforms back to the bytes that went in.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "sigrok.h"
#include "view/vcd.h"

namespace corvale::sim {
namespace {

namespace fs = std::filesystem;

std::string temp_path(const std::string &name) {
    return (fs::temp_directory_path() /
            (name + "-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             std::to_string(getpid()) + ".vcd"))
        .string();
}

std::vector<std::uint8_t> pattern(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes = {0x00, 0xff, 0x80, 0x01, 0xa5};
    while (bytes.size() < n) bytes.push_back(static_cast<std::uint8_t>(random()));
    return bytes;
}

struct SpiCase {
    const char *name;
    SpiFrameFormat format;
    std::uint64_t hz;
};

void PrintTo(const SpiCase &c, std::ostream *os) {
    *os << c.name;
}

class VcdSpiTest : public ::testing::TestWithParam<SpiCase> {};

// Two devices take turns as the firmware's clients do: the panel receives bytes, the sensor
// answers. Each bracket's frames are reported after its chip select has risen, the order in
// which a bus that reports frames at their end can deliver them.
TEST_P(VcdSpiTest, SigrokDecodesTheBytesOfEachDevice) {
    const SpiCase &c = GetParam();
    const unsigned width = c.format.sixteen_bit ? 16 : 8;
    const auto panel_bytes = pattern(48, 1);
    const auto sensor_mosi = pattern(14, 2);
    const auto sensor_miso = pattern(14, 3);
    auto word = [&](const std::vector<std::uint8_t> &bytes, std::size_t i) -> std::uint16_t {
        return width == 16 ? static_cast<std::uint16_t>(bytes[2 * i] << 8 | bytes[2 * i + 1])
                           : bytes[i];
    };
    const Cycle frame = width * c.format.bit_cycles;

    const std::string path = temp_path(c.name);
    {
        std::ofstream file(path);
        VcdWriter vcd(file, c.hz);
        Cycle t = 1000;
        struct Frame {
            std::uint16_t mosi, miso;
            Cycle start;
        };
        auto bracket = [&](unsigned cs, const std::vector<std::uint8_t> &mosi,
                           const std::vector<std::uint8_t> *miso) {
            vcd.pin(cs, PinLevel::Low, t);
            t += 7;
            std::vector<Frame> frames;
            for (std::size_t i = 0; i < mosi.size() * 8 / width; ++i) {
                frames.push_back({word(mosi, i), miso ? word(*miso, i) : std::uint16_t{0xffff}, t});
                t += frame + 3;  // a gap between frames, as a polling master leaves
            }
            vcd.pin(cs, PinLevel::High, t + 5);
            for (const Frame &f : frames)
                vcd.spi_frame(f.mosi, f.miso, c.format, f.start, f.start + frame);
            t += 40;
            vcd.advance(t);
        };
        vcd.pin(10, PinLevel::High, t);
        bracket(1, {panel_bytes.begin(), panel_bytes.begin() + 24}, nullptr);
        bracket(0, sensor_mosi, &sensor_miso);
        bracket(1, {panel_bytes.begin() + 24, panel_bytes.end()}, nullptr);
        vcd.finish(t + 100);
    }

    const std::string mode = std::string(":cpol=") + (c.format.cpol ? "1" : "0") +
                             ":cpha=" + (c.format.cpha ? "1" : "0") +
                             ":bitorder=" + (c.format.lsb_first ? "lsb-first" : "msb-first") +
                             ":wordsize=" + std::to_string(width);
    const std::string wires = "spi:clk=PA5_SCK:mosi=PA7_MOSI:miso=PA6_MISO";
    // sigrok's binary output holds 16-bit words most significant byte first, as on the wire.
    auto decoded = [&](const char *cs, const char *line) {
        return corvale::test::sigrok_decode(path, wires + ":cs=" + cs + mode, line);
    };
    EXPECT_EQ(decoded("PA1_CS_OLED", "spi=mosi"), panel_bytes);
    EXPECT_EQ(decoded("PA0_CS_MPU", "spi=mosi"), sensor_mosi);
    EXPECT_EQ(decoded("PA0_CS_MPU", "spi=miso"), sensor_miso);
    fs::remove(path);
}

SpiFrameFormat spi_format(bool cpol, bool cpha, bool lsb, bool sixteen, Cycle bit_cycles) {
    SpiFrameFormat f;
    f.cpol = cpol;
    f.cpha = cpha;
    f.lsb_first = lsb;
    f.sixteen_bit = sixteen;
    f.bit_cycles = bit_cycles;
    return f;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, VcdSpiTest,
    ::testing::Values(SpiCase{"Mode0Div2", spi_format(false, false, false, false, 2), 16'000'000},
                      SpiCase{"Mode0Div16", spi_format(false, false, false, false, 16), 16'000'000},
                      SpiCase{"Mode1", spi_format(false, true, false, false, 4), 16'000'000},
                      SpiCase{"Mode2", spi_format(true, false, false, false, 4), 16'000'000},
                      SpiCase{"Mode3", spi_format(true, true, false, false, 2), 16'000'000},
                      SpiCase{"LsbFirst", spi_format(false, false, true, false, 2), 16'000'000},
                      SpiCase{"SixteenBit", spi_format(false, false, false, true, 2), 16'000'000},
                      SpiCase{"OddPeriodAt100MHz", spi_format(false, false, false, false, 3),
                              100'000'000}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(VcdSerialTest, SigrokDecodesConsoleBytesAtTheirBaud) {
    const std::uint64_t hz = 16'000'000;
    const Cycle bit = 139;  // 115200 baud from 16 MHz: 16e6 / 115200 = 138.9
    const std::string text = std::string("assertion \"x\" failed\r\n") + '\0' + '\xff';
    const std::string path = temp_path("serial");
    {
        std::ofstream file(path);
        VcdWriter vcd(file, hz);
        Cycle t = 500;
        for (char c : text) {
            vcd.serial_byte({static_cast<std::uint8_t>(c), t, bit});
            t += 10 * bit + (static_cast<unsigned char>(c) % 3) * 50;  // idle gaps of varied length
        }
        vcd.finish(t + 20 * bit);
    }
    const auto decoded = corvale::test::sigrok_decode(
        path, "uart:rx=PA2_TX:baudrate=" + std::to_string(hz / bit), "uart=rx");
    EXPECT_EQ(std::string(decoded.begin(), decoded.end()), text);
    fs::remove(path);
}

// Whatever order the reports come in, the file is a well-formed dump: times strictly increase,
// every value line changes its signal, and the levels at each time are those of the latest
// event at or before it.
TEST(VcdOrderTest, ShuffledReportsGiveOrderedChanges) {
    std::mt19937 random(7);
    struct Input {
        Cycle cycle;
        unsigned pin;
        PinLevel level;
    };
    std::vector<Input> inputs;
    Cycle c = 10;
    for (int i = 0; i < 2000; ++i, c += 1 + random() % 20000) {
        inputs.push_back(
            {c, random() % 2 ? 0u : 10u, random() % 2 ? PinLevel::High : PinLevel::Low});
    }
    std::ostringstream text;
    VcdWriter vcd(text, 16'000'000);
    // Deliver in blocks of four shuffled reports: each is at most 80000 cycles late, inside the
    // late-report window, while the writer flushes as the board time moves on.
    for (std::size_t i = 0; i < inputs.size(); i += 4) {
        std::vector<Input> block(inputs.begin() + i,
                                 inputs.begin() + std::min(i + 4, inputs.size()));
        const Cycle now = block.back().cycle;
        std::shuffle(block.begin(), block.end(), random);
        for (const Input &in : block) vcd.pin(in.pin, in.level, in.cycle);
        vcd.advance(now);
    }
    vcd.finish(c + 10);
    // One sample per cycle: every change is at a whole cycle of the 16 MHz clock.
    ASSERT_NE(text.str().find("$timescale 62500 ps $end"), std::string::npos);

    // Expected level per pin after each cycle, from the inputs in their true order (a later
    // input at the same cycle cannot happen here: cycles are distinct).
    std::map<std::uint64_t, std::pair<char, char>> expected;  // ps -> (PA0, PA10) after it
    char pa0 = '1', pa10 = '0';
    for (const Input &in : inputs) {
        (in.pin == 0 ? pa0 : pa10) = in.level == PinLevel::High ? '1' : '0';
        expected[in.cycle * 62'500] = {pa0, pa10};
    }

    std::istringstream lines(text.str());
    std::string line;
    bool body = false;
    long long last_time = -1, time = 0;
    std::map<char, char> value{{'a', '1'}, {'f', '0'}};
    std::size_t checked = 0;
    auto check_time = [&]() {
        auto it = expected.upper_bound(static_cast<std::uint64_t>(time));
        if (it == expected.begin()) return;
        --it;
        EXPECT_EQ(value['a'], it->second.first) << "PA0 at " << time;
        EXPECT_EQ(value['f'], it->second.second) << "PA10 at " << time;
        ++checked;
    };
    while (std::getline(lines, line)) {
        if (line == "$end" && !body) {
            body = true;  // end of $dumpvars
            continue;
        }
        if (!body || line.empty()) continue;
        if (line[0] == '#') {
            if (last_time >= 0) check_time();
            time = std::stoll(line.substr(1)) * 62'500;
            ASSERT_GT(time, last_time) << "timestamps must increase";
            last_time = time;
        } else {
            ASSERT_EQ(line.size(), 2u) << line;
            EXPECT_NE(value[line[1]], line[0]) << "a value line that changes nothing at " << time;
            value[line[1]] = line[0];
        }
    }
    check_time();
    EXPECT_GT(checked, inputs.size() / 4) << "about half the inputs change a level";
}

// Times follow the clock: exact picoseconds at 16 MHz, and a later switch to 100 MHz continues
// from the time reached rather than rescaling the past.
TEST(VcdClockTest, CyclesConvertPerClockSegment) {
    std::ostringstream text;
    VcdWriter vcd(text, 16'000'000);
    vcd.clock_changed(1'600'000, 100'000'000);  // 100 ms at 16 MHz
    struct Point {
        std::uint64_t tick;
        std::uint64_t ps;
    };
    for (const Point &p :
         {Point{0, 0}, Point{1, 31'250}, Point{2, 62'500}, Point{2 * 1'600'000, 100'000'000'000},
          Point{2 * 1'600'000 + 2, 100'000'010'000}, Point{2 * 1'600'000 + 1, 100'000'005'000}}) {
        SCOPED_TRACE(p.tick);
        EXPECT_EQ(vcd.picoseconds(p.tick), p.ps);
    }
}

}  // namespace
}  // namespace corvale::sim

namespace corvale::sim {
namespace {

// Pins outside the seven get a channel at their first change, named after the pin and at the
// other level before it; a pin the chip lacks gets none; the seven keep their names and ids.
TEST(VcdPinsTest, OtherPinsGetAChannelAtTheirFirstChange) {
    std::ostringstream text;
    {
        VcdWriter vcd(text, 16'000'000);
        vcd.pin(pin_id('C', 13), PinLevel::Low, 100);
        vcd.pin(pin_id('C', 13), PinLevel::High, 300);
        vcd.pin(pin_id('B', 7), PinLevel::High, 200);
        vcd.pin(pin_id('F', 0), PinLevel::High, 200);  // no port F on the F411
        vcd.pin(pin_id('A', 5), PinLevel::High, 400);  // LD2 as a GPIO: on the SCK channel
        vcd.finish(1000);
    }
    const std::string vcd = text.str();
    for (const char *line :
         {"$var wire 1 CD PC13 $end\n", "$var wire 1 B7 PB7 $end\n", "$var wire 1 c PA5_SCK $end\n",
          "#0\n$dumpvars\n1a\n1b\n0c\n", "1CD\n0B7\n$end\n", "#1\n0CD\n", "#2\n1B7\n", "#3\n1CD\n",
          "#4\n1c\n"}) {
        EXPECT_NE(vcd.find(line), std::string::npos) << line << "\nin\n" << vcd;
    }
    EXPECT_EQ(vcd.find("PF0"), std::string::npos);
    EXPECT_NE(vcd.find("$timescale 6250000 ps $end"), std::string::npos) << "100-cycle steps";
}

}  // namespace
}  // namespace corvale::sim
