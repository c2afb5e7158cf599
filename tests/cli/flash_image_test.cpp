// --flash-image keeps the flash across runs: the flash probe image counts each start in a flash
// word (one more bit programmed from 1 to 0), so after two runs with one image file the word
// shows two starts, while the ELF stays as built and a run without the option starts afresh.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "paths.h"
#include "run_process.h"

namespace corvale::test {
namespace {

namespace fs = std::filesystem;

std::vector<char> bytes_of(const fs::path &file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t boot_word(const std::vector<char> &flash) {
    std::uint32_t word = 0;
    std::memcpy(&word, flash.data() + 0x6'0000, 4);
    return word;
}

TEST(FlashImage, SurvivesASecondRunAndLeavesTheElfAlone) {
    const fs::path dir = fs::temp_directory_path() / ("corvale-flash-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::copy_file(test_image("flash_probe"), dir / "probe.elf",
                  fs::copy_options::overwrite_existing);
    const std::vector<char> elf = bytes_of(dir / "probe.elf");
    const fs::path image = dir / "flash.bin";
    const std::vector<std::string> argv = {
        sim_exe(), "--headless",    "--no-panel",   "--seconds",
        "0.01",    "--flash-image", image.string(), (dir / "probe.elf").string()};
    for (std::uint32_t expected : {0xFFFF'FFFEu, 0xFFFF'FFFCu}) {
        const ProcessResult r = run_process(argv, 60);
        // The image parks in idle once it has counted: the run says so and ends with 10.
        EXPECT_EQ(r.exit_code, 10) << r.err;
        const std::vector<char> flash = bytes_of(image);
        ASSERT_EQ(flash.size(), 512u * 1024u);
        EXPECT_EQ(boot_word(flash), expected);
        std::uint32_t reset_vector = 0;
        std::memcpy(&reset_vector, flash.data() + 4, 4);
        EXPECT_EQ(reset_vector & 0xFF00'0001u, 0x0800'0001u) << "the code is in the image too";
    }
    EXPECT_EQ(bytes_of(dir / "probe.elf"), elf) << "the ELF is never changed";
    for (const auto &entry : fs::directory_iterator(dir))
        EXPECT_TRUE(entry.path() == image || entry.path() == dir / "probe.elf")
            << "left behind: " << entry.path();
    fs::remove_all(dir);
}

}  // namespace
}  // namespace corvale::test
