// The GDB remote serial protocol's framing: "$payload#xx" with xx the modulo-256 sum of the
// payload bytes in two hex digits, '+'/'-' acknowledgements, the 0x03 interrupt byte, and the
// escape of binary data ('}' then the byte XOR 0x20, for '#', '$', '}' and '*'). GDB never sends
// run-length encoded packets, and this server never sends them either.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvale::sim::gdb {

std::uint8_t checksum(std::string_view payload);
std::string frame(std::string_view payload);  // "$payload#xx"; the payload is sent as it stands

// Binary data inside a packet (X writes, qXfer replies).
std::string escape_binary(std::string_view data);
std::string unescape_binary(std::string_view data);  // a trailing lone '}' is dropped

// Hex text: two lower-case digits per byte, in memory order.
std::string to_hex(const std::uint8_t *data, std::size_t size);
std::string to_hex(std::string_view bytes);
bool from_hex(std::string_view text, std::vector<std::uint8_t> &out);  // false: odd or not hex
// A register value as GDB sends it: `bytes` bytes, least significant first.
std::string to_hex_le(std::uint64_t value, unsigned bytes);
bool from_hex_le(std::string_view text, unsigned bytes, std::uint64_t &value);
// A number in hex digits, most significant first ("20000010"); false if empty, not hex, or
// more than 32 bits.
bool parse_hex(std::string_view text, std::uint32_t &value);

// Splits an incoming byte stream into what the client sent.
class PacketReader {
  public:
    struct Event {
        enum class Kind {
            Packet,     // a packet with a good checksum: payload holds its contents
            BadPacket,  // a packet whose checksum does not match, or that grew too long
            Ack,        // '+'
            Nack,       // '-': resend the last packet
            Interrupt,  // 0x03 outside a packet
        };
        Kind kind;
        std::string payload;
        bool operator==(const Event &) const = default;
    };
    static constexpr std::size_t kMaxPayload = 64 * 1024;

    // Appends the events the bytes complete. Bytes outside packets that mean nothing are
    // skipped; a '$' inside a packet starts it afresh (the client gave up on the first).
    void feed(std::string_view bytes, std::vector<Event> &out);

  private:
    enum class State { Idle, Payload, Check1, Check2 };
    State state_ = State::Idle;
    std::string payload_;
    bool overflow_ = false;
    int high_ = 0;  // first checksum digit
};

}  // namespace corvale::sim::gdb
