// The panel image as the page receives it: 1024 bytes, row after row from the top, eight pixels
// a byte with the leftmost in bit 7 (lit = 1), in base64 (RFC 4648, with padding).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "devices/ssd1306.h"

namespace corvale::sim::server {

inline constexpr std::size_t kPanelBytes = PanelImage::kWidth * PanelImage::kHeight / 8;

std::array<std::uint8_t, kPanelBytes> panel_bits(const PanelImage &image);
std::string base64(std::basic_string_view<std::uint8_t> bytes);
std::string panel_base64(const PanelImage &image);

}  // namespace corvale::sim::server
