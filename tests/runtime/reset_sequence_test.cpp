// From reset to main on the virtual board: RAM starts as garbage, and at main's
// entry .data holds its initial values, .bss reads zero (and not a word more
// was cleared), SP is _estack and the FPU is open; a returning main parks in
// the reset handler, an exception in Default_Handler.

#include "runtime_fixture.h"

namespace corvale::test {
namespace {

using Kind = sim::StopReason::Kind;

struct BootCase {
    const char *label;
    std::string path;
};

void PrintTo(const BootCase &c, std::ostream *os) {
    *os << c.label;
}

class BootTest : public testing::TestWithParam<BootCase> {};

TEST_P(BootTest, MainStartsWithDataCopiedBssClearedAndSpAtStackTop) {
    const ElfFile elf(GetParam().path);
    auto board = boot_with_garbage(GetParam().path);
    const auto stop = board->run_until_symbol("main", kBootBudget);
    ASSERT_EQ(stop.kind, Kind::Reached) << describe(stop);

    const std::uint32_t sdata = elf.value("_sdata"), edata = elf.value("_edata");
    const std::uint32_t sbss = elf.value("_sbss"), ebss = elf.value("_ebss");
    EXPECT_EQ(board->read_memory(sdata, edata - sdata), elf.section(".data")->bytes);
    const auto bss = board->read_memory(sbss, ebss - sbss);
    EXPECT_EQ(std::count(bss.begin(), bss.end(), 0), static_cast<long>(bss.size()))
        << "some .bss byte is not zero";
    // The clear stops at _ebss: the heap above it is untouched.
    EXPECT_EQ(board->read_memory(ebss, 4), std::vector<std::uint8_t>(4, kGarbage));

    EXPECT_EQ(board->reg(UC_ARM_REG_SP), elf.value("_estack"));
}

INSTANTIATE_TEST_SUITE_P(Images, BootTest,
                         testing::Values(BootCase{"RuntimeProbe", test_image("runtime_probe")},
                                         BootCase{"RuntimeBare", test_image("runtime_bare")},
                                         BootCase{"Corvale", firmware_elf()}),
                         [](const auto &info) { return std::string(info.param.label); });

// Only the test images' main returns; the product's loops for ever.
class ReturningMainTest : public testing::TestWithParam<BootCase> {};

TEST_P(ReturningMainTest, ParksInTheResetHandler) {
    auto board = boot_with_garbage(GetParam().path);
    const auto stop = board->run_for(kBootBudget);
    EXPECT_EQ(stop.kind, Kind::Parked) << describe(stop);
    EXPECT_EQ(stop.function, "Reset_Handler");
    EXPECT_EQ(stop.exception, "") << "must park in thread mode";
}

INSTANTIATE_TEST_SUITE_P(Images, ReturningMainTest,
                         testing::Values(BootCase{"RuntimeProbe", test_image("runtime_probe")},
                                         BootCase{"RuntimeBare", test_image("runtime_bare")}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST(BootCorvale, FontDescriptorHoldsItsInitialValuesAtMain) {
    auto board = boot_with_garbage(firmware_elf());
    ASSERT_EQ(board->run_until_symbol("main", kBootBudget).kind, Kind::Reached);
    const auto font = board->read_memory(board->symbol("Font_7x10"), 8);
    EXPECT_EQ(font[0], 7);   // FontWidth
    EXPECT_EQ(font[1], 10);  // FontHeight
    EXPECT_EQ(board->read_u32(board->symbol("Font_7x10") + 4), board->symbol("Font7x10"));
}

struct ExceptionCase {
    const char *probe;
    const char *exception;
};

void PrintTo(const ExceptionCase &c, std::ostream *os) {
    *os << c.probe;
}

class ExceptionTest : public ProbeAtMain, public testing::WithParamInterface<ExceptionCase> {};

TEST_P(ExceptionTest, EndsSpinningInDefaultHandlerInHandlerMode) {
    const auto result = board().call(GetParam().probe);
    EXPECT_EQ(result.stop.kind, Kind::Parked) << describe(result.stop);
    EXPECT_EQ(result.stop.function, "Default_Handler");
    EXPECT_EQ(result.stop.exception, GetParam().exception);
}

INSTANTIATE_TEST_SUITE_P(Probes, ExceptionTest,
                         testing::Values(ExceptionCase{"probe_svc", "SVCall"},
                                         ExceptionCase{"probe_systick_exception", "SysTick"}),
                         [](const auto &info) { return std::string(info.param.exception); });

}  // namespace
}  // namespace corvale::test
