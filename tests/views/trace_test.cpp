// Bus trace lines parsed by a real JSON parser.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "view/trace.h"

namespace corvale::sim {
namespace {

SpiBus::Transaction transaction(std::string device, std::vector<std::uint8_t> mosi,
                                std::vector<std::uint8_t> miso, std::vector<bool> dc, Cycle start,
                                Cycle end) {
    SpiBus::Transaction t;
    t.device = std::move(device);
    t.mosi = std::move(mosi);
    t.miso = std::move(miso);
    t.dc = std::move(dc);
    // The mode is that of the first byte. The emptiness test must come first, because front() on
    // an empty vector is undefined; a device without D/C samples gets false.
    t.data_mode = !t.dc.empty() && t.dc.front();
    t.start = start;
    t.end = end;
    return t;
}

TEST(TraceTest, EachBracketIsOneJsonObjectWithItsBytes) {
    // The inputs cover a command bracket, a data bracket, a device without D/C samples whose end
    // cycle does not fit in 32 bits, and a bracket with no bytes that ends where it starts.
    const std::vector<SpiBus::Transaction> input = {
        transaction("SSD1306", {0xb0, 0x00, 0x10}, {0xff, 0xff, 0xff}, {false, false, false}, 123,
                    456),
        transaction("SSD1306", {0x00, 0x7f, 0x80}, {0xff, 0xff, 0xff}, {true, true, true}, 500,
                    900),
        transaction("MPU9250", {0xbb, 0xff, 0xff}, {0x00, 0x12, 0xfe}, {}, 1000, 10'000'000'000ULL),
        transaction("none", {}, {}, {}, 7, 7),
    };
    std::ostringstream out;
    TraceWriter writer(out);
    for (const auto &t : input) writer.write(t);

    std::istringstream lines(out.str());
    std::string line;
    std::size_t i = 0;
    for (; std::getline(lines, line); ++i) {
        SCOPED_TRACE(line);
        // Stops before input[i] runs past the end if there are too many lines; the count after the
        // loop catches too few.
        ASSERT_LT(i, input.size());
        const auto json = nlohmann::json::parse(line);
        const auto &t = input[i];
        EXPECT_EQ(json.at("device"), t.device);
        if (t.device == SpiBus::kPanelName) {
            EXPECT_EQ(json.at("dc"), t.data_mode ? "data" : "command");
        } else {
            EXPECT_FALSE(json.contains("dc")) << "only the panel reads D/C";
        }
        EXPECT_FALSE(json.contains("dc_each")) << "D/C did not change inside the bracket";
        EXPECT_EQ(json.at("start_cycle").get<Cycle>(), t.start);
        EXPECT_EQ(json.at("end_cycle").get<Cycle>(), t.end);
        EXPECT_FALSE(json.contains("unfinished"));
        // Hex pairs separated by single spaces, read back to the same bytes.
        for (const auto &[key, bytes] : {std::pair{"mosi", &t.mosi}, std::pair{"miso", &t.miso}}) {
            std::istringstream hex(json.at(key).get<std::string>());
            std::vector<std::uint8_t> back;
            // The type has to be wider than a byte: extracting into a std::uint8_t would read one
            // character instead of a hex number.
            unsigned value;
            while (hex >> std::hex >> value) back.push_back(static_cast<std::uint8_t>(value));
            EXPECT_EQ(back, *bytes) << key;
            // Two digits per byte and a space between neighbours make 3n - 1 characters, so three
            // bytes take 8. The empty case is separate because 0 * 3 - 1 would wrap around.
            EXPECT_EQ(json.at(key).get<std::string>().size(),
                      bytes->empty() ? 0 : bytes->size() * 3 - 1);
        }
    }
    EXPECT_EQ(i, input.size());
    // getline accepts a last line without its newline, so the terminator needs a check of its own.
    EXPECT_EQ(out.str().back(), '\n');
}

TEST(TraceTest, DcChangeInsideABracketIsSpelledPerByte) {
    const auto json = nlohmann::json::parse(trace_json(transaction(
        "SSD1306", {0x81, 0xff, 0x00}, {0xff, 0xff, 0xff}, {false, false, true}, 1, 2)));
    // The dc field reports the level at the first byte even though the last byte is data; dc_each
    // then gives one letter per byte, c for command and d for data.
    EXPECT_EQ(json.at("dc"), "command");
    EXPECT_EQ(json.at("dc_each"), "ccd");
}

TEST(TraceTest, UnfinishedBracketHasNoEnd) {
    // The second argument marks the bracket as still open. Its end of 0 must then come out as
    // null, so that a reader cannot take it for a real cycle.
    const auto json = nlohmann::json::parse(
        trace_json(transaction("SSD1306", {0x40}, {0xff}, {true}, 77, 0), true));
    EXPECT_EQ(json.at("start_cycle"), 77);
    EXPECT_TRUE(json.at("end_cycle").is_null());
    EXPECT_EQ(json.at("unfinished"), true);
}

TEST(TraceTest, DeviceNamesAreEscaped) {
    // The name holds quotes, a backslash and a newline. Unescaped, the quotes would end the string
    // early and the newline would split the object over two lines.
    const auto json = nlohmann::json::parse(
        trace_json(transaction("odd \"name\"\\\n", {0x01}, {0x02}, {}, 0, 1)));
    EXPECT_EQ(json.at("device"), "odd \"name\"\\\n");
}

}  // namespace
}  // namespace corvale::sim
