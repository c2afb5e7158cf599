// corvale-sim's answers to bad input: one line "corvale-sim: error: ..." on stderr and an exit
// status of its own for each kind of failure.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <functional>

#include "elf_builder.h"
#include "paths.h"
#include "run_process.h"

namespace corvale::test {
namespace {

namespace fs = std::filesystem;

// One row of the table below. Codes group the failures: 2 for the command line, 3 for an input
// that is absent or of the wrong kind, 4 for an unacceptable ELF, 5 for segments that do not fit
// the memory, 6 for scenario content or source, 7 for outputs.
struct ErrorCase {
    const char *name;
    // A function rather than a ready list, because the paths depend on the fixture's directory and
    // the files must not be made before SetUp has created it.
    std::function<std::vector<std::string>(const fs::path &dir)> args;  // files made in `dir`
    int exit_code;
    // Compared as a substring, so a row can pin down the telling words and leave the rest of the
    // wording free.
    const char *message;  // part of the error line
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ErrorCase. Without it a failure would show the parameter as raw bytes.
void PrintTo(const ErrorCase &c, std::ostream *os) {
    *os << c.name;
}

// Returns the path it wrote, so a row can build its image inside the argument list.
std::string elf(const fs::path &dir, const char *name, const ElfSpec &spec) {
    const std::string path = (dir / name).string();
    write_file(path, make_elf(spec));
    return path;
}
// The image for rows whose fault lies elsewhere, built from an unmodified ElfSpec. Calls with the
// same directory give the same path, which TwoElfFiles and VcdOverTheElf use.
std::string tiny(const fs::path &dir) {
    return elf(dir, "tiny.elf", {});
}
// The product image cut after its first `bytes` bytes.
std::string product_cut(const fs::path &dir, const char *name, std::size_t bytes) {
    std::ifstream in(firmware_elf(), std::ios::binary);
    std::vector<std::uint8_t> data(bytes);
    in.read(reinterpret_cast<char *>(data.data()), static_cast<std::streamsize>(bytes));
    // A read that comes up short sets failbit, as does a failed open. Throwing here keeps a
    // product image smaller than the cut from becoming a zero-padded file that tests something
    // else.
    if (!in) throw std::runtime_error("cannot read " + firmware_elf());
    const std::string path = (dir / name).string();
    write_file(path, data);
    return path;
}
std::string text_file(const fs::path &dir, const char *name, const char *text) {
    write_file((dir / name).string(), std::string(text));
    return (dir / name).string();
}

// Gives each case a scratch directory of its own, made before the row's function runs and removed
// after the checks.
class CliErrorTest : public ::testing::TestWithParam<ErrorCase> {
  protected:
    void SetUp() override {
        // The case name keeps rows apart and the process id keeps simultaneous runs of the test
        // program apart, so neither sees the other's files.
        dir_ = fs::temp_directory_path() /
               ("corvale-cli-" + std::string(GetParam().name) + "-" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    // GoogleTest calls this after a failed ASSERT too, so the directory goes away with whatever
    // the row put there, pipes included.
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_P(CliErrorTest, OneLineOnStderrAndItsExitCode) {
    const ErrorCase &c = GetParam();
    std::vector<std::string> argv = {sim_exe()};
    // Calling args is what creates the row's files, so it has to come before the simulator starts.
    for (auto &a : c.args(dir_)) argv.push_back(a);
    const ProcessResult r = run_process(argv, 60);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    // rfind with position 0 can match at the very start and nowhere else, so this is a "starts
    // with" test: any output ahead of the prefix fails it.
    EXPECT_EQ(r.err.rfind("corvale-sim: error: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // Has to stop the test here: for empty text size() - 1 wraps round to npos, which is also what
    // find returns, so the check below would pass with no line at all.
    ASSERT_FALSE(r.err.empty());
    // The first newline must be the last character. "a\n" gives 1 and 1; "a\nb\n" gives 1 and 3
    // and fails, as does a line without its newline.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "exactly one line: " << r.err;
}

using Dir = const fs::path &;

// Names become both test names and directory names, so they must be unique and made of letters and
// digits. A row should have a single fault, or another check may answer first with a different
// code.
const ErrorCase kCases[] = {
    {"UnknownOption",
     [](Dir d) -> std::vector<std::string> {
         return {"--bogus", tiny(d)};
     },
     2, "--bogus"},
    {"NoElf", [](Dir) -> std::vector<std::string> { return {"--fast"}; }, 2, "ELF"},
    {"BadAccel",
     [](Dir d) -> std::vector<std::string> {
         return {"--accel", "1,x,2", tiny(d)};
     },
     2, "--accel"},
    {"AccelWithTwoNumbers",
     [](Dir d) -> std::vector<std::string> {
         return {"--accel", "1,2", tiny(d)};
     },
     2, "X,Y,Z"},
    {"TwoSensorSources",
     [](Dir d) -> std::vector<std::string> {
         return {"--tilt", "--no-sensor", tiny(d)};
     },
     2, "excludes"},
    {"NegativeSeconds",
     [](Dir d) -> std::vector<std::string> {
         return {"--seconds", "-1", tiny(d)};
     },
     2, "--seconds"},
    {"RealtimeAndFast",
     [](Dir d) -> std::vector<std::string> {
         return {"--realtime", "--fast", tiny(d)};
     },
     2, "excludes"},
    {"FramesWithoutPanel",
     [](Dir d) -> std::vector<std::string> {
         return {"--no-panel", "--frames", "3", tiny(d)};
     },
     2, "excludes"},
    {"PngEveryWithoutPng",
     [](Dir d) -> std::vector<std::string> {
         return {"--png-every", "2", tiny(d)};
     },
     2, "--png"},
    {"MissingElf", [](Dir d) -> std::vector<std::string> { return {(d / "absent.elf").string()}; },
     3, "absent.elf: No such file"},
    {"DirectoryAsElf", [](Dir d) -> std::vector<std::string> { return {d.string()}; }, 3,
     "is a directory"},
    {"TextFile",
     [](Dir d) -> std::vector<std::string> {
         write_file((d / "notes.txt").string(), std::string("just some text\n"));
         return {(d / "notes.txt").string()};
     },
     4, "not an ELF file"},
    {"EmptyFile",
     [](Dir d) -> std::vector<std::string> {
         // With no bytes there is no magic number to compare, and the answer is the same as for a
         // file of plain text.
         write_file((d / "empty.elf").string(), std::string());
         return {(d / "empty.elf").string()};
     },
     4, "not an ELF file"},
    {"Elf64",
     [](Dir d) -> std::vector<std::string> {
         ElfSpec s;
         s.elf64 = true;
         return {elf(d, "wide.elf", s)};
     },
     4, "64-bit"},
    {"BigEndian",
     [](Dir d) -> std::vector<std::string> {
         ElfSpec s;
         s.big_endian = true;
         return {elf(d, "be.elf", s)};
     },
     4, "big-endian"},
    {"X86",
     [](Dir d) -> std::vector<std::string> {
         ElfSpec s;
         s.machine = 3;  // EM_386
         return {elf(d, "x86.elf", s)};
     },
     4, "x86"},
    {"RelocatableObject",
     [](Dir d) -> std::vector<std::string> {
         ElfSpec s;
         s.type = 1;  // ET_REL
         return {elf(d, "obj.o", s)};
     },
     4, "relocatable"},
    {"TruncatedSegment",
     [](Dir d) -> std::vector<std::string> {
         ElfSpec s;
         s.cut = 4;
         return {elf(d, "cut.elf", s)};
     },
     4, "cut.elf"},
    {"ProductCutInItsCode",
     [](Dir d) -> std::vector<std::string> { return {product_cut(d, "half.elf", 0x2000)}; }, 4,
     "runs past the end of the file"},
    {"ProductCutAfterItsHeader",
     [](Dir d) -> std::vector<std::string> { return {product_cut(d, "header.elf", 52)}; }, 4,
     "program headers"},
    {"SegmentOutsideMemory",
     [](Dir d) -> std::vector<std::string> {
         ElfSpec s;
         // Both addresses move together, so the run address and the stored address are equally out
         // of place.
         s.vaddr = s.paddr = 0x3000'0000;
         return {elf(d, "far.elf", s)};
     },
     5, "0x30000000"},
    {"SegmentLargerThanFlash",
     [](Dir d) -> std::vector<std::string> {
         ElfSpec s;
         // The range in the message excludes its end: 0x08080000 - 0x08000000 = 0x80000 bytes, and
         // this segment needs 0x80001.
         s.memsz = 0x8'0001;  // one byte more than 512 KiB
         return {elf(d, "big.elf", s)};
     },
     5, "0x08000000-0x08080000"},
    {"DataStoredOutsideFlash",
     [](Dir d) -> std::vector<std::string> {
         ElfSpec s;
         s.vaddr = 0x2000'0000;
         // The run address differs from the stored one here, and the message must name the stored
         // one (paddr).
         s.paddr = 0x1000'0000;
         return {elf(d, "lma.elf", s)};
     },
     5, "stored at 0x10000000"},
    {"MissingScenario",
     [](Dir d) -> std::vector<std::string> {
         // An absent scenario shares code 3 with an absent ELF; code 6 is for one that is there
         // but cannot be used.
         return {"--scenario", (d / "absent.csv").string(), tiny(d)};
     },
     3, "absent.csv"},
    {"MalformedScenario",
     [](Dir d) -> std::vector<std::string> {
         write_file((d / "tilt.csv").string(), std::string("time_s,x,y,z\n0,0,0,1\n0.5,abc,0,1\n"));
         return {"--scenario", (d / "tilt.csv").string(), tiny(d)};
     },
     6, "tilt.csv:3:"},
    {"ScenarioMissingColumn",
     [](Dir d) -> std::vector<std::string> {
         return {"--scenario", text_file(d, "m.csv", "0,0,0,1\n1,0,0\n"), tiny(d)};
     },
     6, "m.csv:2:6: expected 4 numbers (time_s,x,y,z) and an optional button, got 3"},
    {"ScenarioTimeGoesBackwards",
     [](Dir d) -> std::vector<std::string> {
         return {"--scenario", text_file(d, "b.csv", "0,0,0,1\n2,0,0,1\n1,0,0,1\n"), tiny(d)};
     },
     6, "b.csv:3:1: time goes backwards"},
    {"HseOutOfRange",
     [](Dir d) -> std::vector<std::string> {
         return {"--hse-mhz", "51", tiny(d)};
     },
     2, "--hse-mhz"},
    {"SecondsInfinite",
     [](Dir d) -> std::vector<std::string> {
         // The C library's number parsing accepts "inf", so a successful parse is not enough to
         // accept the value.
         return {"--seconds", "inf", tiny(d)};
     },
     2, "--seconds"},
    {"SecondsNotANumber",
     [](Dir d) -> std::vector<std::string> {
         return {"--seconds", "abc", tiny(d)};
     },
     2, "got 'abc'"},
    {"FramesNotWhole",
     [](Dir d) -> std::vector<std::string> {
         return {"--frames", "2.5", tiny(d)};
     },
     2, "whole number"},
    {"FramesTooLarge",
     [](Dir d) -> std::vector<std::string> {
         // Far above 18446744073709551615, the largest unsigned 64-bit value, so the digits are
         // all valid and the size is the fault.
         return {"--frames", "99999999999999999999999", tiny(d)};
     },
     2, "too large"},
    {"PngEveryZero",
     [](Dir d) -> std::vector<std::string> {
         // --png is given as well, so that the zero is the fault and not the missing option of
         // PngEveryWithoutPng.
         return {"--png", (d / "p.png").string(), "--png-every", "0", tiny(d)};
     },
     2, "--png-every"},
    {"OptionWithoutValue",
     [](Dir d) -> std::vector<std::string> {
         // The option must come last: with the image after it, that path would stand where the
         // value belongs.
         return {tiny(d), "--png"};
     },
     2, "--png"},
    {"TwoElfFiles",
     [](Dir d) -> std::vector<std::string> {
         return {tiny(d), tiny(d)};
     },
     2, "not expected"},
    {"UnwritablePng",
     [](Dir d) -> std::vector<std::string> {
         // The parent directories do not exist, so creating the file fails whatever the user's
         // permissions, root included.
         return {"--png", (d / "no/such/dir/p.png").string(), tiny(d)};
     },
     7, "p.png"},
    {"UnwritableVcd",
     [](Dir d) -> std::
                   vector<std::string> {
                       return {"--vcd", (d / "no/such/dir/w.vcd").string(), tiny(d)};
                   },
     7, "w.vcd"},
    {"UnwritableTrace",
     [](Dir d) -> std::
                   vector<std::string> {
                       return {"--trace", (d / "no/such/dir/t.jsonl").string(), tiny(d)};
                   },
     7, "t.jsonl"},
    {"UnwritableUart",
     [](Dir d) -> std::
                   vector<std::string> {
                       // The scratch directory itself is the output. It exists, so this reaches a
                       // different system error than the missing parents above.
                       return {"--uart", d.string(), tiny(d)};
                   },
     7, "Is a directory"},
    {"AccelNotANumber",
     [](Dir d) -> std::
                   vector<std::string> {
                       // "nan" also parses as a floating-point number, hence the demand for finite
                       // ones in the message.
                       return {"--accel", "nan,0,0", tiny(d)};
                   },
     2, "three finite numbers"},
    {"AccelBeyondTheSensor",
     [](Dir d) -> std::
                   vector<std::string> {
                       return {"--accel", "100,0,0", tiny(d)};
                   },
     2, "100 g is beyond the sensor's widest range"},
    {"PngNamedJpeg",
     [](Dir d) -> std::
                   vector<std::string> {
                       return {"--png", (d / "p.jpg").string(), tiny(d)};
                   },
     2, "must end in .png"},
    {"PngEmptyName",
     [](Dir d) -> std::
                   vector<std::string> {
                       return {"--png", "", tiny(d)};
                   },
     2, "--png"},
    {"VcdEmptyName",
     [](Dir d) -> std::
                   vector<std::string> {
                       return {"--vcd", "", tiny(d)};
                   },
     2, "--vcd: needs a file name"},
    {"PngWithoutPanel",
     [](Dir d) -> std::
                   vector<std::string> {
                       return {"--no-panel", "--png", (d / "p.png").string(), tiny(d)};
                   },
     2, "--no-panel excludes --png"},
    {"ElfFromAPipe",
     [](Dir d) -> std::
                   vector<std::string> {
                       // A plain open of a pipe for reading waits until a writer appears, and none
                       // ever does here, so the kind of file has to be noticed without such a
                       // wait.
                       mkfifo((d / "image").c_str(), 0600);
                       return {(d / "image").string()};
                   },
     3, "not a regular file"},
    {"ScenarioFromADevice",
     [](Dir d) -> std::
                   vector<std::string> {
                       // This device never reaches an end, so reading it whole would not finish;
                       // it must be refused by its kind.
                       return {"--scenario", "/dev/zero", tiny(d)};
                   },
     6, "/dev/zero: is not a regular file or a pipe"},
    {"ScenarioPipeWithoutWriter",
     [](Dir d) -> std::
                   vector<std::string> {
                       // Unlike the ELF, a scenario may come from a pipe, so the missing writer is
                       // the fault and not the pipe itself.
                       mkfifo((d / "feed").c_str(), 0600);
                       return {"--scenario", (d / "feed").string(), tiny(d)};
                   },
     6, "a pipe with no writer"},
    {"ScenarioTooLarge",
     [](Dir d) -> std::
                   vector<std::string> {
                       // 17 << 20 is 17825792 bytes against a limit of 16777216. The content is no
                       // valid row either, so the message shows that size is judged first.
                       write_file((d / "huge.csv").string(), std::string(17u << 20, '#'));
                       return {"--scenario", (d / "huge.csv").string(), tiny(d)};
                   },
     6, "huge.csv: larger than 16 MiB"},
    {"ScenarioSeparatedBySemicolons",
     [](Dir d)
         -> std::
             vector<std::string> {
                 return {"--scenario", text_file(d, "eu.csv", "time_s;x;y;z\n0;0;0;1\n"), tiny(d)};
             },
     6, "eu.csv:1:7: fields are separated by ';'"},
    {"VcdOverTheElf",
     [](Dir d) -> std::
                   vector<std::string> {
                       // Both calls return the same path, so the output names the image that is to
                       // be loaded.
                       return {"--vcd", tiny(d), tiny(d)};
                   },
     7, "is the same file as the firmware image"},
    {"TraceToStdout",  // stdout is a pipe here: the summary would land inside the trace
     [](Dir d) -> std::vector<std::string> {
         return {"--trace", "/dev/stdout", tiny(d)};
     },
     7, "--trace /dev/stdout is stdout, which gets the console and the summary"},
    {"TwoOutputsOneFile",
     [](Dir d)
         -> std::
             vector<std::string> {
                 // The two paths differ as text, since joining with "." does not normalise them,
                 // and the file does not exist yet. Comparing strings, or looking up existing
                 // files alone, would miss the clash.
                 return {"--vcd", (d / "o").string(), "--trace", (d / "." / "o").string(), tiny(d)};
             },
     7, "two outputs would write into one file"},
};

// Uses the row's name as the test's suffix in place of an index, so one case can be picked with a
// filter such as *NoElf.
INSTANTIATE_TEST_SUITE_P(Inputs, CliErrorTest, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// --help and --version succeed, and the help lists the exit codes scripts depend on.
TEST(CliHelpTest, HelpDocumentsTheExitCodes) {
    const ProcessResult help = run_process({sim_exe(), "--help"});
    EXPECT_EQ(help.exit_code, 0);
    // The spaces round 4 and 11 make these match entries set apart in the list, not digits inside
    // some other number.
    for (const char *part : {"--frames", "--scenario", "--vcd", "Exit status", "  4  ", "  11  "}) {
        EXPECT_NE(help.out.find(part), std::string::npos) << part;
    }
    const ProcessResult version = run_process({sim_exe(), "--version"});
    EXPECT_EQ(version.exit_code, 0);
    // The trailing space in the prefix requires the name to be followed by more text on the same
    // line.
    EXPECT_EQ(version.out.rfind("corvale-sim ", 0), 0u) << version.out;
}

}  // namespace
}  // namespace corvale::test
