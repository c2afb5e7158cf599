/*
 * Turns bytes from the client into protocol events, and reply payloads into framed packets.
 * Incoming bytes go through PacketReader::feed, a state machine that keeps its place between
 * calls, so a packet may arrive in pieces. The payload it hands out is still escaped or in hex;
 * the decoders here undo that once the caller knows the packet's kind. Apart from the reader, the
 * functions hold no state.
 */
#include "gdb/packet.h"

namespace corvale::sim::gdb {
namespace {

constexpr char kDigits[] = "0123456789abcdef";

// Takes upper case too, though kDigits writes lower. The -1 for other characters must be tested
// before the value is shifted into a byte.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool needs_escape(char c) {
    return c == '#' || c == '$' || c == '}' || c == '*';
}

constexpr char kEscape = '}';
constexpr char kInterrupt = 0x03;

}  // namespace

// Summed as unsigned bytes, wrapping at 256: "OK" is 0x4f + 0x4b = 0x9a, so frame gives "$OK#9a".
std::uint8_t checksum(std::string_view payload) {
    std::uint8_t sum = 0;
    for (char c : payload) sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(c));
    return sum;
}

std::string frame(std::string_view payload) {
    const std::uint8_t sum = checksum(payload);
    std::string out;
    out.reserve(payload.size() + 4);
    out += '$';
    out += payload;
    out += '#';
    out += kDigits[sum >> 4];
    out += kDigits[sum & 0xF];
    return out;
}

std::string escape_binary(std::string_view data) {
    std::string out;
    out.reserve(data.size());
    for (char c : data) {
        if (needs_escape(c)) {
            out += kEscape;
            // '#' (0x23) goes out as '}' and 0x03; the same XOR in unescape_binary brings it back.
            out += static_cast<char>(c ^ 0x20);
        } else {
            out += c;
        }
    }
    return out;
}

std::string unescape_binary(std::string_view data) {
    std::string out;
    out.reserve(data.size());
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (data[i] != kEscape) {
            out += data[i];
        } else if (i + 1 < data.size()) {
            out += static_cast<char>(data[++i] ^ 0x20);
        }
    }
    return out;
}

std::string to_hex(const std::uint8_t *data, std::size_t size) {
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 0xF];
    }
    return out;
}

std::string to_hex(std::string_view bytes) {
    return to_hex(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
}

// An odd length leaves `out` as it was, but a bad digit further on leaves the bytes decoded before
// it.
bool from_hex(std::string_view text, std::vector<std::uint8_t> &out) {
    if (text.size() % 2 != 0) return false;
    out.clear();
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int hi = hex_value(text[i]), lo = hex_value(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
    }
    return true;
}

// 0x20000010 in 4 bytes becomes "10000020".
std::string to_hex_le(std::uint64_t value, unsigned bytes) {
    std::uint8_t raw[8] = {};
    for (unsigned i = 0; i < bytes && i < 8; ++i)
        raw[i] = static_cast<std::uint8_t>(value >> (8 * i));
    return to_hex(raw, bytes);
}

bool from_hex_le(std::string_view text, unsigned bytes, std::uint64_t &value) {
    std::vector<std::uint8_t> raw;
    // The size test runs first, so from_hex yields exactly `bytes` bytes and no shift below passes
    // 56; `value` changes only on success.
    if (bytes > 8 || text.size() != 2 * bytes || !from_hex(text, raw)) return false;
    value = 0;
    for (unsigned i = 0; i < bytes; ++i) value |= std::uint64_t{raw[i]} << (8 * i);
    return true;
}

bool parse_hex(std::string_view text, std::uint32_t &value) {
    if (text.empty()) return false;
    std::uint64_t v = 0;
    for (char c : text) {
        const int d = hex_value(c);
        if (d < 0) return false;
        v = v << 4 | static_cast<unsigned>(d);
        // Tested after each digit, so the 64-bit `v` cannot wrap however long the text is; leading
        // zeros do not count against the limit.
        if (v > 0xFFFF'FFFFu) return false;
    }
    value = static_cast<std::uint32_t>(v);
    return true;
}

void PacketReader::feed(std::string_view bytes, std::vector<Event> &out) {
    for (char c : bytes) {
        switch (state_) {
            case State::Idle:
                if (c == '$') {
                    payload_.clear();
                    overflow_ = false;
                    state_ = State::Payload;
                } else if (c == '+') {
                    out.push_back({Event::Kind::Ack, {}});
                } else if (c == '-') {
                    out.push_back({Event::Kind::Nack, {}});
                } else if (c == kInterrupt) {
                    out.push_back({Event::Kind::Interrupt, {}});
                }
                break;
            case State::Payload:
                if (c == '#') {
                    state_ = State::Check1;
                } else if (c == '$') {
                    payload_.clear();
                    overflow_ = false;
                } else if (payload_.size() < kMaxPayload) {
                    payload_ += c;
                } else {
                    // Keeps reading to the '#' and its two digits, so the stream stays in step and
                    // the overlong packet ends as one BadPacket.
                    overflow_ = true;
                }
                break;
            case State::Check1:
                high_ = hex_value(c);
                state_ = State::Check2;
                break;
            case State::Check2: {
                const int low = hex_value(c);
                // The sum covers the payload as received, escapes included; a non-hex digit is -1
                // and fails here before it is shifted.
                const bool good = !overflow_ && high_ >= 0 && low >= 0 &&
                                  (high_ << 4 | low) == checksum(payload_);
                if (good) {
                    out.push_back({Event::Kind::Packet, std::move(payload_)});
                } else {
                    out.push_back({Event::Kind::BadPacket, {}});
                }
                // A moved-from string has unspecified contents, so it is emptied before reuse.
                payload_.clear();
                state_ = State::Idle;
                break;
            }
        }
    }
}

}  // namespace corvale::sim::gdb
