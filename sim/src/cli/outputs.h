// The files a run writes while it goes: serial console, VCD, bus trace and PNG frames. Each is
// created (beside its place, see output_file.h) before the run starts, so a bad path fails at once
// rather than after the run, and moved into place when the run completes; hooks on the board feed
// them. Hooks run inside the emulation and must not throw, so a write failure is
// remembered and reported by check() between slices.
#pragma once

#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "cli/options.h"
#include "cli/output_file.h"
#include "corvale/sim/board.h"
#include "view/png.h"
#include "view/trace.h"
#include "view/vcd.h"

namespace corvale::sim::cli {

class Outputs {
  public:
    // Opens (creates) every output file. Throws CliError(kExitOutputError).
    explicit Outputs(const CliOptions &options);
    // Hooks the outputs to the board. `console_to_stdout`: the serial bytes go to stdout when no
    // --uart file is given (not while the live panel owns the terminal).
    void attach(Board &board, bool console_to_stdout);
    ~Outputs();
    Outputs(const Outputs &) = delete;
    Outputs &operator=(const Outputs &) = delete;

    // Between slices: let the VCD write what is settled; throws CliError on a failed write.
    void advance();
    // At the end: complete the VCD, write the final PNG, flush everything and move each file into
    // place. Throws CliError.
    void finish();
    // What the run wrote that a user may not expect the size of, e.g. "; wires.vcd 12.4 MB" (empty
    // without a VCD).
    std::string sizes() const;

    // Whether the last byte sent to stdout ended a line (for what is printed after it).
    bool stdout_at_line_start() const { return stdout_at_line_start_; }

  private:
    void serial(const SerialByte &byte);
    void fail(const std::string &message);
    void check();

    const CliOptions &options_;
    Board *board_ = nullptr;
    std::FILE *console_ = nullptr;  // stdout or the --uart file
    std::optional<OutputFile> uart_out_, vcd_out_, trace_out_, png_out_;
    // --uart1 and --uart6: what USART1 and USART6 send.
    struct PortFile {
        unsigned number;
        const std::string &path;
        std::optional<OutputFile> out;
        std::ofstream file;
    };
    PortFile ports_[2];
    bool stdout_at_line_start_ = true;
    std::ofstream vcd_file_;
    std::unique_ptr<VcdWriter> vcd_;
    std::ofstream trace_file_;
    std::unique_ptr<TraceWriter> trace_;
    std::uint64_t last_hz_ = 0;  // the clock, cycle count and time at the last slice's end
    Cycle last_cycles_ = 0;
    double last_seconds_ = 0;
    std::optional<std::string> failure_;
};

}  // namespace corvale::sim::cli
