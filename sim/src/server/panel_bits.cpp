/*
 * Packs the panel's lit flags eight to a byte and encodes bytes as base64 text. panel_base64
 * chains the two steps, and no state is kept between calls.
 */
#include "server/panel_bits.h"

namespace corvale::sim::server {

std::array<std::uint8_t, kPanelBytes> panel_bits(const PanelImage &image) {
    std::array<std::uint8_t, kPanelBytes> bits{};
    // Pixel 10 goes to byte 1 as 0x80 >> 2 = 0x20.
    for (std::size_t i = 0; i < image.lit.size(); ++i)
        if (image.lit[i]) bits[i / 8] |= static_cast<std::uint8_t>(0x80u >> (i % 8));
    return bits;
}

std::string base64(std::basic_string_view<std::uint8_t> bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        // Missing bytes count as zero, so a single 0xFF left over gives 0xFF0000 and comes out as
        // "/w==".
        const unsigned word =
            bytes[i] << 16 | (left > 1 ? bytes[i + 1] << 8 : 0) | (left > 2 ? bytes[i + 2] : 0);
        out += kAlphabet[word >> 18 & 63];
        out += kAlphabet[word >> 12 & 63];
        out += left > 1 ? kAlphabet[word >> 6 & 63] : '=';
        out += left > 2 ? kAlphabet[word & 63] : '=';
    }
    return out;
}

std::string panel_base64(const PanelImage &image) {
    const auto bits = panel_bits(image);
    return base64({bits.data(), bits.size()});
}

}  // namespace corvale::sim::server
