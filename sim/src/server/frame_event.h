// The "frame" event: what the page draws and shows after each published frame, as JSON:
//   t, cycles, frames, hz      virtual seconds, processor cycles, panel uploads, HCLK
//   speed, pace, running       virtual seconds per real second lately, "realtime" "tenth" "fast"
//   panel                      the image (panel_bits.h), brightness, display on
//   text                       the panel's text lines as the firmware's font reads them
//   led, button, listening     LD2 lit, B1 pressed, USART2 takes input
//   accel                      [x, y, z] in g, what the sensor gives now
//   driver, pages              the page that drives, how many watch
#pragma once

#include <cstdint>
#include <string>

#include "server/session.h"

namespace corvale::sim::server {

struct RunnerStatus {
    double speed = 0;
    const char *pace = "realtime";
    bool running = true;
    std::uint64_t driver = 0;
    std::size_t pages = 0;
};

std::string frame_event(Session &session, const RunnerStatus &status);

}  // namespace corvale::sim::server
