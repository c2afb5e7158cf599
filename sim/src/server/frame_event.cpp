#include "server/frame_event.h"

#include <nlohmann/json.hpp>

#include "devices/mpu9250.h"
#include "devices/ssd1306.h"
#include "server/panel_bits.h"
#include "view/screen_text.h"

namespace corvale::sim::server {

namespace {

nlohmann::json panel_text(const Board &board, const PanelImage &image) {
    try {
        return GlyphTable::from_image(board).read_lines(image);
    } catch (const std::runtime_error &) {
        return nlohmann::json::array();  // an image without the firmware's font
    }
}

}  // namespace

std::string frame_event(Session &session, const RunnerStatus &status) {
    Board &board = session.board();
    const PanelImage image = board.panel().panel_image(board.cycles());
    const Vec3 g =
        board.options().sensor_present ? board.sensor().sample_at(board.cycles()) : Vec3{};
    nlohmann::json j{
        {"t", board.seconds()},
        {"cycles", board.cycles()},
        {"frames", board.panel_uploads()},
        {"hz", board.hclk_hz()},
        {"speed", status.speed},
        {"pace", status.pace},
        {"running", status.running},
        {"panel", panel_base64(image)},
        {"brightness", image.brightness},
        {"text", panel_text(board, image)},
        {"led", board.led_on()},
        {"button", board.button_pressed()},
        {"listening", board.uart_listening(2)},
        {"accel", {g.x, g.y, g.z}},
        {"driver", status.driver},
        {"pages", status.pages},
    };
    return j.dump();
}

}  // namespace corvale::sim::server
