/*
 * Turns one board state, live or past, into the JSON text of a frame event. The panel goes in
 * twice, as image bits and as the text read from them, and the bus rows are appended as JSON
 * already written.
 */
#include "server/frame_event.h"

#include <nlohmann/json.hpp>

#include "web/json.h"
#include "view/screen_text.h"

namespace corvale::sim::server {

namespace {

// A runtime_error gives an empty list, so the frame still goes out.
nlohmann::json panel_text(const Board &board, const PanelImage &image) {
    try {
        return GlyphTable::from_image(board).read_lines(image);
    } catch (const std::runtime_error &) {
        return nlohmann::json::array();  // an image without the firmware's font
    }
}

}  // namespace

std::string frame_event(const Board &board, const web::FrameState &state,
                        const std::vector<web::BusRow> &rows, const RunnerStatus &status) {
    // Inner pairs that begin with a string make this an object; lists of numbers, such as accel,
    // become arrays.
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
        {"panel", web::base64(web::panel_bits(state.panel))},
        {"text", panel_text(board, state.panel)},
        {"led", state.led},
        {"button", state.button},
        {"listening", state.typing},
        {"accel", {state.g.x, state.g.y, state.g.z}},
        {"driver", status.driver},
        {"pages", status.pages},
    };
    // The rows as the session's JSON writes them, spliced in as the last member.
    std::string out = j.dump();
    // Drops the closing brace to add a member: {"t":1} becomes {"t":1,"rows":...}. The leading
    // comma is valid because the object is not empty.
    out.pop_back();
    out += ",\"rows\":";
    out += web::rows_json(rows);
    out += '}';
    return out;
}

}  // namespace corvale::sim::server
