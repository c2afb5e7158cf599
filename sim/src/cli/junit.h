// A JUnit XML report, the form CI systems (GitLab, Jenkins, GitHub test reporters) read: one
// suite of test cases, each passed or failed with a one-line message. Times are virtual seconds,
// so the same run writes the same report.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace corvale::sim::cli {

struct JunitCase {
    std::string name;
    double seconds = 0;
    std::optional<std::string> failure;  // the message; absent when the case passed
};

struct JunitSuite {
    std::string name;
    double seconds = 0;
    std::vector<JunitCase> cases;
    std::string system_out;  // what the run showed, for the reader of a failed report
};

std::string junit_xml(const JunitSuite &suite);

// Text as XML character data or an attribute value: markup characters escaped, characters XML
// cannot hold (most control characters) as '?'.
std::string xml_escape(const std::string &text);

}  // namespace corvale::sim::cli
