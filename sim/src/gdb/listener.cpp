/*
 * Opens a loopback TCP port for GDB, hands out a connected client and turns further ones away. The
 * constructor either leaves the socket listening or throws. accept_client() and the thread started
 * by refuse_others() accept from the same socket, so the wanted client has to be taken first. The
 * destructor wakes that thread through a pipe and joins it before closing the descriptors it uses.
 */
#include "gdb/listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include <fmt/format.h>

#include "gdb/packet.h"

namespace corvale::sim::gdb {
namespace {

constexpr int kStopPollMs = 50;  // how often a wait for a client looks at stop_requested
// A refused client gets its answers for this long at most, then the connection closes.
constexpr auto kRefusalBound = std::chrono::seconds(2);

std::string socket_message(const char *what, std::uint16_t port, int error) {
    return fmt::format("GDB server: cannot {} 127.0.0.1:{}: {}", what, port, std::strerror(error));
}

// Answers each packet the client sends with "E.<message>" (GDB shows the text as the reason
// the connection failed) until it hangs up, the bound passes or `wake` is written.
void refuse(int client, const std::string &message, int wake) {
    // The plus sign acknowledges the client's packet, and the framed error follows as its reply.
    const std::string reply = "+" + frame("E." + message);
    const auto deadline = std::chrono::steady_clock::now() + kRefusalBound;
    char buffer[1024];
    for (;;) {
        // The time left is worked out anew on each pass, so a client that keeps sending cannot
        // stretch the bound: 1500 ms in, the next wait is at most 500 ms.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready[2] = {{client, POLLIN, 0}, {wake, POLLIN, 0}};
        if (left.count() <= 0 || ::poll(ready, 2, static_cast<int>(left.count())) <= 0 ||
            ready[1].revents != 0)
            break;
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        // Only input with a packet start is answered; a bare acknowledgement gets no reply.
        if (std::memchr(buffer, '$', static_cast<std::size_t>(n)) &&
            ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL) < 0)
            break;
    }
    ::shutdown(client, SHUT_WR);
    ::close(client);
}

}  // namespace

Listener::Listener(std::uint16_t port) : port_(port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) throw ListenError(socket_message("open a socket for", port, errno), false);
    // Without this option a restart could fail to bind while connections of the previous run
    // linger in TIME_WAIT.
    const int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd_, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(fd_, 4) != 0) {
        // The error is saved first because close() may overwrite errno.
        const int error = errno;
        ::close(fd_);
        const bool in_use = error == EADDRINUSE;
        throw ListenError(
            socket_message("listen on", port, error) +
                (in_use ? " (another program has it; --gdb 0 picks a free port)" : ""),
            in_use);
    }
    // With port 0 the system picks the port, so the bound address is read back for port_ to hold
    // the real number.
    socklen_t length = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &length);
    port_ = ntohs(address.sin_port);
}

Listener::~Listener() {
    if (refuser_.joinable()) {
        // The byte is never read, so the pipe stays readable: it ends a refusal in progress and
        // then refuse_loop() as well.
        const char byte = 0;
        [[maybe_unused]] const ssize_t n = ::write(wake_[1], &byte, 1);
        refuser_.join();
        ::close(wake_[0]);
        ::close(wake_[1]);
    }
    ::close(fd_);
}

std::optional<int> Listener::accept_client(const std::function<bool()> &stop_requested) {
    pollfd ready{fd_, POLLIN, 0};
    for (;;) {
        if (stop_requested && stop_requested()) return std::nullopt;
        const int n = ::poll(&ready, 1, stop_requested ? kStopPollMs : -1);
        if (n < 0 && errno != EINTR) {
            throw std::runtime_error(socket_message("accept a client on", port_, errno));
        }
        // A timeout or a signal leads back to the stop check.
        if (n <= 0) continue;
        const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) {
            // One small packet per step: send each at once.
            const int on = 1;
            ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            return client;
        }
        // A client that gave up before being accepted is no failure of the listener, so the wait
        // goes on.
        if (errno != EINTR && errno != ECONNABORTED && errno != EAGAIN) {
            throw std::runtime_error(socket_message("accept a client on", port_, errno));
        }
    }
}

void Listener::refuse_others(std::string message) {
    // A second call changes nothing; the first message stays in use.
    if (refuser_.joinable()) return;
    if (::pipe2(wake_, O_CLOEXEC) != 0) return;  // others then wait in the queue: no worse
    refuser_ = std::thread([this, message = std::move(message)] { refuse_loop(message); });
}

void Listener::refuse_loop(const std::string &message) {
    for (;;) {
        pollfd ready[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(ready, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (ready[1].revents != 0) return;
        if (ready[0].revents == 0) continue;
        const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        // Clients are refused one at a time, so others wait in the queue meanwhile.
        if (client >= 0) refuse(client, message, wake_[0]);
    }
}

}  // namespace corvale::sim::gdb
