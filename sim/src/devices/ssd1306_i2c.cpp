/*
 * Turns the bytes of an I2C write into panel writes: address() makes write() expect a control
 * byte, and stop() ends the selection.
 */
#include "devices/ssd1306_i2c.h"

namespace corvale::sim {

bool Ssd1306I2c::address(bool read, Cycle at) {
    if (read) return false;
    // A second address before a stop keeps the panel selected and only restarts the control-byte
    // sequence.
    if (!selected_) panel_.select(at);
    selected_ = true;
    next_ = Next::Control;
    return true;
}

bool Ssd1306I2c::write(std::uint8_t byte, Cycle at) {
    switch (next_) {
        case Next::Control:
            data_ = (byte & 0x40) != 0;
            next_ = (byte & 0x80) ? Next::One : Next::Stream;
            break;
        case Next::One:
            panel_.write(byte, data_, at);
            next_ = Next::Control;
            break;
        case Next::Stream:
            panel_.write(byte, data_, at);
            break;
    }
    return true;
}

void Ssd1306I2c::stop(Cycle at) {
    if (selected_) panel_.deselect(at);
    selected_ = false;
}

}  // namespace corvale::sim
