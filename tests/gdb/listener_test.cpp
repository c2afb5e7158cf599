// The listening socket: loopback only, a chosen port when asked for 0, a clear error when the
// port is taken.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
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
    const std::string port_hex = fmt::format(":{:04X}", port);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        if (state == "0A" && local.size() > 5 && local.substr(local.size() - 5) == port_hex) {
            return local.substr(0, local.size() - 5);
        }
    }
    return {};
}

TEST(GdbListener, ChoosesAPortOnLoopbackOnlyAndAcceptsAClient) {
    Listener listener(0);
    ASSERT_NE(listener.port(), 0);
    EXPECT_EQ(listening_address(listener.port()), "0100007F");

    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(listener.port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    const int served = listener.accept_client();
    EXPECT_EQ(::write(client, "+", 1), 1);
    char byte = 0;
    EXPECT_EQ(::read(served, &byte, 1), 1);
    EXPECT_EQ(byte, '+');
    ::close(served);
    ::close(client);
}

TEST(GdbListener, APortInUseIsAOneLineError) {
    Listener first(0);
    try {
        Listener second(first.port());
        FAIL() << "a second listener on the same port";
    } catch (const std::runtime_error &e) {
        const std::string message = e.what();
        EXPECT_NE(message.find(fmt::format("127.0.0.1:{}", first.port())), std::string::npos)
            << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
}

}  // namespace
}  // namespace corvale::sim::gdb
