// Nothing a run reads or has written before is lost: an output naming an input (directly, by a
// second path or through a link) or another output is refused before any file is touched, and a
// run that fails part-way leaves the earlier outputs as they were and no file of its own behind.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "paths.h"
#include "run_process.h"

namespace corvale::test {
namespace {

namespace fs = std::filesystem;
using Dir = const fs::path &;

std::string contents(const fs::path &file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct SafetyCase {
    const char *name;
    // Makes the files the run starts with (in `dir`, which holds image.elf) and gives the options.
    std::function<std::vector<std::string>(Dir dir)> args;
    int exit_code;
    const char *message;  // part of stderr
};

void PrintTo(const SafetyCase &c, std::ostream *os) {
    *os << c.name;
}

class FileSafetyTest : public ::testing::TestWithParam<SafetyCase> {};

TEST_P(FileSafetyTest, EveryFileKeepsItsBytes) {
    const SafetyCase &c = GetParam();
    const fs::path dir = fs::temp_directory_path() /
                         ("corvale-safety-" + std::string(c.name) + "-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::copy_file(firmware_elf(), dir / "image.elf");
    std::ofstream(dir / "old.vcd") << "an earlier run's waveforms\n";
    std::ofstream(dir / "tilt.csv") << "0,0,0,1\n";
    std::vector<std::string> argv = {sim_exe(), "--headless", "--seconds", "0.2"};
    for (auto &a : c.args(dir)) argv.push_back(a);
    argv.push_back((dir / "image.elf").string());

    std::map<fs::path, std::string> before;  // every entry; the bytes of each regular file
    for (const auto &entry : fs::recursive_directory_iterator(dir)) {
        before[entry.path()] = entry.is_regular_file() ? contents(entry.path()) : "";
    }
    const ProcessResult r = run_process(argv, 60);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    for (const auto &[file, bytes] : before) {
        EXPECT_EQ(contents(file), bytes) << file << " changed";
    }
    for (const auto &entry : fs::recursive_directory_iterator(dir)) {
        EXPECT_TRUE(before.count(entry.path())) << entry.path() << " was left behind";
    }
    fs::remove_all(dir);
}

const SafetyCase kCases[] = {
    {"VcdOverTheElf",
     [](Dir d) -> std::vector<std::string> {
         return {"--vcd", (d / "image.elf").string()};
     },
     7, "an output would overwrite an input"},
    {"PngOverTheElfByAnotherPath",
     [](Dir d) -> std::vector<std::string> {
         fs::create_directories(d / "sub");
         fs::create_symlink("../image.elf", d / "sub" / "panel.png");
         return {"--png", (d / "sub" / ".." / "sub" / "panel.png").string()};
     },
     7, "is the same file as the firmware image"},
    {"TraceOverTheScenario",
     [](Dir d) -> std::vector<std::string> {
         return {"--trace", (d / "tilt.csv").string(), "--scenario", (d / "tilt.csv").string()};
     },
     7, "--trace"},
    {"UartAndVcdInOneFile",
     [](Dir d) -> std::vector<std::string> {
         return {"--uart", (d / "old.vcd").string(), "--vcd", (d / "old.vcd").string()};
     },
     7, "two outputs would write into one file"},
    {"FlashImageIsTheElf",
     [](Dir d) -> std::vector<std::string> {
         return {"--flash-image", (d / "image.elf").string()};
     },
     7, "is the same file as the firmware image"},
    {"FlashImageOfTheWrongSize",
     [](Dir d) -> std::vector<std::string> {
         return {"--flash-image", (d / "tilt.csv").string()};
     },
     3, "not a flash image: it must hold 524288 bytes"},
    {"JunitOverTheElf",
     [](Dir d) -> std::vector<std::string> {
         return {"--expect-text", "ax=", "--junit", (d / "image.elf").string()};
     },
     7, "--junit"},
    {"LaterOutputUnwritable",
     [](Dir d) -> std::vector<std::string> {
         return {"--vcd", (d / "old.vcd").string(), "--trace",
                 (d / "no" / "dir" / "t.jsonl").string()};
     },
     7, "t.jsonl"},
    {"ConsoleFailsDuringTheRun",
     [](Dir d) -> std::vector<std::string> {
         // The flooding image's first console byte meets a full disk.
         fs::copy_file(test_image("console_flood"), d / "image.elf",
                       fs::copy_options::overwrite_existing);
         return {"--vcd", (d / "old.vcd").string(), "--uart", "/dev/full"};
     },
     7, "cannot write the console to /dev/full"},
};

INSTANTIATE_TEST_SUITE_P(Outputs, FileSafetyTest, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The console and the summary go to stdout; when they cannot be written the run says so and
// fails instead of ending as if all was well.
TEST(StdoutTest, UnwritableStdoutEndsWithStatusSeven) {
    for (const char *image : {"product", "console_flood"}) {
        SCOPED_TRACE(image);
        const std::string elf =
            std::string(image) == "product" ? firmware_elf() : test_image("console_flood");
        const ProcessResult r =
            run_process({"sh", "-c", "exec \"$0\" --headless --seconds 0.2 \"$1\" > /dev/full",
                         sim_exe(), elf});
        EXPECT_EQ(r.exit_code, 7) << r.err;
        EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace corvale::test
