// One corvale-sim run: checks the inputs, builds the board, attaches the outputs the options ask
// for, runs until the time, frame count, 'q' or a fault, and prints the final panel and summary.
#pragma once

#include "cli/options.h"

namespace corvale::sim::cli {

// Returns the exit status (exit_codes.h); throws CliError for bad input and output files.
int run_simulation(const CliOptions &options);

}  // namespace corvale::sim::cli
