/*
 * Turns a captured serial log into records, one per "seed=" line, and words the difference between
 * two of them. Comparing first flattens each record into name and value pairs. Matching names in
 * the same order allow a value-by-value list; otherwise the first unequal raw line is quoted.
 */
#include "serial_report.h"

#include <fmt/format.h>

#include <sstream>
#include <utility>

namespace corvale::sim::test {
namespace {

std::vector<std::pair<std::string, std::string>> fields(const std::vector<std::string> &lines) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const std::string &line : lines) {
        std::istringstream words(line);
        for (std::string word; words >> word;) {
            // Only the first '=' splits, so "a=b=c" gives "a" and "b=c"; a bare word gets an empty
            // value.
            const std::size_t eq = word.find('=');
            out.emplace_back(word.substr(0, eq),
                             eq == std::string::npos ? std::string() : word.substr(eq + 1));
        }
    }
    return out;
}

}  // namespace

BatchRecord read_batch(const std::string &serial) {
    BatchRecord batch;
    std::istringstream in(serial);
    for (std::string line; std::getline(in, line);) {
        // getline drops the newline that the markers include, so it is put back for the
        // comparison.
        if (line + "\n" == kBatchStart) {
            batch.started = true;
        } else if (line + "\n" == kBatchDone) {
            batch.done = true;
        } else if (line.rfind("seed=", 0) == 0) {
            ProgramRecord p;
            // Base 16: "seed=1f" gives 31. stoul throws when no hex digit follows.
            p.seed = static_cast<std::uint32_t>(std::stoul(line.substr(5), nullptr, 16));
            batch.programs.push_back(std::move(p));
        } else if (!batch.programs.empty()) {
            // Lines before the first seed have no record to join and are dropped.
            batch.programs.back().lines.push_back(line);
        }
    }
    return batch;
}

std::string record_differences(const ProgramRecord &a, const ProgramRecord &b) {
    const auto fa = fields(a.lines), fb = fields(b.lines);
    bool same_fields = fa.size() == fb.size();
    for (std::size_t i = 0; same_fields && i < fa.size(); ++i)
        same_fields = fa[i].first == fb[i].first;
    if (!same_fields) {
        std::size_t i = 0;
        while (i < a.lines.size() && i < b.lines.size() && a.lines[i] == b.lines[i]) ++i;
        auto line = [&](const ProgramRecord &r) {
            return i < r.lines.size() ? r.lines[i] : std::string("(nothing)");
        };
        return fmt::format("\"{}\" vs \"{}\"", line(a), line(b));
    }
    std::string out;
    for (std::size_t i = 0; i < fa.size(); ++i)
        if (fa[i].second != fb[i].second)
            out += fmt::format("{}{} {} vs {}", out.empty() ? "" : ", ", fa[i].first, fa[i].second,
                               fb[i].second);
    return out;
}

}  // namespace corvale::sim::test
