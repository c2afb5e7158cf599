// Texts a test waits for or forbids, looked for where a person would read them: the panel's text
// lines (through the image's own font, lines joined by '\n') and the serial console's output.
// The board's hooks only note that a frame or a byte came; update(), called between runs or from
// a run condition, reads the panel and the new console bytes then, and records where and when
// each watched text first showed: a text counts as seen once, even if it goes away again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "view/screen_text.h"

namespace corvale::sim {

class Board;

class TextWatch {
  public:
    enum class Place { Panel, Console };
    struct Sighting {
        Place place;
        double seconds;       // virtual time of the update that saw it
        std::uint64_t frame;  // panel uploads by then
    };

    // Hooks the board's frames and console; reads the font from the loaded image (without one,
    // only the console is watched: panel_readable() is false).
    explicit TextWatch(Board &board);

    std::size_t watch(std::string text);  // its index for seen(); an empty text is refused
    void clear();                         // forget every watched text (the console stays)

    // Whether a frame or console byte came since the last update (cheap: a run condition).
    bool pending() const { return state_->frame || state_->bytes; }
    // Takes in what came; returns whether a watched text was seen for the first time.
    bool update();

    const std::optional<Sighting> &seen(std::size_t index) const { return texts_[index].seen; }
    const std::string &text(std::size_t index) const { return texts_[index].text; }
    std::size_t size() const { return texts_.size(); }

    bool panel_readable() const { return font_.has_value(); }
    const std::string &panel_text() const { return panel_text_; }   // as of the last update
    const std::string &console() const { return state_->console; }  // every byte since the watch

  private:
    struct Hooked {  // shared with the board's hooks, which may outlive the watch
        bool frame = true;
        bool bytes = false;
        std::string console;
    };
    struct Watched {
        std::string text;
        std::optional<Sighting> seen;
        std::size_t console_from = 0;  // console bytes before this cannot start a new match
    };

    Board &board_;
    std::optional<GlyphTable> font_;
    std::shared_ptr<Hooked> state_;
    std::string panel_text_;
    std::vector<Watched> texts_;
};

const char *place_name(TextWatch::Place place);  // "panel", "console"

}  // namespace corvale::sim
