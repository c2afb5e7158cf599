// The view's data as JSON text, so that a server only moves strings. Shapes:
//
// state_json(FrameState):
//   {"cycles":123,"seconds":0.5,"frames":17,"hclk_hz":100000000,"led":false,"button":false,
//    "typing":true,"g":[0,0,1],"console_total":42,"rows_total":600,"panel":"<base64>"}
//   panel: panel_bits() in base64: 1024 bytes, row by row from the top, 16 bytes a row, the
//   leftmost pixel of each byte in its most significant bit (1: lit)
//
// row_json(BusRow):
//   {"index":5,"bus":"spi","device":"SSD1306","text":"SSD1306 data, page 3, 128 bytes",
//    "start_cycle":1,"end_cycle":2,"to_device":"00 1f","from_device":"ff ff",
//    "data":{"column":0,"page":3,"first_byte":0,"bytes":128}}
//   bytes as view/trace.h writes them (lower-case hex pairs, one space); "data" only for a
//   panel data row whose bytes are mapped to display RAM
//
// rows_json(rows): [row, row, ...]
// pixel_json(optional<ByteSource>): {"row":5,"byte":17} or null
// past_json(PastView): {"state":{...},"rows":[...],"console":"...","rebuilt":false}
// inputs_json(inputs): [{"kind":"tilt","cycle":1,"seconds":0.1,"g":[0,0,1]},
//                       {"kind":"button","cycle":2,"seconds":0.2,"pressed":true},
//                       {"kind":"type","cycle":3,"seconds":0.3,"bytes":"68 69"}]
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "web/bus_rows.h"
#include "web/session.h"

namespace corvale::sim::web {

std::vector<std::uint8_t> panel_bits(const PanelImage &image);  // 1024 bytes, as above
std::string base64(const std::vector<std::uint8_t> &bytes);
std::string json_string(std::string_view text);  // quoted, escaped; bytes >= 0x80 as \u00XX

std::string state_json(const FrameState &state);
std::string row_json(const BusRow &row);
std::string rows_json(const std::vector<BusRow> &rows);
std::string pixel_json(const std::optional<ByteSource> &source);
std::string past_json(const PastView &view);
std::string inputs_json(const std::vector<Input> &inputs);

}  // namespace corvale::sim::web
