/*
 * Turns the texts a run must and must not show into watches on the board, and what was seen of
 * them into an exit status, printed lines and a JUnit report. Expected texts are registered before
 * fail texts, and expected_ keeps the kind of each under the index the watch knows it by, so the
 * two must grow together. update() feeds the watch while the run goes on and settled() tells
 * whether it may stop; the other methods read the state reached by then.
 */
#include "cli/checks.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include <fmt/format.h>

#include "cli/junit.h"

namespace corvale::sim::cli {

Checks::Checks(const CliOptions &options, Board &board)
    : options_(options), board_(board), watch_(board) {
    // The report is written whole at the end, beside its place and moved there (OutputFile).
    if (!options.junit.empty()) junit_.emplace(options.junit);
    for (const auto &text : options.expect_texts) {
        watch_.watch(text);
        expected_.push_back(true);
    }
    for (const auto &text : options.fail_texts) {
        watch_.watch(text);
        expected_.push_back(false);
    }
    update();  // what the reset state already shows (nothing but an empty console)
}

void Checks::update() {
    if (watch_.pending()) watch_.update();
}

bool Checks::failed(std::size_t index) const {
    // A check fails when wish and sighting differ: an expected text not seen is true against
    // false, a fail text seen is false against true.
    return expected_[index] != watch_.seen(index).has_value();
}

bool Checks::settled() const {
    // Starts as false when no text is expected, so a run with fail texts alone is not settled by
    // the loop finding nothing missing; it would otherwise end at once.
    bool all_expected = !options_.expect_texts.empty();
    for (std::size_t i = 0; i < expected_.size(); ++i) {
        if (!expected_[i] && watch_.seen(i)) return true;
        if (expected_[i] && !watch_.seen(i)) all_expected = false;
    }
    return all_expected;
}

ExitCode Checks::verdict(ExitCode firmware) const {
    // This pass comes before the firmware's ending is looked at: a run that showed a fail text and
    // then faulted gives 20, not 10.
    for (std::size_t i = 0; i < expected_.size(); ++i) {
        if (!expected_[i] && watch_.seen(i)) return kExitFailText;
    }
    // A fault that kept an expected text from showing is reported as the fault (10), not as the
    // missing text (21).
    if (firmware != kExitOk) return firmware;
    for (std::size_t i = 0; i < expected_.size(); ++i) {
        if (expected_[i] && !watch_.seen(i)) return kExitTimeout;
    }
    return kExitOk;
}

// "seen on the panel at 0.047 s (frame 2)", "not seen by 2.000 s".
std::string Checks::outcome(std::size_t index) const {
    const auto &seen = watch_.seen(index);
    if (!seen) {
        std::string words = fmt::format("not seen by {:.3f} s", board_.seconds());
        if (!watch_.panel_readable()) words += " (the image has no Font7x10: console only)";
        return words;
    }
    return fmt::format("seen on the {} at {:.3f} s (frame {})", place_name(seen->place),
                       seen->seconds, seen->frame);
}

std::string Checks::lines() const {
    std::string out;
    for (std::size_t i = 0; i < expected_.size(); ++i) {
        out += fmt::format("check: {}-text \"{}\": {}\n", expected_[i] ? "expect" : "fail",
                           watch_.text(i), outcome(i));
    }
    return out;
}

std::string Checks::failure() const {
    // In the verdict's order: a fail text that showed before an expected text that did not.
    for (const bool expected : {false, true}) {
        for (std::size_t i = 0; i < expected_.size(); ++i) {
            if (expected_[i] == expected && failed(i)) {
                return fmt::format("{} \"{}\" {}", expected ? "expected text" : "fail text",
                                   watch_.text(i), outcome(i));
            }
        }
    }
    return {};
}

void Checks::write_report(const std::string &firmware_words, bool firmware_ok) {
    if (!junit_) return;
    JunitSuite suite{options_.elf, board_.seconds(), {}, {}};
    suite.cases.push_back({"firmware runs without a fault", board_.seconds(),
                           firmware_ok ? std::nullopt : std::optional(firmware_words)});
    for (std::size_t i = 0; i < expected_.size(); ++i) {
        const auto &seen = watch_.seen(i);
        // A text never seen has no time of its own, so its case carries the time at which the run
        // ended.
        suite.cases.push_back(
            {fmt::format("{}-text: {}", expected_[i] ? "expect" : "fail", watch_.text(i)),
             seen ? seen->seconds : board_.seconds(),
             failed(i) ? std::optional(outcome(i)) : std::nullopt});
    }
    if (!watch_.panel_text().empty()) suite.system_out += "panel:\n" + watch_.panel_text() + "\n";
    if (!watch_.console().empty()) suite.system_out += "console:\n" + watch_.console();
    std::ofstream out(junit_->write_path(), std::ios::binary | std::ios::trunc);
    out << junit_xml(suite);
    // Closing flushes what is still buffered, so the test after it also catches a write that fails
    // this late, as on a full disk. Only then is the report committed to its place.
    out.close();
    if (!out) {
        throw CliError(kExitOutputError,
                       fmt::format("cannot write {}: {}", options_.junit, std::strerror(errno)));
    }
    junit_->commit();
}

}  // namespace corvale::sim::cli
