// Session::scenario_text: the input log as a scenario file (devices/scenario.h).
#include <fmt/format.h>

#include <stdexcept>

#include "web/session.h"

namespace corvale::sim::web {
namespace {

// The scenario's lines as they are built: a point, and the button from it on when it changes.
struct ScenarioLine {
    // Seconds since reset, the time base of every row. The lines stay in time order only if the
    // inputs arrive that way, since both helpers compare against the last line alone.
    double seconds;
    Vec3 g;
    // Empty means no button change on this line, and its row then leaves the button column out.
    std::optional<bool> button;
};

// A tilt becomes two lines at one time, the old vector and then the new one, so that the replay
// jumps instead of sloping. From a line at 0 s, a tilt at 2 s adds (2, old) and (2, new); a second
// tilt at 2 s only overwrites the latter. `lines` must not be empty.
void add_tilt(std::vector<ScenarioLine> &lines, double seconds, Vec3 g) {
    const bool same_time = lines.back().seconds == seconds;
    const bool stepped =
        same_time && lines.size() >= 2 && lines[lines.size() - 2].seconds == seconds;
    if (stepped) {
        lines.back().g = g;  // the step at this time goes to the newer vector
        return;
    }
    if (!same_time) lines.push_back({seconds, lines.back().g, std::nullopt});  // held up to here
    lines.push_back({seconds, g, std::nullopt});
}

// A new line repeats the current vector, so a button change leaves the tilt as it was. At an equal
// time the change goes on the last line, the newer side of any step there, and replaces a button
// value already on it.
void add_button(std::vector<ScenarioLine> &lines, double seconds, bool pressed) {
    if (lines.back().seconds == seconds) {
        lines.back().button = pressed;
    } else {
        lines.push_back({seconds, lines.back().g, pressed});
    }
}

}  // namespace

std::string Session::scenario_text() const {
    if (!complete_)
        throw std::logic_error("the input log is full: its inputs are no longer all known");
    // The starting row gives both helpers a last line to look at, and states the button as
    // released from time 0.
    std::vector<ScenarioLine> lines = {{0.0, initial_g_, false}};
    std::string typed;
    for (const Input &input : inputs_) {
        switch (input.kind) {
            case Input::Kind::Tilt:
                add_tilt(lines, input.seconds, input.g);
                break;
            case Input::Kind::Button:
                add_button(lines, input.seconds, input.pressed);
                break;
            case Input::Kind::Type: {
                std::string hex;
                // Each byte is a space and two hex digits: 0x41 0x0D gives " 41 0d".
                for (std::uint8_t b : input.bytes) hex += fmt::format(" {:02x}", b);
                typed += fmt::format("#   {} s (cycle {}):{}\n", input.seconds, input.cycle, hex);
                break;
            }
        }
    }
    std::string out =
        "# Inputs made in corvale-sim's web view: `corvale-sim --scenario FILE` replays them.\n"
        "# Times are seconds since reset; two lines at one time are a step (a tilt made then).\n";
    if (!typed.empty())
        out +=
            "# Console input typed in the view cannot be given in a scenario and is NOT\n"
            "# replayed from this file (bytes for USART2, in hex):\n" +
            typed;
    out += "time_s,x,y,z,button\n";
    for (const ScenarioLine &l : lines) {
        // fmt's {} writes the shortest digits that read back as the same double, so both lines of
        // a step keep equal times in the file.
        out += fmt::format("{},{},{},{}", l.seconds, l.g.x, l.g.y, l.g.z);
        if (l.button) out += *l.button ? ",1" : ",0";
        out += '\n';
    }
    return out;
}

}  // namespace corvale::sim::web
