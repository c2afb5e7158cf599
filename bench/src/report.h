// The bench's one table: a row per figure with its value, its target and whether it is met.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace corvale::bench {

enum class Status { Ok, Missed, Skipped };
const char *status_text(Status status);  // "ok", "MISSED", "skipped"

struct Row {
    std::string figure;
    std::string value;
    std::string target;
    Status status = Status::Ok;
};

// Columns padded to their widest cell.
void print_table(std::ostream &out, const std::vector<Row> &rows);

}  // namespace corvale::bench
