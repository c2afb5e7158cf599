// The client end of a GDB remote-protocol connection, for driving the server in tests. It frames
// and checks packets with its own code (not the server's), acknowledges in ack mode, and bounds
// every read so that a silent server fails the test instead of hanging it.
#pragma once

#include <string>
#include <string_view>

namespace corvale::test {

class WireClient {
  public:
    explicit WireClient(int fd) : fd_(fd) {}

    void write_raw(std::string_view bytes);
    // The next byte from the server; '\0' if none came within the bound (or the server closed).
    char read_byte();
    // Sends a packet and, in ack mode, expects '+'.
    void send(std::string_view payload);
    // The next packet's payload ("<no packet>" if none came, "<bad checksum>" if mangled); in
    // ack mode it is acknowledged.
    std::string receive();
    std::string exchange(std::string_view payload) {
        send(payload);
        return receive();
    }
    // Whether the server closed the connection (nothing more to read).
    bool closed();

    bool ack_mode = true;
    static std::string framed(std::string_view payload);  // "$payload#xx"

  private:
    int fd_;
};

}  // namespace corvale::test
