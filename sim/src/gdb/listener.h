// A TCP listening socket on the loopback address only: the debugger is a local tool, and the
// board must not be reachable from other machines.
#pragma once

#include <cstdint>

namespace corvale::sim::gdb {

class Listener {
  public:
    // Port 0 lets the system choose; port() tells which. Throws std::runtime_error (one line).
    explicit Listener(std::uint16_t port);
    ~Listener();
    Listener(const Listener &) = delete;
    Listener &operator=(const Listener &) = delete;

    std::uint16_t port() const { return port_; }
    // Waits for one client; returns the connected socket (the caller closes it). Throws.
    int accept_client();

  private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

}  // namespace corvale::sim::gdb
