// corvale-session-run: a firmware under the web page's Session for a fixed virtual time, as
// `corvale-sim --web --fast` runs it with a page attached (slices of 50 ms of virtual time; a
// frame event, the panel, its text and the last frame's rows as JSON, once a virtual second: the
// server sends at most 60 a wall second and the board runs some 100 times real time), or with
// --bare the board alone. It has no threads and no wall clock, so the host instructions it costs
// repeat exactly: bench/web.py runs it under callgrind for two lengths and takes the difference.
#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "corvale/sim/board.h"
#include "server/frame_event.h"
#include "web/session.h"

namespace {

using namespace corvale::sim;

constexpr double kSliceSeconds = 0.05;  // the board runner's slice at --fast
constexpr int kSlicesPerEvent = 20;

int usage() {
    std::fputs("usage: corvale-session-run [--bare] --seconds S FIRMWARE.elf\n", stderr);
    return 2;
}

BoardOptions options() {
    BoardOptions o;
    o.strict = false;
    o.access_log_capacity = 0;
    return o;
}

Cycle slice_cycles(const Board &board) {
    return static_cast<Cycle>(kSliceSeconds * static_cast<double>(board.hclk_hz())) + 1;
}

void run_session(const std::string &elf, double seconds) {
    web::Session session(elf, options());
    std::size_t bytes = 0;  // what a page would be sent, so the events are not optimised away
    for (int slice = 1; session.board().seconds() < seconds && !session.stopped(); ++slice) {
        session.advance(slice_cycles(session.board()));
        if (slice % kSlicesPerEvent != 0) continue;
        server::RunnerStatus status;
        bytes +=
            server::frame_event(session.board(), session.state(), session.last_frame_rows(), status)
                .size();
    }
    std::printf("%.3f virtual s, %llu frames, %zu event bytes\n", session.board().seconds(),
                static_cast<unsigned long long>(session.board().panel_uploads()), bytes);
}

void run_bare(const std::string &elf, double seconds) {
    Board board(options());
    board.spi_bus().set_recording(false);
    board.i2c_bus().set_recording(false);
    board.load_elf(elf);
    while (board.seconds() < seconds) {
        const StopReason stop = board.run_for(slice_cycles(board));
        if (stop.kind != StopReason::Kind::Budget && stop.kind != StopReason::Kind::Reached) break;
    }
    std::printf("%.3f virtual s, %llu frames\n", board.seconds(),
                static_cast<unsigned long long>(board.panel_uploads()));
}

}  // namespace

int main(int argc, char **argv) {
    bool bare = false;
    double seconds = -1;
    std::string elf;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--bare") {
            bare = true;
        } else if (arg == "--seconds" && i + 1 < argc) {
            char *end = nullptr;
            seconds = std::strtod(argv[++i], &end);
            if (*end != '\0' || !(seconds >= 0)) return usage();
        } else if (!arg.empty() && arg[0] != '-' && elf.empty()) {
            elf = arg;
        } else {
            return usage();
        }
    }
    if (elf.empty() || seconds < 0) return usage();
    try {
        bare ? run_bare(elf, seconds) : run_session(elf, seconds);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "corvale-session-run: %s\n", e.what());
        return 1;
    }
    return 0;
}
