/*
 * Runs one board from an ELF file and reports its state, console and bus rows. build() makes the
 * board and its row recorder together, and the frame hook it installs keeps the row range that
 * frame_rows() reads and advance_frames() waits for. Inputs go straight to the current board.
 */
#include "server/stand_in_session.h"

#include "devices/mpu9250.h"
#include "devices/ssd1306.h"

namespace corvale::sim::server {

StandInSession::StandInSession(std::string elf_path, BoardOptions options)
    : elf_path_(std::move(elf_path)), options_(options) {
    build();
}

// The constructor and reset() both come here. Replacing the board ends the old one, so a reference
// taken earlier from board() must not be used after a reset.
void StandInSession::build() {
    board_ = std::make_unique<Board>(options_);
    board_->load_elf(elf_path_);
    board_->sensor().set_constant({0, 0, 1});
    board_->set_uart_input_open(2, true);  // the page's console may type at any time
    rows_ = std::make_unique<web::BusRows>();
    rows_->attach(*board_);
    pass_start_ = pass_end_ = 0;
    // Each pass begins where the last one ended: with next_index() at 40, pass_end_ becomes 41 and
    // the next pass starts at row 41.
    board_->on_frame([this] {
        pass_start_ = pass_end_;
        // The upload ends inside its last bracket, which becomes the next row when it closes.
        pass_end_ = rows_->next_index() + 1;
    });
}

StopReason StandInSession::advance_frames(std::uint64_t frames, Cycle budget) {
    const std::uint64_t until = board_->panel_uploads() + frames;
    const StopReason stop =
        board_->run_until([&] { return board_->panel_uploads() >= until; }, budget);
    // If the uploads were not reached, pass_end_ may still belong to an earlier pass, so the
    // caller gets this stop at once.
    if (stop.kind != StopReason::Kind::Reached) return stop;
    // On to the close of the upload's last bracket, so the pass's rows are all there.
    return board_->run_until([&] { return rows_->next_index() >= pass_end_; }, budget);
}

void StandInSession::tilt(Vec3 g) {
    if (board_->options().sensor_present) board_->sensor().set_constant(g);
}

void StandInSession::type(std::string_view bytes) {
    board_->uart_input(2, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

void StandInSession::reset() {
    build();
}

web::FrameState StandInSession::state() const {
    web::FrameState s;
    const Board &b = *board_;
    s.cycles = b.cycles();
    s.seconds = b.seconds();
    s.frames = b.panel_uploads();
    s.hclk_hz = b.hclk_hz();
    s.led = b.led_on();
    s.button = b.button_pressed();
    s.typing = b.uart_listening(2);
    if (b.options().sensor_present) s.g = const_cast<Board &>(b).sensor().sample_at(b.cycles());
    s.console_total = b.console_total();
    s.rows_total = rows_->next_index();
    s.panel = const_cast<Board &>(b).panel().panel_image(b.cycles());
    return s;
}

std::string StandInSession::console_since(std::uint64_t position) const {
    const std::string &tail = board_->console();
    const std::uint64_t total = board_->console_total();
    // With 1000 bytes written and position 990, the last 10 are returned. A position past the
    // total gives nothing, and one older than the kept tail gives the whole tail.
    const std::uint64_t fresh =
        std::min<std::uint64_t>(total - std::min(position, total), tail.size());
    return tail.substr(tail.size() - fresh);
}

std::vector<web::BusRow> StandInSession::frame_rows() const {
    return rows_->since(pass_start_, pass_end_ - pass_start_);
}

}  // namespace corvale::sim::server
