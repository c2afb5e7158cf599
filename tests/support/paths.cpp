#include "paths.h"

namespace corvale::test {

std::string firmware_elf() { return build_file("corvale.elf"); }
std::string build_file(const std::string &name) { return std::string(CORVALE_BUILD_DIR) + "/" + name; }
std::string test_image(const std::string &name) {
    return std::string(CORVALE_TEST_IMAGES_DIR) + "/" + name + ".elf";
}
std::string source_file(const std::string &rel) { return std::string(CORVALE_SOURCE_DIR) + "/" + rel; }
std::string sim_exe() { return CORVALE_SIM_EXE; }

}  // namespace corvale::test
