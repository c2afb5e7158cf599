/*
 * Draws a panel image as an RGB picture in memory and writes it to a file through libpng.
 * write_png() owns the pixels, the file and the C++ exceptions, while encode() makes the libpng
 * calls that may end in a longjmp. PngFailure carries the message from libpng's callback back to
 * write_png(). numbered_path() stands apart and builds file names for series of pictures.
 */
#include "view/png.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <png.h>

#include <fmt/format.h>

namespace corvale::sim {

namespace {

// A plain array, so the error callback allocates nothing before it jumps. The default text remains
// if encode() fails without the callback having run.
struct PngFailure {
    char message[200] = "libpng failed";
};

// libpng requires that an error callback does not return, hence the jump back to the setjmp in
// encode(). Messages over 199 characters are cut.
extern "C" void on_png_error(png_structp png, png_const_charp message) {
    auto *failure = static_cast<PngFailure *>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof failure->message, "%s", message);
    png_longjmp(png, 1);
}

// With no callback given, libpng would print its warnings to stderr.
extern "C" void on_png_warning(png_structp, png_const_charp) {}

// Kept free of C++ objects with destructors: libpng leaves it by longjmp on error.
bool encode(std::FILE *file, const std::vector<png_bytep> &rows, unsigned width, unsigned height,
            PngFailure &failure) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, on_png_error, on_png_warning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    // Later libpng errors land here a second time, with setjmp returning nonzero, so one branch
    // frees the structs for a failed creation and a failed write.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

void write_png(const std::string &path, const PanelImage &image, const PngStyle &style) {
    // Also keeps scale - gap below from wrapping, as both are unsigned.
    if (style.scale == 0 || style.gap >= style.scale) {
        throw std::invalid_argument("PNG scale must be at least 1 and larger than the gap");
    }
    const unsigned width = PanelImage::kWidth * style.scale;
    const unsigned height = PanelImage::kHeight * style.scale;

    std::vector<png_byte> pixels(std::size_t{width} * height * 3);
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            // The gap is the right and bottom edge of each square: with scale 4 and gap 1,
            // remainders 0 to 2 show the pixel and 3 the grid. With gap 0 the test is never true.
            const bool in_gap = x % style.scale >= style.scale - style.gap ||
                                y % style.scale >= style.scale - style.gap;
            const Rgb c = in_gap                                       ? style.grid
                          : image.at(x / style.scale, y / style.scale) ? style.lit
                                                                       : style.dark;
            png_byte *p = &pixels[(std::size_t{y} * width + x) * 3];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
    }
    std::vector<png_bytep> rows(height);
    // The rows point into pixels, which must not be resized before encode() is done.
    for (unsigned y = 0; y < height; ++y) rows[y] = &pixels[std::size_t{y} * width * 3];

    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        throw OutputError(fmt::format("cannot write {}: {}", path, std::strerror(errno)));
    }
    PngFailure failure;
    const bool encoded = encode(file, rows, width, height, failure);
    // Flushed and closed even after a failed encode, so the file handle is released before
    // anything is thrown.
    const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
    const int saved_errno = errno;
    const bool closed = std::fclose(file) == 0;
    if (!encoded) throw OutputError(fmt::format("cannot write {}: {}", path, failure.message));
    if (!flushed || !closed) {
        throw OutputError(fmt::format("cannot write {}: {}", path, std::strerror(saved_errno)));
    }
}

std::string numbered_path(const std::string &path, std::uint64_t number) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // The dot must follow at least one character of the file name: "out.d/panel" and "out/.png"
    // count as having no extension, and the latter becomes "out/.png-000012".
    const bool has_extension =
        dot != std::string::npos && dot > 0 && (slash == std::string::npos || dot > slash + 1);
    const std::string stem = has_extension ? path.substr(0, dot) : path;
    const std::string extension = has_extension ? path.substr(dot) : "";
    return fmt::format("{}-{:06}{}", stem, number, extension);
}

}  // namespace corvale::sim
