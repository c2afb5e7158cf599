#include "server/stand_in_session.h"

#include "devices/mpu9250.h"

namespace corvale::sim::server {

StandInSession::StandInSession(Config config) : config_(std::move(config)) {
    build();
}

void StandInSession::build() {
    board_ = std::make_unique<Board>(config_.board);
    board_->load_elf(config_.elf);
    board_->sensor().set_constant(config_.accel);
    board_->set_uart_input_open(2, true);  // the page's console may type at any time
}

void StandInSession::set_accel(Vec3 g) {
    board_->sensor().set_constant(g);
}

void StandInSession::reset() {
    build();
}

}  // namespace corvale::sim::server
