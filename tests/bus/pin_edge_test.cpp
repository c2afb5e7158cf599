// The display's D/C line is sampled at each byte's end: a D/C edge made while a byte is on the
// wire applies to it, one made after a byte has ended (with no SPI register access in between
// to bring SPI1 up to date) does not.
#include <gtest/gtest.h>
#include <unicorn/unicorn.h>

#include <cstdint>
#include <vector>

#include "bus_fixture.h"

namespace corvale::test {
namespace {

constexpr std::uint32_t kSpi1 = 0x4001'3000, kGpioA = 0x4002'0000, kBsrr = kGpioA + 0x18;
constexpr std::uint32_t kRoutine = 0x2001'0000;  // free RAM well below the stack

// str r1,[r0,#12] (DR); a loop of r4 passes; str r3,[r2,#24] (BSRR: D/C high); str r1,[r0,#12];
// a loop of r5 passes; str r6,[r2,#24] (BSRR: deselect the panel); b .
std::vector<std::uint8_t> routine() {
    std::vector<std::uint8_t> bytes;
    for (const std::uint16_t h :
         {0x60C1, 0x1E64, 0xD1FD, 0x6193, 0x60C1, 0x1E6D, 0xD1FD, 0x6196, 0xE7FE}) {
        bytes.push_back(static_cast<std::uint8_t>(h));
        bytes.push_back(static_cast<std::uint8_t>(h >> 8));
    }
    return bytes;
}

struct Edge {
    const char *name;
    std::uint32_t wait;  // loop passes between the first DR write and the D/C edge
    bool first_byte_data;
};

class PinEdgeTest : public BusTest, public testing::WithParamInterface<Edge> {};

TEST_P(PinEdgeTest, DcIsSampledAtEachBytesEnd) {
    call_ok(board(), "OLED_DC_Pin_init");
    std::vector<sim::Cycle> frame_ends;
    board().spi_bus().on_frame_bits = [&](std::uint16_t, std::uint16_t, const sim::SpiFrameFormat &,
                                          sim::Cycle,
                                          sim::Cycle end) { frame_ends.push_back(end); };
    std::vector<sim::Cycle> dc_edges;
    board().on_pin([&](unsigned pin, sim::PinLevel, sim::Cycle cycle) {
        if (pin == sim::SpiBus::kPanelDcPin) dc_edges.push_back(cycle);
    });
    board().write_u32(
        kBsrr, (1u << (16 + sim::SpiBus::kPanelCsPin)) | (1u << (16 + sim::SpiBus::kPanelDcPin)));
    board().spi_bus().clear_transactions();

    board().write_memory(kRoutine, routine());
    const std::uint32_t end = kRoutine + 16;
    const std::vector<std::pair<int, std::uint32_t>> regs = {
        {UC_ARM_REG_R0, kSpi1},
        {UC_ARM_REG_R1, 0xE3},  // NOP as a command
        {UC_ARM_REG_R2, kGpioA},
        {UC_ARM_REG_R3, 1u << sim::SpiBus::kPanelDcPin},
        {UC_ARM_REG_R4, GetParam().wait},
        {UC_ARM_REG_R5, 200},
        {UC_ARM_REG_R6, 1u << sim::SpiBus::kPanelCsPin},
        {UC_ARM_REG_PC, kRoutine},
    };
    for (const auto &[reg, value] : regs) board().set_reg(reg, value);
    const sim::StopReason stop = board().run_until_address(end, 100'000);
    ASSERT_EQ(stop.kind, sim::StopReason::Kind::Reached) << stop.message;

    ASSERT_EQ(frame_ends.size(), 2u);
    ASSERT_EQ(dc_edges.size(), 1u);
    EXPECT_EQ(dc_edges[0] < frame_ends[0], GetParam().first_byte_data)
        << "the edge at cycle " << dc_edges[0] << ", the first byte's end at " << frame_ends[0];
    ASSERT_EQ(transactions().size(), 1u);
    EXPECT_EQ(transactions()[0].device, "SSD1306");
    EXPECT_EQ(transactions()[0].dc, (std::vector<bool>{GetParam().first_byte_data, true}));
}

INSTANTIATE_TEST_SUITE_P(Edges, PinEdgeTest,
                         testing::Values(Edge{"WhileTheByteShifts", 1, true},
                                         Edge{"AfterTheByteEnded", 500, false}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvale::test
