// A user firmware (tests/images/user) on a fresh board, with what a logic analyser on its pins
// and a terminal on its console would record.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvale/sim/board.h"
#include "paths.h"

namespace corvale::sim::test {

// A pin's level change, at its cycle.
struct Edge {
    Cycle cycle;
    bool high;
};

class UserBoard {
  public:
    explicit UserBoard(const std::string &image, BoardOptions options = {}) : board(options) {
        board.on_pin([this](unsigned pin, PinLevel level, Cycle cycle) {
            if (pin == kPa5) led.push_back({cycle, level == PinLevel::High});
        });
        board.load_elf(corvale::test::test_image(image));
    }
    // Runs for `seconds` of virtual time at the current clock; the run must end at its budget.
    void run_seconds(double seconds) {
        const StopReason stop =
            board.run_for(static_cast<Cycle>(seconds * static_cast<double>(board.hclk_hz())));
        ASSERT_EQ(stop.kind, StopReason::Kind::Budget) << stop.message;
    }
    std::uint32_t word(const char *symbol) const { return board.read_u32(board.symbol(symbol)); }
    // The console's lines, without their "\r\n".
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        std::string line;
        for (char c : board.console()) {
            if (c == '\n') {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                out.push_back(line);
                line.clear();
            } else {
                line += c;
            }
        }
        return out;
    }

    static constexpr unsigned kPa5 = 5;  // LD2
    Board board;
    std::vector<Edge> led;  // PA5's changes
};

}  // namespace corvale::sim::test
