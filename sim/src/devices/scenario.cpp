// Scenario file parsing and interpolation. The parser is fed untrusted text (and fuzzed): every
// path ends in a point or a one-line ScenarioError, never in undefined behaviour.
#include "devices/scenario.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "periph/adc.h"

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

struct Field {
    std::string_view text;  // trimmed
    std::size_t column;     // 1-based, of the field's first character in its line
};

std::vector<Field> split_fields(std::string_view line) {
    std::vector<Field> fields;
    std::size_t at = 0;
    for (;;) {
        const auto comma = line.find(',', at);
        const std::string_view raw =
            line.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at);
        const std::string_view text = trim(raw);
        const std::size_t lead =
            text.empty() ? 0 : static_cast<std::size_t>(text.data() - raw.data());
        fields.push_back({text, at + lead + 1});
        if (comma == std::string_view::npos) break;
        at = comma + 1;
    }
    return fields;
}

// A header names the columns: every field a name (a letter or '_', then letters, digits, '_').
// "O.5" (a typo for 0.5) or "1e" is no name, so a mistyped first data row is not taken for one.
bool is_name(std::string_view field) {
    const auto letter = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    };
    if (field.empty() || !letter(field.front())) return false;
    return std::all_of(field.begin(), field.end(),
                       [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

// A header's analog column, `PA0` or `analog:PA0`: the pin's name, or empty if it names none.
std::string_view analog_pin(std::string_view field) {
    constexpr std::string_view kPrefix = "analog:";
    if (field.substr(0, kPrefix.size()) == kPrefix) field.remove_prefix(kPrefix.size());
    return adc_channel(field) ? field : std::string_view{};
}

bool header_field(std::string_view field) {
    return is_name(field) || field.substr(0, 7) == "analog:";
}

constexpr int kButtonColumn = -1;  // in a layout; an analog column is its index in `analog`

// What the header's columns past the four hold: the button, or an analog input (added to
// `analog`); throws through `fail` for a column that names neither.
template <typename Fail>
std::vector<int> header_columns(const std::vector<Field> &fields, Fail fail,
                                std::vector<Scenario::AnalogColumn> &analog) {
    std::vector<int> layout;
    for (std::size_t i = 4; i < fields.size(); ++i) {
        if (fields[i].text == "button") {
            layout.push_back(kButtonColumn);
            continue;
        }
        const std::string_view pin = analog_pin(fields[i].text);
        if (pin.empty())
            fail(fields[i].column, fmt::format("'{}' names no column (button, or an analog input "
                                               "PA0-PA7, PB0-PB1, PC0-PC5, or analog:PA0)",
                                               shown(fields[i].text)));
        layout.push_back(static_cast<int>(analog.size()));
        analog.push_back({std::string(pin), {}});
    }
    return layout;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

Scenario Scenario::parse(std::string_view text, const std::string &name) {
    std::vector<ScenarioPoint> points;
    std::vector<AnalogColumn> analog;
    std::vector<int> layout = {kButtonColumn};  // the columns past the four
    bool seen_content = false;
    std::size_t line_no = 0;
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        text.remove_prefix(kByteOrderMark.size());
    }
    while (!text.empty()) {
        ++line_no;
        const auto newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);

        line = line.substr(0, line.find('#'));
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
            line.remove_suffix(1);
        if (trim(line).empty()) continue;
        const bool first_content = !seen_content;
        seen_content = true;

        const auto fields = split_fields(line);
        const auto fail = [&](std::size_t column, const std::string &what) {
            throw ScenarioError(fmt::format("{}:{}:{}: {}", name, line_no, column, what));
        };
        if (first_content && fields.size() >= 4 &&
            std::all_of(fields.begin(), fields.begin() + 4,
                        [](const Field &f) { return is_name(f.text); }) &&
            std::all_of(fields.begin() + 4, fields.end(),
                        [](const Field &f) { return header_field(f.text); })) {
            if (fields.size() > 4) layout = header_columns(fields, fail, analog);
            continue;
        }
        if (fields.size() == 1) {
            for (const char separator : {';', '\t', ' '}) {
                const auto at = fields[0].text.find(separator);
                if (at == std::string_view::npos) continue;
                fail(fields[0].column + at,
                     fmt::format("fields are separated by {}; a scenario separates them by ','",
                                 separator == ';'    ? "';'"
                                 : separator == '\t' ? "tabs"
                                                     : "spaces"));
            }
        }
        if (analog.empty() && fields.size() != 4 && fields.size() != 5) {
            fail(fields.size() > 5 ? fields[5].column : line.size() + 1,
                 fmt::format("expected 4 numbers (time_s,x,y,z) and an optional button, got {}",
                             fields.size()));
        }
        // With analog columns, every point gives every column the header names.
        const std::size_t columns = 4 + layout.size();
        if (!analog.empty() && fields.size() != columns) {
            std::string names = "time_s,x,y,z";
            for (const int column : layout)
                names += "," + (column == kButtonColumn ? std::string("button")
                                                        : analog[std::size_t(column)].pin);
            fail(fields.size() > columns ? fields[columns].column : line.size() + 1,
                 fmt::format("expected {} numbers ({}), got {}", columns, names, fields.size()));
        }

        double v[4];
        int button = -1;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const Field &f = fields[i];
            bool out_of_range = false;
            const auto parsed = number(f.text, &out_of_range);
            if (out_of_range) fail(f.column, fmt::format("'{}' is out of range", shown(f.text)));
            if (!parsed) fail(f.column, fmt::format("'{}' is not a number", shown(f.text)));
            if (!std::isfinite(*parsed))
                fail(f.column, fmt::format("'{}' is not finite", shown(f.text)));
            if (i < 4) {
                v[i] = *parsed;
            } else if (layout[i - 4] == kButtonColumn) {
                if (*parsed != 0.0 && *parsed != 1.0)
                    fail(f.column, fmt::format("button '{}' is not 0 or 1", shown(f.text)));
                button = static_cast<int>(*parsed);
            } else {
                AnalogColumn &a = analog[std::size_t(layout[i - 4])];
                const std::string error = analog_input_error(a.pin, *parsed);
                if (!error.empty()) fail(f.column, error);
                a.volts.push_back(*parsed);
            }
        }
        const std::size_t time_column = fields[0].column;
        if (v[0] < 0.0) fail(time_column, fmt::format("time is negative ({})", v[0]));
        if (!points.empty()) {
            const double previous = points.back().seconds;
            if (v[0] < previous)
                fail(time_column, fmt::format("time goes backwards ({} after {})", v[0], previous));
            // One repeat makes a step; a third line at the time would leave the middle one
            // nowhere.
            if (v[0] == previous && points.size() >= 2 && points[points.size() - 2].seconds == v[0])
                fail(time_column, fmt::format("time repeats a second time ({}); two lines at "
                                              "one time make a step, three mean nothing",
                                              v[0]));
        }
        points.push_back({v[0], {v[1], v[2], v[3]}, button});
    }
    if (points.empty()) throw ScenarioError(fmt::format("{}: no samples", name));
    return Scenario(std::move(points), std::move(analog));
}

Scenario Scenario::load(const std::string &path) {
    // O_NONBLOCK: opening a FIFO that no one writes to would otherwise wait for a writer for ever.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw ScenarioError(fmt::format("{}: cannot open ({})", path, std::strerror(errno)));
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    struct stat info {};
    if (fstat(fd, &info) != 0 || !(S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode))) {
        throw ScenarioError(fmt::format(
            "{}: {}", path,
            S_ISDIR(info.st_mode) ? "is a directory" : "is not a regular file or a pipe"));
    }
    if (S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) > kMaxFileBytes) {
        throw ScenarioError(fmt::format("{}: larger than {} MiB", path, kMaxFileBytes >> 20));
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);  // a writer's data is waited for
    std::string text;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0)
            throw ScenarioError(fmt::format("{}: cannot read ({})", path, std::strerror(errno)));
        if (got == 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
        if (text.size() > kMaxFileBytes) {
            throw ScenarioError(fmt::format("{}: larger than {} MiB", path, kMaxFileBytes >> 20));
        }
    }
    if (text.empty() && S_ISFIFO(info.st_mode)) {
        throw ScenarioError(fmt::format("{}: nothing to read (a pipe with no writer)", path));
    }
    return parse(text, path);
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

double Scenario::analog_at(std::size_t column, double seconds) const {
    const auto &p = points_;
    const std::vector<double> &v = analog_.at(column).volts;
    if (!(seconds >= p.front().seconds)) return v.front();  // also NaN
    if (seconds >= p.back().seconds) return v.back();
    const auto after =
        std::upper_bound(p.begin(), p.end(), seconds,
                         [](double s, const ScenarioPoint &q) { return s < q.seconds; });
    const std::size_t i = static_cast<std::size_t>(after - p.begin());
    const double f = (seconds - p[i - 1].seconds) / (p[i].seconds - p[i - 1].seconds);
    return std::lerp(v[i - 1], v[i], f);
}

Vec3 Scenario::at(double seconds) const {
    const auto &p = points_;
    // Before the first point (also NaN); at a time two points share, the later one holds (the
    // search below lands past both).
    if (!(seconds >= p.front().seconds)) return p.front().g;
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
