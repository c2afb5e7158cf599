// The files the page downloads of the run so far, made by replaying the session (the board is
// deterministic, so a fresh board run through the input log gives the very same traffic): the
// VCD of the pins (view/vcd.h) and the JSON trace of the bus (view/trace.h) between two cycles.
// Nothing is recorded while the board runs; a download costs one run from reset to its end.
#pragma once

#include <string>

#include "web/session.h"

namespace corvale::sim::server {

inline constexpr double kLongestDownloadSeconds = 10.0;  // a VCD holds about 7 MB a second

std::string bus_vcd(const web::Session &session, Cycle from, Cycle to);
std::string bus_trace(const web::Session &session, Cycle from, Cycle to);

}  // namespace corvale::sim::server
