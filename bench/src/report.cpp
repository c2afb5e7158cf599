/*
 * Prints the bench's rows as a text table in two passes: the first finds the column widths, the
 * second writes header, rule and rows with those widths fixed.
 */
#include "report.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

namespace corvale::bench {

const char *status_text(Status status) {
    switch (status) {
        case Status::Ok:
            return "ok";
        case Status::Missed:
            return "MISSED";
        case Status::Skipped:
            return "skipped";
    }
    // Reached only by a value outside the three enumerators, since each of those returns above.
    return "?";
}

void print_table(std::ostream &out, const std::vector<Row> &rows) {
    const std::array<std::string, 4> head{"figure", "value", "target", "status"};
    std::array<std::size_t, 4> width{};
    for (std::size_t i = 0; i < head.size(); ++i) width[i] = head[i].size();
    // Seven characters, which also covers the six of "MISSED" and of the heading, so the loop
    // below can leave this column out.
    width[3] = std::string("skipped").size();  // the widest status
    for (const Row &r : rows) {
        width[0] = std::max(width[0], r.figure.size());
        width[1] = std::max(width[1], r.value.size());
        width[2] = std::max(width[2], r.target.size());
    }
    auto line = [&](const std::string &a, const std::string &b, const std::string &c,
                    const std::string &d) {
        out << fmt::format("| {:<{}} | {:<{}} | {:<{}} | {:<{}} |\n", a, width[0], b, width[1], c,
                           width[2], d, width[3]);
    };
    line(head[0], head[1], head[2], head[3]);
    // The 2 covers the spaces around each cell: the status column, 7 wide, gets 9 dashes.
    out << fmt::format("|{:-<{}}|{:-<{}}|{:-<{}}|{:-<{}}|\n", "", width[0] + 2, "", width[1] + 2,
                       "", width[2] + 2, "", width[3] + 2);
    for (const Row &r : rows) line(r.figure, r.value, r.target, status_text(r.status));
}

}  // namespace corvale::bench
