/*
 * Runs sigrok-cli with a bound of 120 seconds and returns its standard output byte for byte, zeros
 * and newlines included; a nonzero exit status becomes an exception.
 */
#include "sigrok.h"

#include <stdexcept>

#include "run_process.h"

namespace corvale::test {

std::vector<std::uint8_t> sigrok_decode(const std::string &vcd_path, const std::string &decoder,
                                        const std::string &output) {
    const ProcessResult r =
        run_process({"sigrok-cli", "-i", vcd_path, "-P", decoder, "-B", output}, 120);
    if (r.exit_code != 0) {
        throw std::runtime_error("sigrok-cli failed (" + std::to_string(r.exit_code) +
                                 "): " + r.err);
    }
    return {r.out.begin(), r.out.end()};
}

}  // namespace corvale::test
