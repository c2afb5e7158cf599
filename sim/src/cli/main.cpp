// corvale-sim: runs a firmware image on the virtual board. See options.cpp for the command line
// and exit_codes.h for what the exit status means.
#include <cstdio>
#include <exception>
#include <iostream>

#include "cli/exit_codes.h"
#include "cli/options.h"
#include "cli/run.h"
#include "cli/web_run.h"

int main(int argc, char **argv) {
    using namespace corvale::sim::cli;
    const ParseOutcome parsed = parse_options(argc, argv, std::cout, std::cerr);
    if (!parsed.options) return parsed.exit_code;
    try {
        const CliOptions &options = *parsed.options;
        return options.web_port ? serve_web(options) : run_simulation(options);
    } catch (const CliError &e) {
        std::fflush(stdout);
        std::fprintf(stderr, "corvale-sim: error: %s\n", e.what());
        return e.code();
    } catch (const std::exception &e) {
        std::fflush(stdout);
        std::fprintf(stderr, "corvale-sim: error: internal: %s\n", e.what());
        return kExitInternal;
    }
}
