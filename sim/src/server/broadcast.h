// What the board thread tells the attached pages, as Server-Sent Events. Each page has its own
// mailbox: the latest frame only (a newer one replaces one not yet sent, so a page that reads
// slowly sees fewer frames, never older ones) and a bounded queue of other events (console
// bytes, notes), whose oldest entries go when it is full. Publishing never waits for a page:
// the board thread only takes the lock to swap strings in.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace corvale::sim::server {

class Broadcast {
  public:
    static constexpr std::size_t kQueuedEvents = 256;  // per page, beyond it the oldest goes

    // One SSE message: "event: NAME\ndata: DATA\n\n" (DATA holds no newline: JSON).
    static std::string message(const std::string &name, const std::string &data);

    std::uint64_t attach();  // a new page's id; the first page attached drives
    void detach(std::uint64_t id);
    std::size_t pages() const;
    // The page that drives the board (0: none attached); a page may take over.
    std::uint64_t driver() const;
    bool take_control(std::uint64_t id);  // false: no such page

    void publish_frame(const std::string &message);  // replaces each page's unsent frame
    void publish_event(const std::string &message);  // queued for each page
    void send_to(std::uint64_t id, const std::string &message);

    // For a page's sender: what is waiting, once something is or after `wait` (then empty);
    // std::nullopt once the page is detached or the broadcast closed.
    std::optional<std::string> take(std::uint64_t id, std::chrono::milliseconds wait);
    std::uint64_t frames_dropped(std::uint64_t id) const;  // replaced before they were sent
    void close();                                          // wakes every sender for good

  private:
    struct Mailbox {
        std::string frame;
        std::deque<std::string> events;
        std::uint64_t dropped = 0;
    };
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::map<std::uint64_t, Mailbox> boxes_;
    std::uint64_t next_id_ = 1;
    std::uint64_t driver_ = 0;
    bool closed_ = false;
};

}  // namespace corvale::sim::server
