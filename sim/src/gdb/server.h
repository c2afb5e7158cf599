// A GDB remote-serial-protocol server for one client on one connected stream socket, in GDB's
// all-stop mode with one thread. A reader thread takes bytes off the socket while the target
// runs, so an interrupt (0x03) reaches the target at once; everything else is handled on the
// thread that called serve(). What the two share is a SessionState, under one lock.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "gdb/packet.h"
#include "gdb/session_state.h"
#include "gdb/target.h"

namespace corvale::sim::gdb {

enum class SessionEnd {
    Detached,      // D: the target goes on without the debugger
    Killed,        // k or vKill
    Disconnected,  // the client went away without either
    Ended,         // the run ended while attached (its limit, or asked to stop): GDB was told
};

class Server {
  public:
    static constexpr std::size_t kPacketSize = 0x1000;  // the largest packet we accept

    // `fd` stays owned by the caller; the server shuts it down when the session ends.
    // `stop_requested`, polled while the session waits, ends it (Ended) when it turns true.
    Server(int fd, DebugTarget &target, std::function<bool()> stop_requested = {});
    ~Server();
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    SessionEnd serve();

  private:
    void read_loop();
    bool wait_readable();   // false: asked to stop
    bool state_stopping();  // takes the lock
    // nullopt: the client went away, or the session is stopping.
    std::optional<SessionState::Incoming> next_packet();
    bool write_raw(std::string_view bytes);
    bool send(std::string_view payload);  // waits for the acknowledgement in ack mode

    // Handles one packet; a value ends the session.
    std::optional<SessionEnd> handle(const std::string &packet);
    std::optional<SessionEnd> resume(bool step, std::optional<std::uint32_t> address);
    void query(const std::string &packet);
    void vpacket(const std::string &packet, std::optional<SessionEnd> &end);
    void read_memory(const std::string &packet);
    void write_memory(const std::string &packet, bool binary);
    void breakpoint(const std::string &packet, bool insert);
    void monitor(std::string_view hex_command);
    void send_output(std::string_view text);
    void forward_output();  // while the target runs
    std::string stop_reply();

    int fd_;
    DebugTarget &target_;
    std::mutex mutex_;
    std::condition_variable changed_;
    SessionState state_;
    std::function<bool()> stop_requested_;
    std::thread reader_;

    bool ack_mode_ = true;
    bool client_swbreak_ = false, client_hwbreak_ = false;
    std::optional<StopEvent> last_stop_;  // none yet: stopped at reset
};

}  // namespace corvale::sim::gdb
