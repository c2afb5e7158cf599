// What the board sends out, and who hears it: USART2's bytes (the console, whose tail is kept,
// board/console_tail.h), the other serial ports' bytes by port number, and the panel's frames,
// counted.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "board/console_tail.h"
#include "corvale/sim/board.h"

namespace corvale::sim {

class Listeners {
  public:
    void add_console(SerialSink sink) { console_listeners_.push_back(std::move(sink)); }
    void add_port(unsigned number, SerialSink sink) {  // USART1 or USART6
        port_listeners_.emplace_back(number, std::move(sink));
    }
    void add_frame(std::function<void()> listener) {
        frame_listeners_.push_back(std::move(listener));
    }

    void console_byte(const SerialByte &byte) {
        console_.keep(byte);
        for (auto &listener : console_listeners_) listener(byte);
    }
    void port_byte(unsigned number, const SerialByte &byte) {
        for (auto &[n, listener] : port_listeners_)
            if (n == number) listener(byte);
    }
    void frame() {
        ++frames_;
        for (auto &listener : frame_listeners_) listener();
    }

    const ConsoleTail &console() const { return console_; }
    std::uint64_t frames() const { return frames_; }
    void clear() {  // at a reset: the listeners stay
        console_.clear();
        frames_ = 0;
    }

  private:
    ConsoleTail console_;
    std::vector<SerialSink> console_listeners_;
    std::vector<std::pair<unsigned, SerialSink>> port_listeners_;
    std::vector<std::function<void()>> frame_listeners_;
    std::uint64_t frames_ = 0;
};

}  // namespace corvale::sim
