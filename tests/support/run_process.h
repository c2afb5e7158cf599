// Runs a program as a child process with a time bound (through coreutils' timeout), collecting
// its exit status and both output streams.
#pragma once

#include <string>
#include <vector>

namespace corvale::test {

struct ProcessResult {
    int exit_code = -1;  // the program's status; 124 when the time bound killed it
    std::string out;
    std::string err;
};

// `argv[0]` is looked up in PATH. Standard input is /dev/null.
ProcessResult run_process(const std::vector<std::string> &argv, unsigned timeout_seconds = 60);

}  // namespace corvale::test
