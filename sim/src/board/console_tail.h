// What USART2 sent, as Board::console() shows it: the tail of the text and of its bytes with
// their times, and the count of every byte. A printing firmware sends 11.5 KB per virtual
// second at 115200 baud (and a SerialByte is 24 bytes): kept whole, a long run's console would
// grow without end. The tail is cut back only when it reaches twice its size, so each byte is
// moved at most once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "corvale/sim/board.h"

namespace corvale::sim {

class ConsoleTail {
  public:
    void keep(const SerialByte &byte) {
        text_.push_back(static_cast<char>(byte.value));
        bytes_.push_back(byte);
        ++total_;
        if (text_.size() >= 2 * Board::kConsoleTail) {
            const std::size_t drop = text_.size() - Board::kConsoleTail;
            text_.erase(0, drop);
            bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(drop));
        }
    }
    void clear() {
        text_.clear();
        bytes_.clear();
        total_ = 0;
    }
    const std::string &text() const { return text_; }
    const std::vector<SerialByte> &bytes() const { return bytes_; }
    std::uint64_t total() const { return total_; }

  private:
    std::string text_;
    std::vector<SerialByte> bytes_;
    std::uint64_t total_ = 0;
};

}  // namespace corvale::sim
