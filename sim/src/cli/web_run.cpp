#include "cli/web_run.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <thread>

#include <fmt/format.h>

#include "cli/elf_check.h"
#include "cli/exit_codes.h"
#include "cli/run.h"
#include "devices/vec3.h"
#include "server/board_runner.h"
#include "server/broadcast.h"
#include "server/web_server.h"
#include "view/terminal.h"

namespace corvale::sim::cli {

namespace {

constexpr auto kStopPoll = std::chrono::milliseconds(50);

}  // namespace

int serve_web(const CliOptions &options) {
    check_firmware_file(options.elf);
    std::optional<server::Session> session;  // built in place: the board's hooks point into it
    try {
        const auto &a = options.accel;
        session.emplace(options.elf, board_options_for(options),
                        a ? Vec3{(*a)[0], (*a)[1], (*a)[2]} : Vec3{0, 0, 1});
    } catch (const ElfError &e) {
        throw_load_error(e);
    }
    // The page's console may type at any time: a firmware waiting for it is not stuck.
    session->on_board([](Board &board) { board.set_uart_input_open(2, true); });
    server::Broadcast broadcast;
    server::BoardRunner runner(
        *session, broadcast,
        options.pace == Pace::Fast ? server::Pace::Fast : server::Pace::Realtime);
    server::WebServer web(runner, broadcast);
    std::uint16_t port = 0;
    try {
        port = web.bind(*options.web_port);
    } catch (const std::runtime_error &e) {
        throw CliError(kExitPortInUse, fmt::format("{}: is the port in use?", e.what()));
    }
    install_stop_signals();
    std::fprintf(stdout, "corvale-sim: the board is at http://127.0.0.1:%u/\n", port);
    std::fflush(stdout);

    std::thread board([&] { runner.run(); });
    std::thread http([&] { web.listen(); });
    while (!stop_requested()) std::this_thread::sleep_for(kStopPoll);
    web.stop();  // first: a request waiting on the board thread gets its answer
    http.join();
    runner.stop();
    board.join();
    return kExitOk;
}

}  // namespace corvale::sim::cli
