// corvale-sim's exit status: each kind of failure has its own, so scripts can tell them apart.
//
//    0  the run ended as asked (time or frames reached, 'q', Ctrl-C)
//    1  internal error of the simulator
//    2  bad option or option value
//    3  an input file is missing or unreadable (ELF, scenario)
//    4  the ELF is not a 32-bit little-endian Arm executable
//    5  the image does not fit the memory map (flash and RAM)
//    6  malformed scenario file
//    7  an output cannot be written (PNG, VCD, trace, console, stdout), or names an input or
//       another output
//    8  the GDB port (--gdb) is in use or cannot be listened on
//   10  the firmware faulted or parked (in a handler, in _exit, stack overflow...)
//   11  the firmware is stuck (polls a register that never changes)
//   20  a --fail-text showed on the panel or the console
//   21  the run ended (--timeout, --seconds, --frames, 'q') before every --expect-text showed
#pragma once

#include <stdexcept>
#include <string>

namespace corvale::sim::cli {

enum ExitCode : int {
    kExitOk = 0,
    kExitInternal = 1,
    kExitBadOption = 2,
    kExitMissingFile = 3,
    kExitNotArmElf = 4,
    kExitDoesNotFit = 5,
    kExitBadScenario = 6,
    kExitOutputError = 7,
    kExitPortInUse = 8,
    kExitFirmwareFault = 10,
    kExitStuck = 11,
    kExitFailText = 20,
    kExitTimeout = 21,
};

// The table above, as --help prints it.
inline constexpr const char *kExitCodeTable =
    "Exit status:\n"
    "   0  the run ended as asked (time or frames reached, 'q', Ctrl-C)\n"
    "   1  internal error\n"
    "   2  bad option or option value\n"
    "   3  an input file is missing or unreadable\n"
    "   4  the ELF is not a 32-bit little-endian Arm executable\n"
    "   5  the image does not fit flash (0x08000000, 512 KiB) and RAM (0x20000000, 128 KiB)\n"
    "   6  malformed scenario file\n"
    "   7  an output (or stdout) cannot be written, or names an input or another output\n"
    "   8  the GDB or web port is in use or cannot be listened on\n"
    "  10  the firmware faulted or parked\n"
    "  11  the firmware is stuck\n"
    "  20  a --fail-text showed on the panel or the console\n"
    "  21  the run ended before every --expect-text showed";

// A failure that ends the program with `code` after one line "corvale-sim: error: <what>".
class CliError : public std::runtime_error {
  public:
    CliError(ExitCode code, const std::string &message)
        : std::runtime_error(message), code_(code) {}
    ExitCode code() const { return code_; }

  private:
    ExitCode code_;
};

}  // namespace corvale::sim::cli
