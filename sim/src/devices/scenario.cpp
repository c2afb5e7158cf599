// Scenario file parsing and interpolation. The parser is fed untrusted text (and fuzzed): every
// path ends in a point or a one-line ScenarioError, never in undefined behaviour.
#include "devices/scenario.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <fmt/format.h>

namespace corvale::sim {
namespace {

std::string_view trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// A field quoted in an error message: printable, short, on one line.
std::string shown(std::string_view field) {
    std::string out;
    for (char c : field.substr(0, 24)) {
        const auto u = static_cast<unsigned char>(c);
        out += (u >= 0x20 && u < 0x7F) ? c : '?';
    }
    if (field.size() > 24) out += "...";
    return out;
}

// A whole field as a decimal number; `out_of_range` tells a too-large literal from a non-number.
std::optional<double> number(std::string_view field, bool *out_of_range = nullptr) {
    if (!field.empty() && field.front() == '+') field.remove_prefix(1);
    double value = 0.0;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (field.empty() || end != field.data() + field.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range && out_of_range) *out_of_range = true;
    if (ec != std::errc()) return std::nullopt;
    return value;
}

std::vector<std::string_view> split_fields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        const auto comma = line.find(',');
        fields.push_back(trim(line.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        line.remove_prefix(comma + 1);
    }
    return fields;
}

}  // namespace

Scenario Scenario::parse(std::string_view text, const std::string &name) {
    std::vector<ScenarioPoint> points;
    bool seen_content = false;
    std::size_t line_no = 0;
    while (!text.empty()) {
        ++line_no;
        const auto newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);

        line = trim(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        const bool first_content = !seen_content;
        seen_content = true;

        const auto fields = split_fields(line);
        const auto fail = [&](const std::string &what) {
            throw ScenarioError(fmt::format("{}:{}: {}", name, line_no, what));
        };
        // A header is allowed only as the first line, and only if it does not start with a
        // number (a data line with a typo must not pass as a header).
        if (first_content && !number(fields[0])) continue;
        if (fields.size() != 4 && fields.size() != 5)
            fail(fmt::format("expected 4 numbers and an optional button, got {}", fields.size()));

        double v[5];
        for (std::size_t i = 0; i < fields.size(); ++i) {
            bool out_of_range = false;
            const auto parsed = number(fields[i], &out_of_range);
            if (out_of_range) fail(fmt::format("'{}' is out of range", shown(fields[i])));
            if (!parsed) fail(fmt::format("'{}' is not a number", shown(fields[i])));
            if (!std::isfinite(*parsed)) fail(fmt::format("'{}' is not finite", shown(fields[i])));
            v[i] = *parsed;
        }
        if (v[0] < 0.0) fail(fmt::format("time is negative ({})", v[0]));
        if (!points.empty()) {
            const double previous = points.back().seconds;
            if (v[0] < previous)
                fail(fmt::format("time goes backwards ({} after {})", v[0], previous));
            if (v[0] == previous) fail(fmt::format("time repeats ({} after {})", v[0], previous));
        }
        int button = -1;
        if (fields.size() == 5) {
            if (v[4] != 0.0 && v[4] != 1.0)
                fail(fmt::format("button '{}' is not 0 or 1", shown(fields[4])));
            button = static_cast<int>(v[4]);
        }
        points.push_back({v[0], {v[1], v[2], v[3]}, button});
    }
    if (points.empty()) throw ScenarioError(fmt::format("{}: no samples", name));
    return Scenario(std::move(points));
}

Scenario Scenario::load(const std::string &path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        throw ScenarioError(fmt::format("{}: is a directory", path));
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ScenarioError(fmt::format("{}: cannot open ({})", path, std::strerror(errno)));
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw ScenarioError(fmt::format("{}: cannot read", path));
    return parse(text.str(), path);
}

std::vector<ButtonChange> Scenario::button_changes() const {
    std::vector<ButtonChange> changes;
    bool pressed = false;
    for (const ScenarioPoint &p : points_) {
        if (p.button < 0 || (p.button == 1) == pressed) continue;
        pressed = p.button == 1;
        changes.push_back({p.seconds, pressed});
    }
    return changes;
}

Vec3 Scenario::at(double seconds) const {
    const auto &p = points_;
    if (!(seconds > p.front().seconds)) return p.front().g;  // also NaN
    if (seconds >= p.back().seconds) return p.back().g;
    const auto after =
        std::upper_bound(p.begin(), p.end(), seconds,
                         [](double s, const ScenarioPoint &q) { return s < q.seconds; });
    const auto &b = *after;
    const auto &a = *(after - 1);
    const double f = (seconds - a.seconds) / (b.seconds - a.seconds);
    // std::lerp stays between u and w: u + (w - u) * f overflows when u and w are far apart
    // (-1e308 and 1e308) and gave inf or NaN for a scenario of finite values.
    const auto mix = [f](double u, double w) { return std::lerp(u, w, f); };
    return {mix(a.g.x, b.g.x), mix(a.g.y, b.g.y), mix(a.g.z, b.g.z)};
}

}  // namespace corvale::sim
