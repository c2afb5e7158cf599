// Scenario files: acceleration over virtual time. The grammar (also in --help, the README and
// examples/shake.csv):
//   - one point per line: time_s,x,y,z  (seconds since reset, then the acceleration in g),
//     fields separated by commas, blanks around them allowed; decimal numbers, finite;
//   - times start at 0 or later and increase; a time may be given on two lines in a row (not
//     more), which makes a step: up to that time the values run toward the first line's, from
//     it on the second line's hold (a tilt recorded in the web view is written so);
//   - '#' starts a comment to the end of the line; blank lines are skipped; a UTF-8 byte-order
//     mark at the start is skipped;
//   - an optional fifth field, button: 0 or 1, the Nucleo's user button B1 released or pressed
//     from that time on (a line without it leaves the button as it was; released at the start);
//   - an optional header: the first line, when all its four or five fields are names
//     (time_s,x,y,z or time_s,x,y,z,button);
//   - analog columns: a header may name more columns after the four (beside `button`), each an
//     ADC1 input pin (`PA0` or `analog:PA0`: PA0-PA7, PB0-PB1, PC0-PC5); every point then gives
//     every named column, the voltages 0 to 3.6 V, interpolated and held as the vector is.
// Between points the vector is interpolated linearly; before the first and after the last it is
// held. A file is read up to kMaxFileBytes, from a regular file or a pipe.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "devices/vec3.h"

namespace corvale::sim {

// A file that cannot be read or parsed; what() is one line: "name:line:column: what is wrong".
class ScenarioError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct ScenarioPoint {
    double seconds;
    Vec3 g;
    int button = -1;  // 0 released, 1 pressed, -1 not given
};

struct ButtonChange {
    double seconds;
    bool pressed;
};

class Scenario {
  public:
    // `name` only labels error messages (usually the file name). Throws ScenarioError.
    static constexpr std::size_t kMaxFileBytes = 16u << 20;
    static Scenario parse(std::string_view text, const std::string &name = "scenario");
    static Scenario load(const std::string &path);

    Vec3 at(double seconds) const;
    const std::vector<ScenarioPoint> &points() const { return points_; }
    // Where the button column changes the button's state, in time order.
    std::vector<ButtonChange> button_changes() const;

    // The analog columns: their pins ("PA0") in header order, and a column's voltage.
    struct AnalogColumn {
        std::string pin;
        std::vector<double> volts;  // one per point
    };
    const std::vector<AnalogColumn> &analog() const { return analog_; }
    double analog_at(std::size_t column, double seconds) const;

  private:
    explicit Scenario(std::vector<ScenarioPoint> points, std::vector<AnalogColumn> analog = {})
        : points_(std::move(points)), analog_(std::move(analog)) {}
    std::vector<ScenarioPoint> points_;
    std::vector<AnalogColumn> analog_;
};

}  // namespace corvale::sim
