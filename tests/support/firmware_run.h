// Helpers for tests that run firmware images on the virtual board and look at them from outside:
// booting to a landmark, the addresses of the registers the firmware touches, the shape of one
// full-screen panel upload, and a frame buffer seen as the picture it encodes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "corvale/sim/board.h"
#include "devices/spi_bus.h"
#include "devices/ssd1306.h"

namespace corvale::test {

// Register addresses (RM0383 memory map and register tables), written out independently of the
// firmware's device header and of the board's models.
namespace reg {
inline constexpr std::uint32_t kRccCr = 0x4002'3800;
inline constexpr std::uint32_t kRccPllcfgr = 0x4002'3804;
inline constexpr std::uint32_t kRccCfgr = 0x4002'3808;
inline constexpr std::uint32_t kRccAhb1enr = 0x4002'3830;
inline constexpr std::uint32_t kRccApb1enr = 0x4002'3840;
inline constexpr std::uint32_t kRccApb2enr = 0x4002'3844;
inline constexpr std::uint32_t kGpioaModer = 0x4002'0000;
inline constexpr std::uint32_t kGpioaBsrr = 0x4002'0018;
inline constexpr std::uint32_t kGpioaAfrl = 0x4002'0020;
inline constexpr std::uint32_t kSpi1Cr1 = 0x4001'3000;
inline constexpr std::uint32_t kSpi1Sr = 0x4001'3008;
inline constexpr std::uint32_t kSpi1Dr = 0x4001'300C;
inline constexpr std::uint32_t kUsart2Sr = 0x4000'4400;
inline constexpr std::uint32_t kUsart2Dr = 0x4000'4404;
inline constexpr std::uint32_t kUsart2Brr = 0x4000'4408;
inline constexpr std::uint32_t kUsart2Cr1 = 0x4000'440C;
inline constexpr std::uint32_t kPwrCr = 0x4000'7000;
inline constexpr std::uint32_t kFlashAcr = 0x4002'3C00;
inline constexpr std::uint32_t kSysTickCtrl = 0xE000'E010;
}  // namespace reg

// A board with `elf` loaded and run from reset to the entry of `symbol`. Throws
// std::runtime_error with the board's report when the run stops anywhere else.
std::unique_ptr<sim::Board> board_at(const std::string &elf, const std::string &symbol,
                                     const sim::BoardOptions &options = {},
                                     sim::Cycle budget = 50'000'000);

// Calls a function of the image and throws std::runtime_error unless it returned.
sim::CallResult call_ok(sim::Board &board, const std::string &function,
                        std::initializer_list<std::uint32_t> args = {});

// Writes `text` and a terminating NUL into the image's memory at `address`.
void put_string(sim::Board &board, std::uint32_t address, const std::string &text);

// Bytes of an image variable, found by its symbol.
std::vector<std::uint8_t> read_symbol(const sim::Board &board, const std::string &symbol,
                                      std::size_t size);

// Success when transactions [first, first + 32) are one full-screen upload: for each page 0 to 7
// in turn, the position commands 0xB0 + page, 0x00 and 0x10, each in a one-byte SSD1306 bracket
// with D/C low, then one bracket of 128 data bytes with D/C high throughout. `frame`, if given,
// receives the 1024 data bytes in the order sent.
testing::AssertionResult is_upload(const std::vector<sim::SpiBus::Transaction> &transactions,
                                   std::size_t first, std::vector<std::uint8_t> *frame = nullptr);

// The picture a 1024-byte frame buffer encodes in the controller's page layout: pixel (x, y) is
// bit y % 8 of byte x + 128 * (y / 8).
sim::PanelImage frame_buffer_image(const std::vector<std::uint8_t> &buffer);

// Whether every pixel of the rectangle [x0, x1) x [y0, y1) of `image` is dark.
bool dark(const sim::PanelImage &image, unsigned x0, unsigned y0, unsigned x1, unsigned y1);

}  // namespace corvale::test
