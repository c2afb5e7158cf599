// The protocol's framing, escaping and hex helpers, on byte strings worked out by hand.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gdb/packet.h"

namespace corvale::sim::gdb {
namespace {

using Event = PacketReader::Event;
using K = Event::Kind;

TEST(GdbFraming, ChecksumIsTheByteSumModulo256) {
    EXPECT_EQ(frame("OK"), "$OK#9a");  // 0x4f + 0x4b
    EXPECT_EQ(frame(""), "$#00");
    // 0xff * 3 = 0x2fd: only the low byte is kept
    EXPECT_EQ(frame("\xff\xff\xff"), "$\xff\xff\xff#fd");
}

struct ReaderCase {
    const char *name;
    std::string bytes;
    std::vector<Event> events;
};

class GdbPacketReader : public ::testing::TestWithParam<ReaderCase> {};

// Feeding one byte per call puts a call boundary at every point of a packet, so the reader must
// carry its state, half a checksum included, from one feed() to the next.
TEST_P(GdbPacketReader, SplitsTheStreamAlikeWholeOrByteByByte) {
    const ReaderCase &c = GetParam();
    PacketReader whole;
    std::vector<Event> got;
    whole.feed(c.bytes, got);
    EXPECT_EQ(got, c.events);

    PacketReader bytewise;
    std::vector<Event> one_by_one;
    // The view covers the loop's own copy of the byte, so whatever the reader needs after this
    // call it must have copied.
    for (char b : c.bytes) bytewise.feed(std::string_view(&b, 1), one_by_one);
    EXPECT_EQ(one_by_one, c.events);
}

// Checksums cover the bytes as sent: '}' 0x7d plus ']' 0x5d gives 0xda, with no unescaping first.
// A bad packet yields one event with an empty payload, and reading picks up at the next '$'. A '$'
// inside a packet discards what came before it, so "qSup" leaves no event at all.
INSTANTIATE_TEST_SUITE_P(
    Streams, GdbPacketReader,
    ::testing::Values(ReaderCase{"AckThenPacket", "+$g#67", {{K::Ack, ""}, {K::Packet, "g"}}},
                      ReaderCase{"UpperCaseChecksum", "$OK#9A", {{K::Packet, "OK"}}},
                      ReaderCase{
                          "WrongChecksum", "$g#68$g#67", {{K::BadPacket, ""}, {K::Packet, "g"}}},
                      ReaderCase{"ChecksumNotHex", "$g#6z", {{K::BadPacket, ""}}},
                      ReaderCase{"NackAndInterrupt", "-\x03", {{K::Nack, ""}, {K::Interrupt, ""}}},
                      // 0x03 inside a packet is data, not an interrupt.
                      ReaderCase{"InterruptByteInPayload",
                                 "$X0,1:\x03#" + std::string("22"),
                                 {{K::Packet, "X0,1:\x03"}}},
                      ReaderCase{"NoiseBetweenPackets", "xyz\r\n$?#3f", {{K::Packet, "?"}}},
                      ReaderCase{"DollarRestartsPacket", "$qSup$?#3f", {{K::Packet, "?"}}},
                      ReaderCase{"EscapedBytesStayEscaped", "$}]#da", {{K::Packet, "}]"}}},
                      ReaderCase{"UnfinishedPacketGivesNothing", "$m0,4#1", {}}),
    [](const auto &info) { return std::string(info.param.name); });

// Exactly two events: the bytes past the limit must neither add events of their own nor swallow
// the '$' of the packet behind them.
TEST(GdbPacketReaderLimits, AnOverlongPacketIsRefusedAndTheNextOneRead) {
    PacketReader reader;
    std::vector<Event> got;
    const std::string huge(PacketReader::kMaxPayload + 10, 'a');
    reader.feed(frame(huge) + frame("?"), got);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].kind, K::BadPacket);
    EXPECT_EQ(got[1], (Event{K::Packet, "?"}));
}

TEST(GdbBinary, EscapesExactlyTheFourSpecialBytesAndRoundTripsAll) {
    // An escaped byte becomes '}' and the byte XOR 0x20: '#' 0x23 gives 0x03, '}' 0x7d gives ']'
    // 0x5d. The literal is split because a following b, c or e would be read as part of the hex
    // escape.
    EXPECT_EQ(escape_binary("a#b$c}d*e"),
              "a}\x03"
              "b}\x04"
              "c}]d}\x0a"
              "e");
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::string escaped = escape_binary(all);
    EXPECT_EQ(escaped.size(), all.size() + 4);
    // '}' is left out of the search because it stays in the output as the escape mark.
    for (char special : std::string("#$*")) {
        EXPECT_EQ(escaped.find(special), std::string::npos) << special;
    }
    EXPECT_EQ(unescape_binary(escaped), all);
}

TEST(GdbHex, BytesAndLittleEndianRegisters) {
    // The explicit length is needed: the literal begins with a zero byte, where a plain C string
    // would end.
    EXPECT_EQ(to_hex(std::string("\x00\x7f\xa5\xff", 4)), "007fa5ff");
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(from_hex("0aFf", bytes));
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x0a, 0xff}));
    for (const char *bad : {"abc", "0g", "-1"}) EXPECT_FALSE(from_hex(bad, bytes)) << bad;

    // Registers travel lowest byte first, so 0x080001a5 goes out as a5 01 00 08.
    EXPECT_EQ(to_hex_le(0x0800'01a5, 4), "a5010008");
    EXPECT_EQ(to_hex_le(0x3ff0'0000'0000'0000, 8), "000000000000f03f");
    std::uint64_t value = 0;
    EXPECT_TRUE(from_hex_le("a5010008", 4, value));
    EXPECT_EQ(value, 0x0800'01a5u);
    EXPECT_FALSE(from_hex_le("a50100", 4, value));  // too short for the register
}

TEST(GdbHex, NumbersUpToThirtyTwoBits) {
    struct Case {
        const char *text;
        bool ok;
        std::uint32_t value;
    };
    // The limit is on the value, not the digit count: ten digits with leading zeros pass, while
    // 100000000 needs a 33rd bit. The whole text must be hex, so a caller has to cut "12," at the
    // comma itself.
    for (const Case &c : {Case{"0", true, 0}, Case{"20000010", true, 0x2000'0010},
                          Case{"FFFFFFFF", true, 0xFFFF'FFFF}, Case{"00000000ff", true, 0xff},
                          Case{"100000000", false, 0}, Case{"", false, 0}, Case{"12,", false, 0}}) {
        SCOPED_TRACE(c.text);
        std::uint32_t value = 0;
        EXPECT_EQ(parse_hex(c.text, value), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
    }
}

}  // namespace
}  // namespace corvale::sim::gdb
