// The panel as a PNG picture: each pixel a square of `scale` x `scale`, separated by a dark gap
// line so single pixels stay visible, lit pixels in the OLED's cyan-white on near-black.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "devices/ssd1306.h"

namespace corvale::sim {

struct Rgb {
    std::uint8_t r, g, b;
};

struct PngStyle {
    unsigned scale = 4;  // output pixels per panel pixel, gap included
    unsigned gap = 1;    // dark lines between panel pixels (0: none); less than scale
    Rgb lit{0x9f, 0xef, 0xff};
    Rgb dark{0x10, 0x14, 0x18};
    Rgb grid{0x00, 0x00, 0x00};
};

// An output file that could not be written (open, write or close failed).
class OutputError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Throws OutputError with a one-line message naming the file.
void write_png(const std::string &path, const PanelImage &image, const PngStyle &style = {});

// "panel.png", 12 -> "panel-000012.png"; the number goes before the extension if there is one.
std::string numbered_path(const std::string &path, std::uint64_t number);

}  // namespace corvale::sim
