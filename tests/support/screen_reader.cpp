/*
 * Recovers text and pixels from what the panel shows. Text is matched against a glyph table taken
 * from the image in the board, so an ELF must be loaded even when the picture comes from a file.
 * PNG files are expanded to plain RGB, and a panel picture is then reduced to one flag per scaled
 * square, giving an image the text reader accepts.
 */
#include "screen_reader.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

#include "view/screen_text.h"

namespace corvale::test {

std::string read_line(sim::Board &board, unsigned k) {
    return sim::GlyphTable::from_image(board).read_line(board.panel().panel_image(), k);
}

std::vector<std::string> read_lines(sim::Board &board) {
    return read_lines(board, board.panel().panel_image());
}

std::vector<std::string> read_lines(const sim::Board &board, const sim::PanelImage &image) {
    return sim::GlyphTable::from_image(board).read_lines(image);
}

PngPicture read_png(const std::string &path) {
    // libpng's simplified API needs a zeroed structure with its version set before the first call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        throw std::runtime_error(path + ": " + image.message);
    }
    // Choosing the format makes libpng convert to three 8-bit samples per pixel; it must precede
    // PNG_IMAGE_SIZE, which depends on it.
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> buffer(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows without padding, so pixel i starts at byte 3 * i.
    if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr)) {
        png_image_free(&image);
        throw std::runtime_error(path + ": " + image.message);
    }
    PngPicture picture;
    picture.width = image.width;
    picture.height = image.height;
    picture.rgb.resize(std::size_t{image.width} * image.height);
    for (std::size_t i = 0; i < picture.rgb.size(); ++i) {
        picture.rgb[i] = {buffer[3 * i], buffer[3 * i + 1], buffer[3 * i + 2]};
    }
    return picture;
}

sim::PanelImage read_panel_png(const std::string &path, const sim::PngStyle &style) {
    const PngPicture picture = read_png(path);
    // This also keeps every picture.at() below within the picture.
    if (picture.width != sim::PanelImage::kWidth * style.scale ||
        picture.height != sim::PanelImage::kHeight * style.scale) {
        throw std::runtime_error(path + ": not a panel picture at scale " +
                                 std::to_string(style.scale));
    }
    const std::array<std::uint8_t, 3> lit{style.lit.r, style.lit.g, style.lit.b};
    const std::array<std::uint8_t, 3> dark{style.dark.r, style.dark.g, style.dark.b};
    sim::PanelImage panel;
    for (unsigned y = 0; y < sim::PanelImage::kHeight; ++y) {
        for (unsigned x = 0; x < sim::PanelImage::kWidth; ++x) {
            // The gap at the right and bottom of a square is not compared: with scale 4 and gap 1,
            // offsets 0 to 2 are.
            const unsigned inner = style.scale - style.gap;
            const auto first = picture.at(x * style.scale, y * style.scale);
            for (unsigned dy = 0; dy < inner; ++dy) {
                for (unsigned dx = 0; dx < inner; ++dx) {
                    if (picture.at(x * style.scale + dx, y * style.scale + dy) != first) {
                        throw std::runtime_error(path + ": pixel square not uniform");
                    }
                }
            }
            if (first != lit && first != dark) {
                throw std::runtime_error(path + ": a pixel neither lit nor dark");
            }
            panel.lit[y * sim::PanelImage::kWidth + x] = first == lit;
        }
    }
    return panel;
}

}  // namespace corvale::test
