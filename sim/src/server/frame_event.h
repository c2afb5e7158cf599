// The "frame" event: what the page draws and shows after each published frame, as JSON:
//   t, cycles, frames, hz      virtual seconds, processor cycles, panel uploads, HCLK
//   speed, pace, running       virtual seconds per real second lately, "realtime" "tenth" "fast"
//   panel                      the image (web/json.h's panel_bits, in base64)
//   text                       the panel's text lines as the firmware's font reads them
//   led, button, listening     LD2 lit, B1 pressed, USART2 takes input
//   accel                      [x, y, z] in g, what the sensor gives now
//   rows                       the bus rows of the pass that made the frame (web/json.h's shape)
//   past                       false live; true while a scrubbed moment is shown
//   history                    [first, last] processor cycles the scrubber covers
//   driver, pages              the page that drives, how many watch
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "web/bus_rows.h"
#include "web/session.h"

namespace corvale::sim {
class Board;
}

namespace corvale::sim::server {

struct RunnerStatus {
    double speed = 0;
    const char *pace = "realtime";
    bool running = true;
    bool past = false;
    Cycle history_first = 0, history_last = 0;
    std::uint64_t driver = 0;
    std::size_t pages = 0;
};

std::string frame_event(const Board &board, const web::FrameState &state,
                        const std::vector<web::BusRow> &rows, const RunnerStatus &status);

}  // namespace corvale::sim::server
