/*
 * Decides, from the order in which packets, acknowledgements and interrupts arrive, when the
 * target has to halt. The interrupt mark travels with its resume: from the queue entry into
 * current_interrupted_ in take(), and from there into the result of start_run(). Once the phase is
 * Running, an interrupt makes on_event() return true instead.
 */
#include "gdb/session_state.h"

namespace corvale::sim::gdb {

using Kind = PacketReader::Event::Kind;

bool is_resume(std::string_view p) {
    return p.starts_with('c') || p.starts_with('s') || p.starts_with('C') || p.starts_with('S') ||
           p.starts_with("vCont;");
}

bool SessionState::on_event(PacketReader::Event event) {
    switch (event.kind) {
        case Kind::Interrupt:
            if (phase_ == Phase::Running) return true;
            if (!queue_.empty()) {
                Incoming &last = queue_.back();
                if (!last.bad && is_resume(last.payload)) last.interrupted = true;
            } else if (current_resume_) {
                current_interrupted_ = true;
            }
            return false;
        case Kind::Ack:
        case Kind::Nack:
            // The first answer stands: after '+', a '-' in the same wait is counted as dropped.
            if (phase_ == Phase::AwaitingAck && !ack_) {
                ack_ = event.kind == Kind::Ack;
            } else {
                ++dropped_;
            }
            return false;
        case Kind::Packet:
        case Kind::BadPacket:
            if (closed_ || queue_.size() >= kMaxQueued) {
                ++dropped_;  // unacknowledged: a client in ack mode sends it again
                return false;
            }
            queue_.push_back({event.kind == Kind::BadPacket, std::move(event.payload), false});
            return false;
    }
    return false;
}

bool SessionState::on_hang_up() {
    closed_ = true;
    return phase_ == Phase::Running;
}

bool SessionState::on_stop_request() {
    stopping_ = true;
    return phase_ == Phase::Running;
}

std::optional<SessionState::Incoming> SessionState::take() {
    if (queue_.empty() || stopping_) return std::nullopt;
    Incoming next = std::move(queue_.front());
    queue_.pop_front();
    // A bad packet is no resume even if its payload starts with 'c', so no interrupt can attach to
    // it.
    current_resume_ = !next.bad && is_resume(next.payload);
    current_interrupted_ = next.interrupted;
    return next;
}

void SessionState::finish() {
    current_resume_ = current_interrupted_ = false;
    phase_ = Phase::Idle;
}

void SessionState::expect_ack() {
    phase_ = Phase::AwaitingAck;
    ack_.reset();
}

std::optional<bool> SessionState::ack_answer() const {
    // An answer already in ack_ wins over a queued packet, so '-' followed by a packet still gives
    // false.
    if (ack_) return ack_;
    if (!queue_.empty()) return true;
    return std::nullopt;
}

void SessionState::end_ack_wait() {
    phase_ = Phase::Idle;
    ack_.reset();
}

bool SessionState::start_run() {
    // Must be read before the next line clears current_interrupted_, or an interrupt that came
    // after take() would be lost.
    const bool stop_at_once = current_interrupted_ || closed_ || stopping_;
    current_resume_ = current_interrupted_ = false;
    phase_ = Phase::Running;
    return stop_at_once;
}

void SessionState::end_run() {
    phase_ = Phase::Idle;
}

}  // namespace corvale::sim::gdb
