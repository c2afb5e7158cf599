// Where the tests find the firmware deliverables, the test images and the corvale-sim program.
#pragma once

#include <string>

namespace corvale::test {

std::string firmware_elf();                       // build/corvale.elf
std::string build_file(const std::string &name);  // build/<name>
std::string test_image(const std::string &name);  // the firmware test image <name>.elf
std::string source_file(const std::string &rel);  // a file of the source tree
std::string sim_exe();                            // the corvale-sim program

}  // namespace corvale::test
