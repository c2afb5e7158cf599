// corvale-sim --web: the board runs on its own thread and is shown, and driven, by a page served
// on 127.0.0.1 (server/web_server.h) until Ctrl-C or SIGTERM.
#pragma once

#include "cli/options.h"

namespace corvale::sim::cli {

// Returns the exit status; throws CliError for a bad firmware file or a port in use.
int serve_web(const CliOptions &options);

}  // namespace corvale::sim::cli
