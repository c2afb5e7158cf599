/*
 * Answers which request a DMA stream serves on a given channel, from one constant table for each
 * controller. The tables are indexed by channel, then stream, and an empty cell reads as nullptr,
 * the same answer as for arguments out of range.
 */
#include "chip/dma_requests.h"

namespace corvale::sim::chip {
namespace {

using Row = const char *[8];  // one channel: its request on streams 0-7
// A short name for an empty cell, so the tables stay readable as columns.
constexpr const char *_ = nullptr;

// clang-format off
constexpr Row kDma1[8] = {
    // stream 0        1                     2               3               4               5                6                      7
    {"SPI3_RX",       _,                    "SPI3_RX",      "SPI2_RX",      "SPI2_TX",      "SPI3_TX",       _,                     "SPI3_TX"},
    {"I2C1_RX",       "I2C3_RX",            _,              _,              _,              "I2C1_RX",       "I2C1_TX",             "I2C1_TX"},
    {"TIM4_CH1",      _,                    "I2S3_EXT_RX",  "TIM4_CH2",     "I2S2_EXT_TX",  "I2S3_EXT_TX",   "TIM4_UP",             "TIM4_CH3"},
    {"I2S3_EXT_RX",   "TIM2_UP/TIM2_CH3",   "I2C3_RX",      "I2S2_EXT_RX",  "I2C3_TX",      "TIM2_CH1",      "TIM2_CH2/TIM2_CH4",   "TIM2_UP/TIM2_CH4"},
    {_,               _,                    _,              _,              _,              "USART2_RX",     "USART2_TX",           _},
    {_,               _,                    "TIM3_CH4/TIM3_UP", _,          "TIM3_CH1/TIM3_TRIG", "TIM3_CH2", _,                    "TIM3_CH3"},
    {"TIM5_CH3/TIM5_UP", "TIM5_CH4/TIM5_TRIG", "TIM5_CH1",  "TIM5_CH4/TIM5_TRIG", "TIM5_CH2", "I2C3_TX",     "TIM5_UP",             _},
    {_,               _,                    "I2C2_RX",      "I2C2_RX",      _,              _,               _,                     "I2C2_TX"},
};
// A cell naming several requests is one string joined by slashes, so comparing it whole with
// "TIM1_CH1" fails on channel 0, stream 6. A request may also sit on several streams: "SPI1_RX" is
// on streams 0 and 2 of channel 3.
constexpr Row kDma2[8] = {
    {"ADC1",          _,                    _,              _,              "ADC1",         _,               "TIM1_CH1/TIM1_CH2/TIM1_CH3", _},
    {_,               _,                    _,              _,              _,              _,               _,                     _},
    {_,               _,                    "SPI1_TX",      "SPI5_RX",      "SPI5_TX",      _,               _,                     _},
    {"SPI1_RX",       _,                    "SPI1_RX",      "SPI1_TX",      _,              "SPI1_TX",       _,                     _},
    {"SPI4_RX",       "SPI4_TX",            "USART1_RX",    "SDIO",         _,              "USART1_RX",     "SDIO",                "USART1_TX"},
    {_,               "USART6_RX",          "USART6_RX",    "SPI4_RX",      "SPI4_TX",      _,               "USART6_TX",           "USART6_TX"},
    {"TIM1_TRIG",     "TIM1_CH1",           "TIM1_CH2",     "TIM1_CH1",     "TIM1_CH4/TIM1_TRIG/TIM1_COM", "TIM1_UP", "TIM1_CH3",   _},
    {_,               _,                    _,              _,              _,              "SPI5_RX",       "SPI5_TX",             _},
};
// clang-format on

}  // namespace

// The stream comes before the channel here, the reverse of the table's index order: (1, 6, 4)
// reads kDma1[4][6], "USART2_TX", while swapping the last two would give "TIM5_CH2".
const char *dma_request(unsigned controller, unsigned stream, unsigned channel) {
    // Both indices are checked before either table is read, as each has just 8 rows of 8.
    if (stream > 7 || channel > 7) return nullptr;
    // Controllers count from 1, so 0 finds nothing.
    if (controller == 1) return kDma1[channel][stream];
    if (controller == 2) return kDma2[channel][stream];
    return nullptr;
}

}  // namespace corvale::sim::chip
