#include "cli/debug_session.h"

#include <unistd.h>

#include <cstdio>
#include <optional>
#include <stdexcept>

#include "cli/exit_codes.h"
#include "gdb/board_target.h"
#include "gdb/listener.h"
#include "gdb/server.h"

namespace corvale::sim::cli {

bool serve_debugger(Board &board, std::uint16_t port) {
    std::optional<gdb::Listener> listener;
    try {
        listener.emplace(port);
    } catch (const std::runtime_error &e) {
        throw CliError(kExitBadOption, e.what());
    }
    std::fprintf(stderr, "corvale-sim: GDB server on 127.0.0.1:%u\n", listener->port());
    std::fflush(stderr);
    const int client = listener->accept_client();
    listener.reset();  // one client per run
    gdb::SessionEnd end;
    {
        gdb::BoardTarget target(board);
        gdb::Server server(client, target);
        end = server.serve();
    }
    ::close(client);
    std::fprintf(stderr, "corvale-sim: GDB %s\n",
                 end == gdb::SessionEnd::Killed     ? "killed the target"
                 : end == gdb::SessionEnd::Detached ? "detached, the run goes on"
                                                    : "went away, the run goes on");
    return end != gdb::SessionEnd::Killed;
}

}  // namespace corvale::sim::cli
