/*
 * Turns SPI and I2C transactions into JSON objects of one line each and streams them out. The text
 * is put together with format strings, with names escaped by json_string and data bytes spelled
 * out by hex_bytes. TraceWriter adds the newline and flushes after each object, so the lines
 * before an abrupt end of the run have already left the stream's buffer.
 */
#include "view/trace.h"

#include <fmt/format.h>

namespace corvale::sim {

namespace {

std::string json_string(const std::string &text) {
    std::string out = "\"";
    for (char c : text) {
        // Where char is signed, a byte from 0x80 up would be negative and pass for a control
        // character; as unsigned it is copied unchanged, which keeps UTF-8 intact.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            out += fmt::format("\\u{:04x}", u);
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace

std::string hex_bytes(const std::vector<std::uint8_t> &bytes) {
    // By hand: a page's frame event carries some 4000 of these bytes.
    static constexpr char kDigits[] = "0123456789abcdef";
    // Two digits and a space per byte, less the last space: 3 bytes take 8 characters. Empty input
    // is handled apart because 0 * 3 - 1 would wrap around.
    std::string out(bytes.empty() ? 0 : bytes.size() * 3 - 1, ' ');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out[i * 3] = kDigits[bytes[i] >> 4];
        out[i * 3 + 1] = kDigits[bytes[i] & 0xF];
    }
    return out;
}

std::string trace_json(const SpiBus::Transaction &t, bool unfinished) {
    std::string dc;
    if (t.device == SpiBus::kPanelName) {  // only the panel reads D/C
        std::string dc_each;
        bool mixed = false;
        for (bool level : t.dc) {
            dc_each += level ? 'd' : 'c';
            mixed = mixed || level != t.dc.front();
        }
        // The fragment brings its own trailing comma, so for other devices it can stay empty and
        // the object is still valid JSON.
        dc = fmt::format(R"("dc":"{}",)", t.data_mode ? "data" : "command");
        if (mixed) dc += fmt::format(R"("dc_each":"{}",)", dc_each);
    }
    return fmt::format(
        R"({{"device":{},{}"mosi":"{}","miso":"{}","start_cycle":{},"end_cycle":{}{}}})",
        json_string(t.device), dc, hex_bytes(t.mosi), hex_bytes(t.miso), t.start,
        unfinished ? "null" : std::to_string(t.end), unfinished ? R"(,"unfinished":true)" : "");
}

std::string trace_json(const I2cBus::Transaction &t, bool unfinished) {
    std::string acks;
    for (bool ack : t.acks) acks += ack ? 'a' : 'n';
    return fmt::format(
        R"({{"bus":"i2c","device":{},"address":"0x{:02x}","rw":"{}","ack":{},"bytes":"{}",)"
        R"("acks":"{}","start_cycle":{},"end_cycle":{}{}}})",
        json_string(t.device), t.address, t.read ? "read" : "write", t.ack ? "true" : "false",
        hex_bytes(t.bytes), acks, t.start, unfinished ? "null" : std::to_string(t.end),
        unfinished ? R"(,"unfinished":true)" : "");
}

void TraceWriter::write(const I2cBus::Transaction &transaction, bool unfinished) {
    out_ << trace_json(transaction, unfinished) << '\n';
    out_.flush();
}

void TraceWriter::write(const SpiBus::Transaction &transaction, bool unfinished) {
    out_ << trace_json(transaction, unfinished) << '\n';
    out_.flush();
}

}  // namespace corvale::sim
