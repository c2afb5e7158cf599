// --gdb PORT: before the run, serve one GDB client on the board (the firmware is loaded and at
// its reset state); after the client detaches the run goes on as usual.
#pragma once

#include <cstdint>

#include "corvale/sim/board.h"

namespace corvale::sim::cli {

// Listens on 127.0.0.1:port (0: any free port), tells on stderr where, serves the one client
// and returns whether the run goes on (false when the client killed the target). Throws
// CliError(kExitBadOption) when the port cannot be listened on.
bool serve_debugger(Board &board, std::uint16_t port);

}  // namespace corvale::sim::cli
