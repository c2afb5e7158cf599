// One corvale-sim run: checks the inputs, builds the board, attaches the outputs the options ask
// for, runs until the time, frame count, 'q' or a fault, and prints the final panel and summary.
#pragma once

#include "cli/options.h"
#include "board/elf_image.h"
#include "corvale/sim/board.h"

namespace corvale::sim::cli {

// The board the options describe (wiring, clock, engine), for the command line's runs.
BoardOptions board_options_for(const CliOptions &options);
// A failed load_elf() as the CliError with its exit status.
[[noreturn]] void throw_load_error(const ElfError &e);

// Returns the exit status (exit_codes.h); throws CliError for bad input and output files.
int run_simulation(const CliOptions &options);

}  // namespace corvale::sim::cli
