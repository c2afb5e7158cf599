// What each page's mailbox holds: the latest frame only, a bounded queue of events, and the
// page that drives.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "server/broadcast.h"

namespace corvale::sim::server {
namespace {

using std::chrono::milliseconds;

// Frame 1 is replaced before the page reads, while the event queued between the two frames
// survives and is delivered ahead of frame 2.
TEST(WebBroadcast, ASlowPageGetsTheLatestFrameAfterTheEventsBeforeIt) {
    Broadcast b;
    const auto page = b.attach();
    b.publish_frame(Broadcast::message("frame", "1"));
    b.publish_event(Broadcast::message("console", "a"));
    b.publish_frame(Broadcast::message("frame", "2"));
    EXPECT_EQ(b.take(page, milliseconds(0)),
              "event: console\ndata: a\n\nevent: frame\ndata: 2\n\n");
    EXPECT_EQ(b.frames_dropped(page), 1u);
    EXPECT_EQ(b.take(page, milliseconds(1)), "");  // nothing new: empty, after the wait
}

TEST(WebBroadcast, EventsOfAPageThatDoesNotReadAreBounded) {
    Broadcast b;
    const auto slow = b.attach();
    const auto quick = b.attach();
    // The last number is 265, so with room for 256 events the ten oldest, 0 to 9, fall out and 10
    // to 265 remain.
    for (std::size_t i = 0; i < Broadcast::kQueuedEvents + 10; ++i) {
        b.publish_event(Broadcast::message("note", std::to_string(i)));
        if (i == 0) {
            // Reading event 0 here empties only the quick page's mailbox; the slow page still has
            // its own copy queued.
            EXPECT_EQ(b.take(quick, milliseconds(0)), "event: note\ndata: 0\n\n");
        }
    }
    const std::string held = *b.take(slow, milliseconds(0));
    // The newline in the pattern matters: without it, "data: 9" would also match events 90 to 99.
    EXPECT_EQ(held.find("data: 9\n"), std::string::npos);  // the oldest went
    // Searching backwards from position 0 can match only at the very start, so event 10 must come
    // first.
    EXPECT_EQ(held.rfind("event: note\ndata: 10\n\n", 0), 0u);
    EXPECT_NE(held.find("data: 265\n"), std::string::npos);
}

TEST(WebBroadcast, TheOldestPageDrivesWhenTheDriverLeaves) {
    Broadcast b;
    // Zero stands for no driver, both before the first page attaches and after the last one
    // leaves.
    EXPECT_EQ(b.driver(), 0u);
    const auto first = b.attach();
    const auto second = b.attach();
    const auto third = b.attach();
    EXPECT_EQ(b.driver(), first);
    EXPECT_TRUE(b.take_control(third));
    EXPECT_EQ(b.driver(), third);
    b.detach(third);
    // Control falls to the oldest page still attached, here the first, even though the second has
    // never driven.
    EXPECT_EQ(b.driver(), first);
    EXPECT_FALSE(b.take_control(third));  // gone
    b.detach(first);
    EXPECT_EQ(b.driver(), second);
    b.detach(second);
    EXPECT_EQ(b.driver(), 0u);
    EXPECT_EQ(b.pages(), 0u);
}

TEST(WebBroadcast, SendersEndWithTheirPageOrTheBroadcast) {
    Broadcast b;
    const auto page = b.attach();
    const auto other = b.attach();
    b.send_to(page, Broadcast::message("hello", "{}"));
    EXPECT_EQ(b.take(other, milliseconds(0)), "");  // sent to one page only
    b.detach(page);
    // No value means that the page is gone and its sender should end; an empty string, as above,
    // only means nothing to send yet.
    EXPECT_EQ(b.take(page, milliseconds(0)), std::nullopt);
    b.close();
    EXPECT_EQ(b.take(other, milliseconds(1000)), std::nullopt);  // at once, not after the wait
}

}  // namespace
}  // namespace corvale::sim::server
