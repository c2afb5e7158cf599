/*
 * Passes messages from the publishing thread to the senders, each blocking in take() on its own
 * page's mailbox. One mutex and one condition variable serve all mailboxes, so a publish wakes all
 * waiting senders and the predicate in take() tells each whether there is something for it.
 */
#include "server/broadcast.h"

namespace corvale::sim::server {

std::string Broadcast::message(const std::string &name, const std::string &data) {
    std::string out;
    out.reserve(name.size() + data.size() + 16);
    out += "event: ";
    out += name;
    out += "\ndata: ";
    out += data;
    out += "\n\n";
    return out;
}

std::uint64_t Broadcast::attach() {
    std::lock_guard lock(mutex_);
    // Ids start at 1 and are not reused, which leaves 0 free to mean that no page drives.
    const std::uint64_t id = next_id_++;
    boxes_[id];
    if (driver_ == 0) driver_ = id;
    return id;
}

void Broadcast::detach(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    boxes_.erase(id);
    // The page attached longest takes over the board.
    if (driver_ == id) driver_ = boxes_.empty() ? 0 : boxes_.begin()->first;
    // A sender still waiting for this id wakes, finds its mailbox gone and ends.
    ready_.notify_all();
}

std::size_t Broadcast::pages() const {
    std::lock_guard lock(mutex_);
    return boxes_.size();
}

std::uint64_t Broadcast::driver() const {
    std::lock_guard lock(mutex_);
    return driver_;
}

bool Broadcast::take_control(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    if (!boxes_.contains(id)) return false;
    driver_ = id;
    return true;
}

void Broadcast::publish_frame(const std::string &message) {
    std::lock_guard lock(mutex_);
    for (auto &[id, box] : boxes_) {
        // Three frames published between two takes count as two dropped.
        if (!box.frame.empty()) ++box.dropped;
        box.frame = message;
    }
    ready_.notify_all();
}

void Broadcast::publish_event(const std::string &message) {
    std::lock_guard lock(mutex_);
    for (auto &[id, box] : boxes_) {
        if (box.events.size() == kQueuedEvents) box.events.pop_front();
        box.events.push_back(message);
    }
    ready_.notify_all();
}

void Broadcast::send_to(std::uint64_t id, const std::string &message) {
    std::lock_guard lock(mutex_);
    const auto box = boxes_.find(id);
    if (box == boxes_.end()) return;
    if (box->second.events.size() == kQueuedEvents) box->second.events.pop_front();
    box->second.events.push_back(message);
    ready_.notify_all();
}

std::optional<std::string> Broadcast::take(std::uint64_t id, std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    const auto pending = [&] {
        // Looked up afresh each time, because detach() can erase the mailbox while the wait has
        // the lock released.
        const auto box = boxes_.find(id);
        return closed_ || box == boxes_.end() || !box->second.frame.empty() ||
               !box->second.events.empty();
    };
    ready_.wait_for(lock, wait, pending);
    const auto box = boxes_.find(id);
    // Closing wins over waiting messages: what is still queued is not delivered.
    if (closed_ || box == boxes_.end()) return std::nullopt;
    // Events first: a frame may refer to console bytes or notes queued before it.
    std::string out;
    for (const std::string &event : box->second.events) out += event;
    box->second.events.clear();
    out += box->second.frame;
    // An emptied frame marks it as taken, so the next publish does not count a drop.
    box->second.frame.clear();
    return out;
}

std::uint64_t Broadcast::frames_dropped(std::uint64_t id) const {
    std::lock_guard lock(mutex_);
    const auto box = boxes_.find(id);
    return box == boxes_.end() ? 0 : box->second.dropped;
}

void Broadcast::close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    ready_.notify_all();
}

}  // namespace corvale::sim::server
