/*
 * Runs one GDB session on the board from listening to closing, and tells the caller whether the
 * run goes on afterwards. The port is opened first, one client is accepted and later ones are
 * turned away; the server then drives the board through a target until the session ends. How it
 * ended decides both the line shown to the user and the result.
 */
#include "cli/debug_session.h"

#include <unistd.h>

#include <cstdio>
#include <optional>
#include <stdexcept>

#include "cli/exit_codes.h"
#include "gdb/listener.h"
#include "gdb/server.h"

namespace corvale::sim::cli {
namespace {

constexpr const char *kRefusal =
    "corvale-sim: a debugger is attached already (one client at a time)";

const char *in_words(gdb::SessionEnd end) {
    switch (end) {
        case gdb::SessionEnd::Killed:
            return "GDB killed the target";
        case gdb::SessionEnd::Detached:
            return "GDB detached, the run goes on";
        case gdb::SessionEnd::Disconnected:
            return "GDB went away, the run goes on";
        case gdb::SessionEnd::Ended:
            break;
    }
    return "the run ended with GDB attached";
}

}  // namespace

bool serve_debugger(Board &board, std::uint16_t port, const DebugHooks &hooks) {
    const auto say = [&](const std::string &line) {
        if (hooks.say) {
            hooks.say(line);
        } else {
            std::fprintf(stderr, "%s\n", line.c_str());
        }
    };
    std::optional<gdb::Listener> listener;
    try {
        listener.emplace(port);
    } catch (const gdb::ListenError &e) {
        throw CliError(kExitPortInUse, e.what());
    }
    // With port 0 the number is known only once the listener exists, so its own port is printed,
    // not the argument.
    std::fprintf(stderr, "corvale-sim: GDB server on 127.0.0.1:%u\n", listener->port());
    std::fflush(stderr);
    const std::optional<int> client = listener->accept_client(hooks.stop_requested);
    if (!client) return false;  // asked to stop before a client came
    listener->refuse_others(kRefusal);
    gdb::SessionEnd end;
    {
        // The inner scope destroys the server and then the target it refers to before the client's
        // descriptor is closed.
        gdb::BoardTarget target(board, hooks.control);
        gdb::Server server(*client, target, hooks.stop_requested);
        end = server.serve();
    }
    listener.reset();
    ::close(*client);
    say(std::string("corvale-sim: ") + in_words(end));
    return end == gdb::SessionEnd::Detached || end == gdb::SessionEnd::Disconnected;
}

}  // namespace corvale::sim::cli
