// Stands in for the web view's Session until it lands: the board with the page's inputs applied
// as they come (no history).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "corvale/sim/board.h"
#include "devices/vec3.h"

namespace corvale::sim::server {

class StandInSession {
  public:
    struct Config {
        std::string elf;
        BoardOptions board;
        Vec3 accel{0, 0, 1};
    };
    explicit StandInSession(Config config);

    Board &board() { return *board_; }
    const Board &board() const { return *board_; }
    StopReason run_for(Cycle cycles) { return board_->run_for(cycles); }
    StopReason run_until(const std::function<bool()> &condition, Cycle budget) {
        return board_->run_until(condition, budget);
    }
    void set_accel(Vec3 g);
    void press_button(bool pressed) { board_->press_button(pressed); }
    void console_input(const std::vector<std::uint8_t> &bytes) { board_->uart_input(2, bytes); }
    void reset();  // back to reset, every input forgotten

  private:
    void build();
    Config config_;
    std::unique_ptr<Board> board_;
};

}  // namespace corvale::sim::server
