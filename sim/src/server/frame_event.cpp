#include "server/frame_event.h"

#include <nlohmann/json.hpp>

#include "server/panel_bits.h"
#include "view/screen_text.h"
#include "view/trace.h"

namespace corvale::sim::server {

namespace {

nlohmann::json panel_text(const Board &board, const PanelImage &image) {
    try {
        return GlyphTable::from_image(board).read_lines(image);
    } catch (const std::runtime_error &) {
        return nlohmann::json::array();  // an image without the firmware's font
    }
}

nlohmann::json row_json(const web::BusRow &row) {
    nlohmann::json j{{"index", row.index},
                     {"bus", row.i2c() ? "i2c" : "spi"},
                     {"device", row.device},
                     {"text", row.text},
                     {"start_cycle", row.start},
                     {"end_cycle", row.end},
                     {"to_device", hex_bytes(row.to_device())},
                     {"from_device", hex_bytes(row.from_device())}};
    if (row.ram_start)
        j["data"] = {{"column", row.ram_start->column},
                     {"page", row.ram_start->page},
                     {"first_byte", row.first_data_byte},
                     {"bytes", row.data_bytes}};
    return j;
}

nlohmann::json rows_value(const std::vector<web::BusRow> &rows) {
    nlohmann::json j = nlohmann::json::array();
    for (const web::BusRow &row : rows) j.push_back(row_json(row));
    return j;
}

}  // namespace

std::string rows_json(const std::vector<web::BusRow> &rows) {
    return rows_value(rows).dump();
}

std::string frame_event(const Board &board, const web::FrameState &state,
                        const std::vector<web::BusRow> &rows, const RunnerStatus &status) {
    nlohmann::json j{
        {"t", state.seconds},
        {"cycles", state.cycles},
        {"frames", state.frames},
        {"hz", state.hclk_hz},
        {"speed", status.speed},
        {"pace", status.pace},
        {"running", status.running},
        {"past", status.past},
        {"history", {status.history_first, status.history_last}},
        {"panel", panel_base64(state.panel)},
        {"text", panel_text(board, state.panel)},
        {"led", state.led},
        {"button", state.button},
        {"listening", state.typing},
        {"accel", {state.g.x, state.g.y, state.g.z}},
        {"rows", rows_value(rows)},
        {"driver", status.driver},
        {"pages", status.pages},
    };
    return j.dump();
}

}  // namespace corvale::sim::server
