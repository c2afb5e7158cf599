// --expect-text, --fail-text and --junit: what a run must and must not show on the panel or the
// console, the exit status that follows from it, and the report for CI. --timeout itself only
// bounds the run (run.cpp); an expected text that has not shown when the run ends has failed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/exit_codes.h"
#include "cli/options.h"
#include "cli/output_file.h"
#include "corvale/sim/board.h"
#include "view/text_watch.h"

namespace corvale::sim::cli {

class Checks {
  public:
    // Creates the JUnit file's hidden copy now, so a bad path fails before the run (CliError
    // kExitOutputError), and watches the texts on `board`, whose image is loaded.
    Checks(const CliOptions &options, Board &board);

    void update();  // between slices: takes in the frames and console bytes that came
    // The run need go no further: a fail text showed, or there are expected texts and all did.
    bool settled() const;

    // The exit status: a fail text first, then the firmware's own ending (a fault, stuck), then
    // an expected text that never showed.
    ExitCode verdict(ExitCode firmware) const;
    std::string lines() const;    // one "check: ..." line per text, for stdout
    std::string failure() const;  // the first failed check in one line ("" when none failed)

    // Writes the JUnit report (if asked for): the firmware's run and each text as a test case.
    // Throws CliError(kExitOutputError).
    void write_report(const std::string &firmware_words, bool firmware_ok);

  private:
    std::string outcome(std::size_t index) const;
    bool failed(std::size_t index) const;

    const CliOptions &options_;
    Board &board_;
    TextWatch watch_;
    std::vector<bool> expected_;  // per watched text: an --expect-text (else a --fail-text)
    std::optional<OutputFile> junit_;
};

}  // namespace corvale::sim::cli
