// A TCP listening socket on the loopback address only: the debugger is a local tool, and the
// board must not be reachable from other machines. One client is served; while it is, any other
// that connects is answered in words (an error reply to each packet, which GDB prints) and
// closed, so it is told at once instead of waiting for a connection that never comes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

namespace corvale::sim::gdb {

// A port that cannot be listened on: one line, and whether it was because it is taken.
class ListenError : public std::runtime_error {
  public:
    ListenError(const std::string &message, bool in_use)
        : std::runtime_error(message), in_use_(in_use) {}
    bool in_use() const { return in_use_; }

  private:
    bool in_use_;
};

class Listener {
  public:
    // Port 0 lets the system choose; port() tells which. Throws ListenError.
    explicit Listener(std::uint16_t port);
    ~Listener();
    Listener(const Listener &) = delete;
    Listener &operator=(const Listener &) = delete;

    std::uint16_t port() const { return port_; }
    // Waits for one client and returns the connected socket (the caller closes it); none if
    // `stop_requested` (polled while waiting) turned true first. Throws std::runtime_error.
    std::optional<int> accept_client(const std::function<bool()> &stop_requested = {});
    // From now until destroyed, answers every further client with `message` and closes it.
    void refuse_others(std::string message);

  private:
    void refuse_loop(const std::string &message);

    int fd_ = -1;
    std::uint16_t port_ = 0;
    int wake_[2] = {-1, -1};  // written to end refuse_loop
    std::thread refuser_;
};

}  // namespace corvale::sim::gdb
