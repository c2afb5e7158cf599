// Checks a firmware file before the board loads it, so each kind of bad input gets its own
// message and exit status: unreadable, not a 32-bit little-endian Arm executable, or a loadable
// segment outside flash and RAM.
#pragma once

#include <string>

namespace corvale::sim::cli {

// Throws CliError (kExitMissingFile, kExitNotArmElf or kExitDoesNotFit).
void check_firmware_file(const std::string &path);

}  // namespace corvale::sim::cli
