// Reading the panel as a person would: text lines through the firmware's own font, from the
// board's panel or from a PNG that corvale-sim wrote.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "corvale/sim/board.h"
#include "devices/ssd1306.h"
#include "view/png.h"

namespace corvale::test {

// Text line k of the firmware's layout (line k at y = 10k), trailing spaces removed: "ax=0.00".
std::string read_line(sim::Board &board, unsigned k);
// Every text line of the panel down to the last non-empty one.
std::vector<std::string> read_lines(sim::Board &board);
// The same for a picture, with the font of the image loaded in `board`.
std::vector<std::string> read_lines(const sim::Board &board, const sim::PanelImage &image);

// A PNG file as RGB pixels (any bit depth and colour type libpng can expand).
struct PngPicture {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<std::array<std::uint8_t, 3>> rgb;  // row by row
    std::array<std::uint8_t, 3> at(unsigned x, unsigned y) const { return rgb[y * width + x]; }
};
PngPicture read_png(const std::string &path);  // throws std::runtime_error

// A panel picture written with `style` turned back into the panel image: each pixel's square
// must show exactly the lit or the dark colour (else std::runtime_error).
sim::PanelImage read_panel_png(const std::string &path, const sim::PngStyle &style = {});

}  // namespace corvale::test
