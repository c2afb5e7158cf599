// What the GDB server knows of its connection, in one place: the packets received and not yet
// handled, whether a reply waits for its acknowledgement and which came, whether the target runs
// and whether the client has gone. The reader thread feeds it what arrives, serve() what it does;
// both under the server's one lock. It does no I/O: each input says what to do, so a table of
// event sequences tests it directly.
//
// An interrupt (0x03) belongs to the last resume packet before it in the stream: it halts the
// run under way, or marks a resume packet still queued (or taken and not yet started) so that
// its run stops at once. One that crossed a stop reply finds no resume and is dropped. Bytes the
// server waits for nothing on (acknowledgements outside a reply's wait, packets beyond the
// queue's bound) are dropped, so a client cannot make it hold more than a few packets.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

#include "gdb/packet.h"

namespace corvale::sim::gdb {

class SessionState {
  public:
    static constexpr std::size_t kMaxQueued = 8;  // GDB sends one packet and waits for its reply

    enum class Phase {
        Idle,         // halted: handling a packet or waiting for one
        AwaitingAck,  // a reply went out in ack mode
        Running,      // the target runs a resume
    };
    struct Incoming {
        bool bad = false;  // a checksum that did not match: ask again
        std::string payload;
        bool interrupted = false;  // a resume with an interrupt after it
    };

    // The reader's inputs. Each returns whether the target must be asked to halt now.
    bool on_event(PacketReader::Event event);
    bool on_hang_up();       // the client went away
    bool on_stop_request();  // the session is to end (a stop signal): no packet is taken again

    // serve()'s side.
    bool has_input() const { return !queue_.empty(); }
    bool closed() const { return closed_; }
    bool stopping() const { return stopping_; }
    // The next packet, which is being handled until finish(); none once stopping.
    std::optional<Incoming> take();
    void finish();      // that packet is done
    void expect_ack();  // a reply went out and waits for '+'
    // The acknowledgement that came ('+' true, '-' false), if any; a packet that came instead
    // stands for '+'. Either ends the wait.
    std::optional<bool> ack_answer() const;
    void end_ack_wait();
    // The handled packet starts the target: returns whether its run must stop at once (an
    // interrupt came for it, the client has gone, or the session is stopping).
    bool start_run();
    void end_run();

    Phase phase() const { return phase_; }
    std::size_t dropped() const { return dropped_; }

  private:
    std::deque<Incoming> queue_;
    Phase phase_ = Phase::Idle;
    std::optional<bool> ack_;
    bool current_resume_ = false;       // the packet being handled is a resume not yet started
    bool current_interrupted_ = false;  // ... with an interrupt for it
    bool closed_ = false;
    bool stopping_ = false;
    std::size_t dropped_ = 0;
};

// Packets after which the target runs until it stops.
bool is_resume(std::string_view payload);

}  // namespace corvale::sim::gdb
