// The product firmware in a Session, and what a person reads off its panel.
#pragma once

#include <string>
#include <vector>

#include "corvale/sim/board.h"
#include "paths.h"
#include "screen_reader.h"
#include "web/session.h"

namespace corvale::test {

inline constexpr sim::Cycle kFrameBudget = 20'000'000;  // far more than one pass takes

// The panel's text lines through the firmware's own font.
inline std::vector<std::string> panel_text(const sim::web::Session &session,
                                           const sim::PanelImage &image) {
    return read_lines(session.board(), image);
}

// The pass counter, the panel's fourth line.
inline std::string pass_counter(const sim::web::Session &session, const sim::PanelImage &image) {
    const auto lines = panel_text(session, image);
    return lines.size() > 3 ? lines[3] : std::string("(no fourth line)");
}

}  // namespace corvale::test
