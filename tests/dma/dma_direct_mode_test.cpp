// The direct mode error, on the Dma model alone: a peripheral that raises its request again
// while a copy of higher priority holds the controller has its data overtaken, which DMEIF
// reports (and DMEIE puts on the stream's line) in direct mode; in FIFO mode it just waits.
#include <gtest/gtest.h>

#include "periph/dma.h"

namespace corvale::sim::test {
namespace {

struct AnyBus final : DmaBus {
    bool read(unsigned, bool, std::uint32_t, unsigned, Cycle, std::uint32_t &value) override {
        value = 0x5A;
        return true;
    }
    bool write(unsigned, bool, std::uint32_t, unsigned, std::uint32_t, Cycle) override {
        return true;
    }
};

constexpr std::uint32_t kS0 = 0x10, kS2 = 0x10 + 2 * 0x18;
constexpr std::uint32_t kCr = 0, kNdtr = 4, kPar = 8, kM0ar = 12, kFcr = 20;
constexpr std::uint32_t kDmeif2 = 1u << 18, kTcif0 = 1u << 5;

class DmaDirectMode : public testing::TestWithParam<bool> {};

TEST_P(DmaDirectMode, RequestRaisedAgainBeforeItWasServed) {
    const bool fifo = GetParam();
    std::vector<std::string> reports;
    std::vector<std::pair<unsigned, bool>> lines;
    DmaRequest spi1_rx;
    spi1_rx.level = [] { return false; };
    AnyBus bus;
    Dma dma([&](const Diagnostic &d) { reports.push_back(d.message); }, 2,
            {56, 57, 58, 59, 60, 68, 69, 70}, bus,
            [&](unsigned irq, bool high) { lines.emplace_back(irq, high); },
            [&](const char *name) { return std::string(name) == "SPI1_RX" ? &spi1_rx : nullptr; });
    const auto put = [&](std::uint32_t offset, std::uint32_t value, Cycle at) {
        dma.write(offset, 4, value, AccessContext{0, at});
    };
    // Stream 0: a 100-item copy at PL 3 from cycle 0.
    put(kS0 + kPar, 0x2000'0000, 0);
    put(kS0 + kM0ar, 0x2000'1000, 0);
    put(kS0 + kNdtr, 100, 0);
    put(kS0 + kCr, (2u << 6) | (2u << 11) | (2u << 13) | (1u << 9) | (1u << 10) | (3u << 16) | 1,
        0);
    // Stream 2: SPI1_RX (channel 3) at PL 0, DMEIE.
    put(kS2 + kPar, 0x4001'300C, 1);
    put(kS2 + kM0ar, 0x2000'2000, 1);
    put(kS2 + kNdtr, 4, 1);
    put(kS2 + kFcr, fifo ? 0x4 : 0, 1);
    put(kS2 + kCr, (3u << 25) | (1u << 10) | (1u << 1) | 1, 1);
    spi1_rx.raise(10);
    EXPECT_EQ(dma.read(0x00, 4, AccessContext{0, 20}) & kDmeif2, 0u) << "one request waits";
    spi1_rx.raise(30);
    EXPECT_EQ(dma.read(0x00, 4, AccessContext{0, 40}) & kDmeif2, fifo ? 0u : kDmeif2);
    using Lines = std::vector<std::pair<unsigned, bool>>;
    const Lines expected = fifo ? Lines{} : Lines{{58, true}};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(dma.read(kS2 + kCr, 4, AccessContext{0, 40}) & 1u, 1u) << "the stream goes on";
    // Served once, after the copy (400 cycles of it).
    EXPECT_EQ(dma.read(kS2 + kNdtr, 4, AccessContext{0, 399}), 4u);
    const std::uint32_t lisr = dma.read(0x00, 4, AccessContext{0, 420});
    EXPECT_EQ(lisr & kTcif0, kTcif0);
    EXPECT_EQ(dma.read(kS2 + kNdtr, 4, AccessContext{0, 420}), 3u);
    for (const std::string &r : reports) ADD_FAILURE() << r;
}

INSTANTIATE_TEST_SUITE_P(Modes, DmaDirectMode, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "FifoMode" : "DirectMode");
                         });

}  // namespace
}  // namespace corvale::sim::test
