// The adc_dma_console user firmware: ADC1's scan moved by DMA2 in circular mode, the reports
// sent by DMA1 stream 6, and lines received by DMA1 stream 5 with the IDLE interrupt.
#include <gtest/gtest.h>

#include <cstdio>

#include "periph/dma.h"
#include "user_board.h"

namespace corvale::sim::test {
namespace {

constexpr std::uint32_t kAdcDr = 0x4001'204C, kUsart2Dr = 0x4000'4404;
constexpr Cycle kFrame = 139 * 10;                     // sent: BRR 139 at 16 MHz, ten bits
constexpr Cycle kInFrame = 16'000'000 * 10 / 115'200;  // received, at the console's rate

struct Report {
    unsigned t, vdda, pa0, pa1, pa4;
    int whole, tenth;
};

Report parse(const std::string &line) {
    Report r{};
    EXPECT_EQ(std::sscanf(line.c_str(), "t=%u vdda=%u pa0=%u pa1=%u pa4=%u temp=%d.%d", &r.t,
                          &r.vdda, &r.pa0, &r.pa1, &r.pa4, &r.whole, &r.tenth),
              7)
        << line;
    return r;
}

struct AnalogCase {
    double pa0, pa1, pa4, celsius;
};

void PrintTo(const AnalogCase &c, std::ostream *os) {
    *os << c.pa0 << " V, " << c.pa1 << " V, " << c.pa4 << " V, " << c.celsius << " degC";
}

class AdcDmaConsole : public ::testing::TestWithParam<AnalogCase> {};

// What a terminal shows: the voltages in millivolts of VDDA (worked out from VREFINT) and the
// die's temperature, every 100 ms.
TEST_P(AdcDmaConsole, ReportsTheInputsInMillivoltsAndDegrees) {
    const AnalogCase &c = GetParam();
    UserBoard user("adc_dma_console");
    user.board.set_analog("PA0", c.pa0);
    user.board.set_analog("PA1", c.pa1);
    user.board.set_analog("PA4", c.pa4);
    user.board.set_temperature(c.celsius);
    user.run_seconds(0.35);
    for (const Diagnostic &d : user.board.diagnostics()) ADD_FAILURE() << d.message;
    const std::vector<std::string> lines = user.lines();
    ASSERT_EQ(lines.size(), 3u) << user.board.console();
    for (unsigned k = 0; k < 3; ++k) {
        SCOPED_TRACE(lines[k]);
        const Report r = parse(lines[k]);
        EXPECT_EQ(r.t, 100 * (k + 1));
        EXPECT_NEAR(r.vdda, 3300, 4);  // one VREFINT code is 2.2 mV of VDDA
        EXPECT_NEAR(r.pa0, c.pa0 * 1000, 3);
        EXPECT_NEAR(r.pa1, c.pa1 * 1000, 3);
        EXPECT_NEAR(r.pa4, c.pa4 * 1000, 3);
        EXPECT_NEAR(r.whole + (r.whole < 0 ? -r.tenth : r.tenth) / 10.0, c.celsius, 0.4);
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, AdcDmaConsole,
                         ::testing::Values(AnalogCase{1.65, 0.4, 3.0, 25.0},
                                           AnalogCase{0.0, 3.3, 0.05, 60.0},
                                           AnalogCase{2.5, 1.0, 0.8, -10.0}));

// The scan's five conversions end 27, 27, 27, 96 and 96 ADC clocks apart (sample time plus 12;
// ADC clock PCLK2 / 2), and the DMA reads DR at each one: the circular stream never stops.
TEST(AdcDmaScan, TheDmaReadsEachConversionAsItEnds) {
    UserBoard user("adc_dma_console");
    user.run_seconds(0.01);
    std::vector<Cycle> reads;
    for (const Access &a : user.board.access_log())  // equal reads are kept as one entry
        if (a.pc == kDmaPc && a.address == kAdcDr && !a.write)
            for (std::uint32_t r = 0; r < a.repeat; ++r) reads.push_back(a.cycle + r * a.period);
    ASSERT_GT(reads.size(), 100u);
    const Cycle gaps[5] = {2 * 27, 2 * 27, 2 * 27, 2 * 96, 2 * 96};  // SQ1 ... SQ5's times
    for (std::size_t k = 1; k < reads.size(); ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(reads[k] - reads[k - 1], gaps[k % 5]);
    }
    EXPECT_EQ(user.word("adc_sequences"), reads.size() / 5);
}

// Bytes sent together arrive back to back; the DMA takes each from DR as it lands, and the IDLE
// interrupt one quiet frame later echoes the line (by DMA too, its bytes back to back).
TEST(UsartRxDma, EachLineIsEchoedAfterTheLineGoesIdle) {
    UserBoard user("adc_dma_console");
    user.board.uart_input(2, {'h', 'e', 'l', 'l', 'o', '\r'});
    user.run_seconds(0.05);
    user.board.uart_input(2, {'a', 'b', '\r'});
    user.run_seconds(0.04);
    EXPECT_EQ(user.lines(), (std::vector<std::string>{"rx hello", "rx ab"}));
    EXPECT_EQ(user.word("rx_lines"), 2u);

    std::vector<Cycle> reads;
    for (const Access &a : user.board.access_log())
        if (a.pc == kDmaPc && a.address == kUsart2Dr && !a.write) reads.push_back(a.cycle);
    ASSERT_EQ(reads.size(), 9u);
    for (std::size_t k = 1; k < 6; ++k) EXPECT_EQ(reads[k] - reads[k - 1], kInFrame) << k;
    const std::vector<SerialByte> &sent = user.board.console_bytes();
    ASSERT_EQ(sent.size(), std::string("rx hello\r\nrx ab\r\n").size());
    for (std::size_t k = 1; k < 10; ++k) EXPECT_EQ(sent[k].start - sent[k - 1].start, kFrame) << k;
    // The echo starts after the idle frame behind the last stop bit, within the handler's time.
    EXPECT_GT(sent[0].start, reads[5] + kInFrame);
    EXPECT_LT(sent[0].start, reads[5] + kInFrame + 400);
}

}  // namespace
}  // namespace corvale::sim::test
