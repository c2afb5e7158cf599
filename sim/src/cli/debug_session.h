// --gdb PORT: before the run, serve one GDB client on the board (the firmware is loaded and at
// its reset state); after the client detaches the run goes on as usual.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "corvale/sim/board.h"
#include "gdb/board_target.h"

namespace corvale::sim::cli {

// What the run around the session lends it.
struct DebugHooks {
    std::function<bool()> stop_requested;  // SIGINT/SIGTERM: the wait or the session ends
    gdb::RunControl control;               // how a continue runs: slices, view, pacing, limits
    std::function<void(const std::string &)> say;  // a line for the user (stderr by default)
};

// Listens on 127.0.0.1:port (0: any free port), tells on stderr where, serves the one client
// (refusing others in words) and returns whether the run goes on: false when the client killed
// the target, the run ended while attached, or a stop was asked for. Throws
// CliError(kExitPortInUse) when the port cannot be listened on.
bool serve_debugger(Board &board, std::uint16_t port, const DebugHooks &hooks = {});

}  // namespace corvale::sim::cli
