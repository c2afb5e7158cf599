// The listening socket: loopback only, a chosen port when asked for 0, a clear error when the
// port is taken, a wait that a stop request ends, and other clients refused in words.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <poll.h>

#include <atomic>
#include <fstream>
#include <thread>
#include <sstream>
#include <stdexcept>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "gdb/listener.h"

namespace corvale::sim::gdb {
namespace {

// The local address of the listening TCP socket on `port`, as /proc/net/tcp lists it
// ("0100007F" is 127.0.0.1, "00000000" any address), or empty.
std::string listening_address(std::uint16_t port) {
    std::ifstream table("/proc/self/net/tcp");
    std::string line;
    // The table prints ports as four upper-case hex digits, so port 8080 is looked up as ":1F90".
    const std::string port_hex = fmt::format(":{:04X}", port);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        // State 0A is a listening socket; without that check an accepted connection on the same
        // local port could match. The size test keeps the subtraction from wrapping on a short
        // field, and the heading line fails the state test.
        if (state == "0A" && local.size() > 5 && local.substr(local.size() - 5) == port_hex) {
            return local.substr(0, local.size() - 5);
        }
    }
    return {};
}

// Returns a connected blocking socket that the caller must close, or -1. The kernel completes the
// handshake from the listen backlog, so a test can connect first and call accept_client()
// afterwards on the same thread.
int connect_to(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Everything the peer sends until it closes, within a bound.
std::string read_to_end(int fd) {
    std::string text;
    char buffer[512];
    pollfd ready{fd, POLLIN, 0};
    // The ten seconds bound each wait, not the whole read. On a timeout poll gives 0 and the text
    // so far is returned, so a peer that never closes can't hang the test.
    while (::poll(&ready, 1, 10'000) == 1) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

TEST(GdbListener, ChoosesAPortOnLoopbackOnlyAndAcceptsAClient) {
    Listener listener(0);
    ASSERT_NE(listener.port(), 0);
    EXPECT_EQ(listening_address(listener.port()), "0100007F");

    const int client = connect_to(listener.port());
    ASSERT_GE(client, 0);
    const auto accepted = listener.accept_client();
    ASSERT_TRUE(accepted);
    const int served = *accepted;
    EXPECT_EQ(::write(client, "+", 1), 1);
    char byte = 0;
    EXPECT_EQ(::read(served, &byte, 1), 1);
    EXPECT_EQ(byte, '+');
    ::close(served);
    ::close(client);
}

TEST(GdbListener, APortInUseIsAOneLineErrorThatSaysSo) {
    Listener first(0);
    try {
        Listener second(first.port());
        FAIL() << "a second listener on the same port";
    } catch (const ListenError &e) {
        EXPECT_TRUE(e.in_use());
        const std::string message = e.what();
        EXPECT_NE(message.find(fmt::format("127.0.0.1:{}", first.port())), std::string::npos)
            << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
}

TEST(GdbListener, AStopRequestEndsTheWaitForAClient) {
    Listener listener(0);
    // Atomic because the helper thread writes it while the predicate reads it; the join below
    // keeps it alive until that thread is done.
    std::atomic<bool> stop = false;
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop = true;
    });
    EXPECT_FALSE(listener.accept_client([&] { return stop.load(); }).has_value());
    later.join();
}

TEST(GdbListener, AnotherClientIsRefusedInWordsWhileOneIsServed) {
    Listener listener(0);
    const int first = connect_to(listener.port());
    ASSERT_GE(first, 0);
    const auto served = listener.accept_client();
    ASSERT_TRUE(served);
    listener.refuse_others("busy: one client at a time");

    const int second = connect_to(listener.port());
    ASSERT_GE(second, 0);
    // The two hex digits are the sum of the payload's characters modulo 256: 1079 - 1024 = 55, or
    // 0x37.
    const std::string probe = "$qSupported#37";
    // With MSG_NOSIGNAL, a connection the listener has already closed makes send fail here instead
    // of killing the test with SIGPIPE.
    ASSERT_EQ(::send(second, probe.data(), probe.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(probe.size()));
    ::shutdown(second, SHUT_WR);
    // The plus acknowledges the probe, then comes an error packet whose payload sums to 2486,
    // which is 0xb6 modulo 256.
    EXPECT_EQ(read_to_end(second), "+$E.busy: one client at a time#b6");
    ::close(second);

    // The first client's connection is untouched.
    EXPECT_EQ(::write(first, "+", 1), 1);
    char byte = 0;
    EXPECT_EQ(::read(*served, &byte, 1), 1);
    ::close(*served);
    ::close(first);
}

}  // namespace
}  // namespace corvale::sim::gdb
