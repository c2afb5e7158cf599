/*
 * Builds the whole report as one string from a finished suite; writing it to a file is left to the
 * caller. The failures are counted first because the opening tags carry the totals, then the cases
 * follow in their given order and the captured output comes last. The suite's texts pass through
 * xml_escape() on the way in.
 */
#include "cli/junit.h"

#include <algorithm>

#include <fmt/format.h>

namespace corvale::sim::cli {

std::string xml_escape(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Double quotes are escaped so that the result also fits the attributes, which are written
        // in double quotes here; an apostrophe can therefore stay as it is.
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default: {
                // char may be signed: the byte 0xC3, which starts a UTF-8 "é", would then be
                // negative, count as below 0x20 and become '?'.
                const auto u = static_cast<unsigned char>(c);
                // XML 1.0 allows tab, newline and carriage return of the C0 controls; bytes of
                // 0x80 and up pass as they are (UTF-8 stays UTF-8).
                out += u < 0x20 && c != '\t' && c != '\n' && c != '\r' ? '?' : c;
            }
        }
    }
    return out;
}

std::string junit_xml(const JunitSuite &suite) {
    // A case fails by having a message at all, so an empty one counts too.
    const auto failures = std::count_if(suite.cases.begin(), suite.cases.end(),
                                        [](const JunitCase &c) { return c.failure.has_value(); });
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += fmt::format("<testsuites tests=\"{}\" failures=\"{}\" errors=\"0\" time=\"{:.3f}\">\n",
                       suite.cases.size(), failures, suite.seconds);
    out += fmt::format(
        "  <testsuite name=\"{}\" tests=\"{}\" failures=\"{}\" errors=\"0\" skipped=\"0\" "
        "time=\"{:.3f}\">\n",
        xml_escape(suite.name), suite.cases.size(), failures, suite.seconds);
    for (const JunitCase &c : suite.cases) {
        out += fmt::format("    <testcase classname=\"{}\" name=\"{}\" time=\"{:.3f}\"",
                           xml_escape(suite.name), xml_escape(c.name), c.seconds);
        if (c.failure) {
            out += fmt::format(">\n      <failure message=\"{}\"/>\n    </testcase>\n",
                               xml_escape(*c.failure));
        } else {
            out += "/>\n";
        }
    }
    if (!suite.system_out.empty()) {
        out += fmt::format("    <system-out>{}</system-out>\n", xml_escape(suite.system_out));
    }
    out += "  </testsuite>\n</testsuites>\n";
    return out;
}

}  // namespace corvale::sim::cli
