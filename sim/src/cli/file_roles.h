// Every file a run reads or writes, checked before any of them is opened: an output must not be
// one of the inputs (the firmware image, the scenario) nor another output, compared by device and
// inode so a second name, a relative path or a symbolic link is seen through.
#pragma once

#include "cli/options.h"

namespace corvale::sim::cli {

// Throws CliError(kExitOutputError) naming both options.
void check_file_roles(const CliOptions &options);

}  // namespace corvale::sim::cli
