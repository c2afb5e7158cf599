/*
 * Turns the view's data into JSON by filling fmt templates, with no JSON library behind it. Small
 * helpers render the leaves (vectors, flags, escaped strings, the panel as base64), the row and
 * state writers build objects from them, and past_json() nests those in turn. No function keeps
 * state, so the order of calls is free. Text that could hold a quote or a control byte has to go
 * through json_string(), since the templates insert their arguments as they are.
 */
#include "web/json.h"

#include <fmt/format.h>

#include "view/trace.h"

namespace corvale::sim::web {
namespace {

std::string vec_json(const Vec3 &g) {
    return fmt::format("[{},{},{}]", g.x, g.y, g.z);
}

const char *flag(bool on) {
    return on ? "true" : "false";
}

// The switch has no default, so a compiler with -Wswitch points at an enumerator added without a
// name here; "?" is left for a value outside the three.
std::string input_kind(Input::Kind kind) {
    switch (kind) {
        case Input::Kind::Tilt:
            return "tilt";
        case Input::Kind::Button:
            return "button";
        case Input::Kind::Type:
            return "type";
    }
    return "?";
}

}  // namespace

// Pixel (10, 3) on the 128-wide panel is bit 3 * 128 + 10 = 394, so byte 49 with mask 0x80 >> 2 =
// 0x20. Taking the mask from x alone works because the width is a multiple of 8, which starts each
// row on a fresh byte.
std::vector<std::uint8_t> panel_bits(const PanelImage &image) {
    std::vector<std::uint8_t> bits(PanelImage::kWidth * PanelImage::kHeight / 8);
    for (unsigned y = 0; y < PanelImage::kHeight; ++y)
        for (unsigned x = 0; x < PanelImage::kWidth; ++x)
            if (image.at(x, y))
                bits[(y * PanelImage::kWidth + x) / 8] |=
                    static_cast<std::uint8_t>(0x80u >> (x % 8));
    return bits;
}

std::string base64(const std::vector<std::uint8_t> &bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        // Up to three bytes fill 24 bits from the top, and missing ones stay zero. The single byte
        // 0x4D gives v = 0x4D0000, digits 19 and 16, then two pads: "TQ==".
        std::uint32_t v = std::uint32_t{bytes[i]} << 16;
        if (n > 1) v |= std::uint32_t{bytes[i + 1]} << 8;
        if (n > 2) v |= bytes[i + 2];
        out += kDigits[(v >> 18) & 63];
        out += kDigits[(v >> 12) & 63];
        out += n > 1 ? kDigits[(v >> 6) & 63] : '=';
        out += n > 2 ? kDigits[v & 63] : '=';
    }
    return out;
}

std::string json_string(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u >= 0x7F) {
            out += fmt::format("\\u{:04x}", u);  // console bytes are bytes, not UTF-8
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Doubled braces are fmt's escape for literal ones. The base64 alphabet needs no JSON escaping, so
// the panel goes straight between quotes.
std::string state_json(const FrameState &s) {
    return fmt::format(
        R"({{"cycles":{},"seconds":{},"frames":{},"hclk_hz":{},"led":{},"button":{},)"
        R"("typing":{},"g":{},"console_total":{},"rows_total":{},"panel":"{}"}})",
        s.cycles, s.seconds, s.frames, s.hclk_hz, flag(s.led), flag(s.button), flag(s.typing),
        vec_json(s.g), s.console_total, s.rows_total, base64(panel_bits(s.panel)));
}

std::string row_json(const BusRow &row) {
    std::string data;
    // Without a RAM start `data` stays empty and the object ends after "from_device"; otherwise it
    // brings its own leading comma.
    if (row.ram_start)
        data = fmt::format(R"(,"data":{{"column":{},"page":{},"first_byte":{},"bytes":{}}})",
                           row.ram_start->column, row.ram_start->page, row.first_data_byte,
                           row.data_bytes);
    // The placeholders for device and text have no quotes around them because json_string() adds
    // its own.
    return fmt::format(
        R"({{"index":{},"bus":"{}","device":{},"text":{},"start_cycle":{},"end_cycle":{},)"
        R"("to_device":"{}","from_device":"{}"{}}})",
        row.index, row.i2c() ? "i2c" : "spi", json_string(row.device), json_string(row.text),
        row.start, row.end, hex_bytes(row.to_device()), hex_bytes(row.from_device()), data);
}

std::string rows_json(const std::vector<BusRow> &rows) {
    std::string out = "[";
    for (const BusRow &row : rows) {
        // A length above 1 means something already follows the "[", so the comma goes before each
        // element but the first, and an empty list gives "[]".
        if (out.size() > 1) out += ',';
        out += row_json(row);
    }
    return out + "]";
}

std::string pixel_json(const std::optional<ByteSource> &source) {
    if (!source) return "null";
    return fmt::format(R"({{"row":{},"byte":{}}})", source->row, source->byte);
}

std::string past_json(const PastView &view) {
    return fmt::format(R"({{"state":{},"rows":{},"console":{},"rebuilt":{}}})",
                       state_json(view.state), rows_json(view.rows), json_string(view.console),
                       flag(view.rebuilt));
}

std::string inputs_json(const std::vector<Input> &inputs) {
    std::string out = "[";
    for (const Input &in : inputs) {
        if (out.size() > 1) out += ',';
        // Holds the one member that depends on the kind; the shared template below puts it last.
        std::string what;
        switch (in.kind) {
            case Input::Kind::Tilt:
                what = fmt::format(R"("g":{})", vec_json(in.g));
                break;
            case Input::Kind::Button:
                what = fmt::format(R"("pressed":{})", flag(in.pressed));
                break;
            case Input::Kind::Type:
                what = fmt::format(R"("bytes":"{}")", hex_bytes(in.bytes));
                break;
        }
        out += fmt::format(R"({{"kind":"{}","cycle":{},"seconds":{},{}}})", input_kind(in.kind),
                           in.cycle, in.seconds, what);
    }
    return out + "]";
}

}  // namespace corvale::sim::web
