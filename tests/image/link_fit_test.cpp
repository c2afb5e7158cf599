// The link description's guard for heap and stack: .data or .bss may grow until exactly 1536
// bytes (_Min_Heap_Size + _Min_Stack_Size) of RAM are left above them; one byte more and the
// link must fail. Each case links a one-array program against the real link description with
// the cross toolchain.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "elf_file.h"
#include "paths.h"

namespace corvale::test {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kRamSize = 128 * 1024;
constexpr std::uint32_t kReserve = 0x600;
// 131072 - 1536 = 129536 bytes (0x1FA00), the largest array that still leaves the reservation
// whole.
constexpr std::uint32_t kLargestFit = kRamSize - kReserve;

struct FitCase {
    const char *label;
    bool initialised;  // the array lies in .data (else .bss)
    std::uint32_t size;
    bool links;
};

void PrintTo(const FitCase &c, std::ostream *os) {
    *os << c.label;
}

// Gives each case its own scratch directory, named after the process id and the case label, so
// that cases running in parallel do not overwrite each other's source, image or log.
class LinkFitTest : public testing::TestWithParam<FitCase> {
  protected:
    void SetUp() override {
        dir_ = fs::path(testing::TempDir()) /
               ("corvale-link-fit-" + std::to_string(::getpid()) + "-" + GetParam().label);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // The error code overload keeps a failed clean-up from throwing and so from turning a
        // passed case into a failed one.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    fs::path dir_;
};

TEST_P(LinkFitTest, LinksOnlyWhileTheReservationFits) {
    const FitCase &c = GetParam();
    const fs::path source = dir_ / "fill.c";
    const fs::path elf = dir_ / "fill.elf";
    const fs::path log = dir_ / "link.log";
    {
        // The inner block closes the stream, so the source is on disk before the compiler reads
        // it.
        std::ofstream out(source);
        // A non-zero first element forces the whole array into .data; without an initialiser it
        // lands in .bss. Reset_Handler is defined here because -nostdlib brings no start-up code.
        out << "unsigned char big[" << c.size << "]" << (c.initialised ? " = {1}" : "") << ";\n"
            << "void Reset_Handler(void) { for (;;) { } }\n";
    }
    const std::string command = "arm-none-eabi-gcc -mcpu=cortex-m4 -mthumb -nostdlib -T " +
                                source_file("STM32F411RETX_FLASH.ld") + " -o " + elf.string() +
                                " " + source.string() + " > " + log.string() + " 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(log);
    std::stringstream output;
    output << in.rdbuf();

    if (c.links) {
        ASSERT_EQ(status, 0) << command << "\n" << output.str();
        const ElfFile image(elf.string());
        // At the largest fit nothing is left over: _end is 0x2001FA00, and 0x600 more gives
        // 0x20020000, the value of _estack.
        EXPECT_EQ(image.value("_end") + kReserve, image.value("_estack"));
    } else {
        EXPECT_NE(status, 0) << "linked although heap and stack no longer fit";
        // The link description's own message is required, because a missing toolchain or a broken
        // source would also give a non-zero status.
        EXPECT_NE(output.str().find("no room left for the heap and stack"), std::string::npos)
            << output.str();
    }
}

INSTANTIATE_TEST_SUITE_P(Boundary, LinkFitTest,
                         testing::Values(FitCase{"BssFillsRam", false, kLargestFit, true},
                                         FitCase{"BssOneByteOver", false, kLargestFit + 1, false},
                                         FitCase{"DataFillsRam", true, kLargestFit, true},
                                         FitCase{"DataOneByteOver", true, kLargestFit + 1, false}),
                         [](const testing::TestParamInfo<FitCase> &info) {
                             return std::string(info.param.label);
                         });

}  // namespace
}  // namespace corvale::test
