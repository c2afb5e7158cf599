#include "view/text_watch.h"

#include <stdexcept>

#include "corvale/sim/board.h"
#include "devices/ssd1306.h"

namespace corvale::sim {

TextWatch::TextWatch(Board &board) : board_(board), state_(std::make_shared<Hooked>()) {
    try {
        font_ = GlyphTable::from_image(board);
    } catch (const std::runtime_error &) {
        // An image drawing with a font of its own: its panel cannot be read as text.
    }
    std::weak_ptr<Hooked> state = state_;
    board.on_frame([state] {
        if (auto s = state.lock()) s->frame = true;
    });
    board.on_serial([state](const SerialByte &byte) {
        if (auto s = state.lock()) {
            s->console.push_back(static_cast<char>(byte.value));
            s->bytes = true;
        }
    });
}

std::size_t TextWatch::watch(std::string text) {
    if (text.empty()) throw std::invalid_argument("an empty text is always there: give a text");
    texts_.push_back({std::move(text), std::nullopt, 0});
    // Looked for at the next update in what is already there, too.
    state_->bytes = true;
    state_->frame = true;
    return texts_.size() - 1;
}

void TextWatch::clear() {
    texts_.clear();
}

bool TextWatch::update() {
    Hooked &s = *state_;
    const bool frame = s.frame;
    s.frame = s.bytes = false;
    if (frame && font_) {
        panel_text_.clear();
        for (const std::string &line : font_->read_lines(board_.panel().panel_image())) {
            if (!panel_text_.empty()) panel_text_ += '\n';
            panel_text_ += line;
        }
    }
    bool news = false;
    for (Watched &w : texts_) {
        if (w.seen) continue;
        std::optional<Place> place;
        if (panel_text_.find(w.text) != std::string::npos) {
            place = Place::Panel;
        } else if (s.console.find(w.text, w.console_from) != std::string::npos) {
            place = Place::Console;
        }
        // A match not found yet can only end in bytes still to come.
        if (s.console.size() >= w.text.size()) {
            w.console_from = s.console.size() - w.text.size() + 1;
        }
        if (place) {
            w.seen = Sighting{*place, board_.seconds(), board_.panel_uploads()};
            news = true;
        }
    }
    return news;
}

const char *place_name(TextWatch::Place place) {
    return place == TextWatch::Place::Panel ? "panel" : "console";
}

}  // namespace corvale::sim
