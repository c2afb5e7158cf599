// Scenario files: acceleration over virtual time. The grammar (also in --help, the README and
// examples/shake.csv):
//   - one point per line: time_s,x,y,z  (seconds since reset, then the acceleration in g),
//     fields separated by commas, blanks around them allowed; decimal numbers, finite;
//   - times start at 0 or later and strictly increase;
//   - '#' starts a comment to the end of the line; blank lines are skipped; a UTF-8 byte-order
//     mark at the start is skipped;
//   - an optional header: the first line, when all four fields are names (time_s,x,y,z).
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
};

class Scenario {
  public:
    // `name` only labels error messages (usually the file name). Throws ScenarioError.
    static constexpr std::size_t kMaxFileBytes = 16u << 20;
    static Scenario parse(std::string_view text, const std::string &name = "scenario");
    static Scenario load(const std::string &path);

    Vec3 at(double seconds) const;
    const std::vector<ScenarioPoint> &points() const { return points_; }

  private:
    explicit Scenario(std::vector<ScenarioPoint> points) : points_(std::move(points)) {}
    std::vector<ScenarioPoint> points_;
};

}  // namespace corvale::sim
