/*
 * Sends packets whole but reads them a byte at a time, so nothing beyond the current packet leaves
 * the socket. The time bound therefore applies to each byte, not to a packet. The descriptor is
 * borrowed: its owner closes it.
 */
#include "wire_client.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

#include <gtest/gtest.h>

namespace corvale::test {
namespace {

constexpr int kBoundMs = 20'000;  // a bound on a wait, not a measurement

}  // namespace

std::string WireClient::framed(std::string_view payload) {
    unsigned sum = 0;
    // The checksum is the byte sum modulo 256: "OK" is 0x4F + 0x4B = 0x9A, framed as "$OK#9a".
    for (char c : payload) sum += static_cast<unsigned char>(c);
    char tail[4];
    std::snprintf(tail, sizeof tail, "#%02x", sum & 0xFF);
    return "$" + std::string(payload) + tail;
}

void WireClient::write_raw(std::string_view bytes) {
    // MSG_NOSIGNAL turns a write to a closed peer into a failed assertion instead of a SIGPIPE.
    ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
}

char WireClient::read_byte() {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, kBoundMs) != 1) return '\0';
    char c = 0;
    return ::recv(fd_, &c, 1, 0) == 1 ? c : '\0';
}

bool WireClient::closed() {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, kBoundMs) != 1) return false;
    char c = 0;
    // Peeking leaves a waiting byte for the next read; unread data counts as not closed.
    return ::recv(fd_, &c, 1, MSG_PEEK) == 0;
}

void WireClient::send(std::string_view payload) {
    write_raw(framed(payload));
    if (ack_mode) {
        EXPECT_EQ(read_byte(), '+') << "no acknowledgement of " << payload;
    }
}

std::string WireClient::receive() {
    char c = 0;
    do {
        c = read_byte();
        if (c == '\0') return "<no packet>";
    } while (c != '$');
    std::string payload;
    while ((c = read_byte()) != '#') {
        if (c == '\0') return "<no packet>";
        payload += c;
    }
    const std::string digits{read_byte(), read_byte()};
    // Skips '$', the payload and '#'. A mismatch returns before any '+' is sent.
    if (framed(payload).substr(payload.size() + 2) != digits) return "<bad checksum>";
    if (ack_mode) write_raw("+");
    return payload;
}

}  // namespace corvale::test
