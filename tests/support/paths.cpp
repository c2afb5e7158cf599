/*
 * Builds each path from a macro fixed at compile time; only the simulator's path can be replaced
 * at run time, through the environment.
 */
#include "paths.h"

#include <cstdlib>

namespace corvale::test {

std::string firmware_elf() {
    return build_file("corvale.elf");
}
std::string build_file(const std::string &name) {
    return std::string(CORVALE_BUILD_DIR) + "/" + name;
}
std::string test_image(const std::string &name) {
    return std::string(CORVALE_TEST_IMAGES_DIR) + "/" + name + ".elf";
}
std::string source_file(const std::string &rel) {
    return std::string(CORVALE_SOURCE_DIR) + "/" + rel;
}
// The sanitized tests name the sanitized corvale-sim in CORVALE_SIM.
std::string sim_exe() {
    const char *named = std::getenv("CORVALE_SIM");
    // An empty variable counts as unset, so the built-in path is used.
    return named && *named ? named : CORVALE_SIM_EXE;
}

}  // namespace corvale::test
