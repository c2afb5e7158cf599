// The view's JSON: what a page parses back is what the session holds.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "web/json.h"
#include "web_fixture.h"

namespace corvale::test {
namespace {

using nlohmann::json;
using namespace sim::web;

// Each digit shifts six bits into v, and a byte leaves from the top of the unread bits once eight
// are waiting. For "TWE=", T and W (19, 22) make 1238, and 1238 >> 4 is 77, 'M'; four bits stay
// for the next byte. Bytes already taken remain in v above the unread bits, and the cast drops
// them. Bits left over at '=' are padding.
std::vector<std::uint8_t> from_base64(const std::string &text) {
    const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<std::uint8_t> out;
    std::uint32_t v = 0;
    int bits = 0;
    for (char c : text) {
        if (c == '=') break;
        v = (v << 6) | static_cast<std::uint32_t>(digits.find(c));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>(v >> bits));
        }
    }
    return out;
}

TEST(WebJson, StateAndRowsParseBackToWhatTheSessionHolds) {
    Session session(firmware_elf(), {}, {0.5, 0, 0.86});
    session.advance_frames(3, kFrameBudget);
    // These fractions are exact in binary, so the parsed numbers can be compared for equality. No
    // cycles run after the tilt, so its logged input must carry state.cycles.
    session.tilt({0.25, -0.125, 1});
    const FrameState state = session.state();
    const json s = json::parse(state_json(state));
    EXPECT_EQ(s["cycles"], state.cycles);
    EXPECT_EQ(s["frames"], 3);
    EXPECT_EQ(s["hclk_hz"], state.hclk_hz);
    EXPECT_EQ(s["g"], json::parse("[0.25,-0.125,1]"));
    EXPECT_EQ(s["rows_total"], session.rows().next_index());
    const auto bits = from_base64(s["panel"]);
    ASSERT_EQ(bits.size(), 1024u);
    // Rows run top down, 16 bytes each, with the leftmost pixel in the top bit: pixel (10, 2) is
    // bit 5 of byte 33.
    for (unsigned y = 0; y < 64; ++y)
        for (unsigned x = 0; x < 128; ++x)
            ASSERT_EQ(((bits[y * 16 + x / 8] >> (7 - x % 8)) & 1) != 0, state.panel.at(x, y))
                << x << "," << y;

    const auto rows = session.last_frame_rows();
    const json r = json::parse(rows_json(rows));
    ASSERT_EQ(r.size(), rows.size());
    EXPECT_EQ(r[0]["text"], "MPU9250 read ACCEL_XOUT_H, 6 bytes");
    EXPECT_EQ(r[0]["bus"], "spi");
    // The first byte is the register address 0x3B with the read bit 0x80 set.
    EXPECT_EQ(r[0]["to_device"], "bb ff ff ff ff ff ff");
    EXPECT_FALSE(r[0].contains("data"));
    // Row 4 follows the sensor read and page 0's three commands.
    EXPECT_EQ(r[4]["data"], json::parse(R"({"column":0,"page":0,"first_byte":0,"bytes":128})"));
    EXPECT_EQ(r[4]["start_cycle"], rows[4].start);

    const auto source = session.pixel_source(5, 20);
    EXPECT_EQ(json::parse(pixel_json(source))["byte"], 5);
    EXPECT_EQ(pixel_json(std::nullopt), "null");
    const json past = json::parse(past_json(session.seek(state.cycles - 1)));
    EXPECT_EQ(past["rows"].size(), 33u);
    EXPECT_EQ(past["rebuilt"], false);
    const json inputs = json::parse(inputs_json(session.inputs()));
    EXPECT_EQ(inputs[0]["kind"], "tilt");
    EXPECT_EQ(inputs[0]["cycle"], state.cycles);
}

TEST(WebJson, StringsEscapeWhatJsonCannotCarry) {
    const std::string text = std::string("a\"b\\c\n\x01\xff", 8);
    // A lone 0xFF is not valid UTF-8, so it must come back as the character U+00FF.
    EXPECT_EQ(json::parse(json_string(text)).get<std::string>(), "a\"b\\c\n\x01\u00ff");
    // Five bytes cover a full group and a two-byte one, which needs a single '='.
    EXPECT_EQ(base64({'M', 'a', 'n', 'M', 'a'}), "TWFuTWE=");
}

}  // namespace
}  // namespace corvale::test
