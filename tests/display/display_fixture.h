// The product image stopped at main, with the display module's drawing operations called
// directly: the frame buffer and the cursor record are read and preset through board memory.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "corvale/sim/board.h"
#include "firmware_run.h"
#include "paths.h"
#include "view/screen_text.h"

namespace corvale::test {

inline constexpr std::uint32_t kBlack = 0;
inline constexpr std::uint32_t kWhite = 1;

class DisplayTest : public testing::Test {
  protected:
    void SetUp() override {
        board_ = board_at(firmware_elf(), "main");
        glyphs_ = std::make_unique<sim::GlyphTable>(sim::GlyphTable::from_image(*board_));
    }

    sim::Board &board() { return *board_; }
    const sim::GlyphTable &glyphs() const { return *glyphs_; }

    std::vector<std::uint8_t> buffer() const {
        return read_symbol(*board_, "SSD1306_Buffer", 1024);
    }
    void set_buffer(const std::vector<std::uint8_t> &bytes) {
        board_->write_memory(board_->symbol("SSD1306_Buffer"), bytes);
    }
    sim::PanelImage picture() const { return frame_buffer_image(buffer()); }

    // The record SSD1306: CurrentX (u16), CurrentY (u16), Inverted (u8), Initialized (u8).
    std::uint16_t cursor_x() const { return half(0); }
    std::uint16_t cursor_y() const { return half(2); }
    void set_record(std::uint16_t x, std::uint16_t y, std::uint8_t inverted,
                    std::uint8_t initialized) {
        board_->write_memory(board_->symbol("SSD1306"),
                             {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(x >> 8),
                              static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(y >> 8),
                              inverted, initialized});
    }

    void go_to(std::uint32_t x, std::uint32_t y) { call_ok(*board_, "SSD1306_GotoXY", {x, y}); }
    std::uint8_t putc(std::uint8_t c, std::uint32_t color = kWhite) {
        return static_cast<std::uint8_t>(
            call_ok(*board_, "SSD1306_Putc", {c, board_->symbol("Font_7x10"), color}).r0);
    }
    // The string goes through the application's line buffer, which is unused before the loop.
    std::uint8_t puts(const std::string &text, std::uint32_t color = kWhite) {
        put_string(*board_, board_->symbol("zz"), text);
        return static_cast<std::uint8_t>(
            call_ok(*board_, "SSD1306_Puts",
                    {board_->symbol("zz"), board_->symbol("Font_7x10"), color})
                .r0);
    }

    // A fixed pseudo-random buffer: every bit that must stay as it was has a known value, and
    // set and clear both show.
    static std::vector<std::uint8_t> noise(unsigned seed = 1) {
        std::mt19937 random(seed);
        std::vector<std::uint8_t> bytes(1024);
        for (auto &b : bytes) b = static_cast<std::uint8_t>(random());
        return bytes;
    }

    // `image` with the 7 x 10 cell at (x0, y0) painted as a character must be painted: glyph ink
    // in `color`, the rest of the cell in the other colour.
    void paint_cell(sim::PanelImage &image, char c, unsigned x0, unsigned y0,
                    std::uint32_t color) const {
        for (unsigned y = 0; y < 10; ++y) {
            for (unsigned x = 0; x < 7; ++x) {
                const bool ink = glyphs_->ink(c, x, y);
                image.lit[(y0 + y) * sim::PanelImage::kWidth + x0 + x] = ink == (color == kWhite);
            }
        }
    }

  private:
    std::uint16_t half(unsigned offset) const {
        const auto b = board_->read_memory(board_->symbol("SSD1306") + offset, 2);
        return static_cast<std::uint16_t>(b[0] | b[1] << 8);
    }

    std::unique_ptr<sim::Board> board_;
    std::unique_ptr<sim::GlyphTable> glyphs_;
};

}  // namespace corvale::test
