// Stands in for web::Session (web/session.h) until it runs: the same calls the board thread
// makes, on one board with the inputs applied as they come and no history.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "corvale/sim/board.h"
#include "devices/vec3.h"
#include "web/bus_rows.h"
#include "web/session.h"

namespace corvale::sim::server {

class StandInSession {
  public:
    StandInSession(std::string elf_path, BoardOptions options);
    StandInSession(const StandInSession &) = delete;  // the board's hooks point into it
    StandInSession &operator=(const StandInSession &) = delete;

    StopReason advance(Cycle cycles) { return board_->run_for(cycles); }
    StopReason advance_frames(std::uint64_t frames, Cycle budget);
    void tilt(Vec3 g);
    void press_button(bool pressed) { board_->press_button(pressed); }
    void type(std::string_view bytes);
    void reset();

    web::FrameState state() const;
    std::string console_since(std::uint64_t position) const;
    std::vector<web::BusRow> frame_rows() const;  // the last completed upload's pass
    std::optional<web::ByteSource> pixel_source(unsigned x, unsigned y) const {
        return rows_->pixel_source(x, y);
    }
    // History needs the real session.
    web::PastView seek(Cycle) const { throw std::logic_error("no history yet"); }
    void continue_from(Cycle) { throw std::logic_error("no history yet"); }
    std::string scenario_text() const { throw std::logic_error("no input log yet"); }

    Board &board() { return *board_; }
    const Board &board() const { return *board_; }

  private:
    void build();
    std::string elf_path_;
    BoardOptions options_;
    std::unique_ptr<Board> board_;
    std::unique_ptr<web::BusRows> rows_;
    std::uint64_t pass_start_ = 0, pass_end_ = 0;  // rows of the last upload's pass
};

}  // namespace corvale::sim::server
