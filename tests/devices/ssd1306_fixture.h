// Feeding the SSD1306 model byte by byte, as the firmware's panel link does.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "devices/ssd1306.h"

namespace corvale::sim::testing {

// The firmware's start-up commands, parameters included.
inline const std::vector<std::uint8_t> kPanelInit = {
    0xAE, 0x20, 0x10, 0xB0, 0xC8, 0x00, 0x10, 0x40, 0x81, 0xFF, 0xA1, 0xA6, 0xA8, 0x3F, 0xA4,
    0xD3, 0x00, 0xD5, 0xF0, 0xD9, 0x22, 0xDA, 0x12, 0xDB, 0x20, 0x8D, 0x14, 0xAF, 0x2E};

struct PanelDriver {
    Ssd1306 &panel;
    Cycle now = 0;

    // Each byte in a chip-select bracket of its own, as the firmware sends commands.
    void commands(const std::vector<std::uint8_t> &bytes) {
        for (auto b : bytes) {
            panel.select(now);
            panel.write(b, false, now += 16);
            panel.deselect(now += 2);
        }
    }
    void data(const std::vector<std::uint8_t> &bytes) {
        panel.select(now);
        for (auto b : bytes) panel.write(b, true, now += 16);
        panel.deselect(now += 2);
    }
    // The firmware's screen upload: per page, its page command, column 0, then 128 bytes.
    void upload(const std::array<std::uint8_t, 1024> &buffer) {
        for (unsigned m = 0; m < 8; ++m) {
            commands({static_cast<std::uint8_t>(0xB0 + m), 0x00, 0x10});
            data({buffer.begin() + 128 * m, buffer.begin() + 128 * (m + 1)});
        }
    }
};

// A frame buffer in the firmware's layout: bit (y % 8) of byte x + 128 * (y / 8).
inline void set_pixel(std::array<std::uint8_t, 1024> &buffer, unsigned x, unsigned y) {
    buffer[x + 128 * (y / 8)] |= static_cast<std::uint8_t>(1u << (y % 8));
}

}  // namespace corvale::sim::testing
