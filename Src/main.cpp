// The application: bring the drivers up, then for ever read one acceleration sample, draw the
// three axes in g and a pass counter as four text lines, upload the frame and wait 30 ms.
#include <stdint.h>
#include <stdio.h>

#include "MPU9250.h"
#include "delay.h"
#include "oled.h"
#include "spi.h"

extern "C" void uart2_rxtx_init(void);

namespace {

constexpr int kPassPauseMs = 30;

// A line's text can be shorter than the one drawn there before (a reading loses its minus sign,
// the counter wraps). Cells up to the widest text the line can have are painted as background,
// so no glyph of an older text stays on the panel. Readings in the 2 g range are at most
// "ax=-2.00"; the counter at most "65535".
constexpr int kReadingCells = 8;
constexpr int kCounterCells = 5;
constexpr uint16_t kLinePitch = 10;  // rows per line: the font's height

}  // namespace

extern "C" {
char zz[30];
float ax;
float ay;
float az;
uint16_t count;
}

namespace {

// Cells past a text, painted as background: a space paints only background.
constexpr char kBlanks[] = "        ";
static_assert(sizeof kBlanks - 1 >= kReadingCells && sizeof kBlanks - 1 >= kCounterCells);

// Draws zz, length characters, at the cursor and blanks the rest of the line's cells.
[[gnu::noinline]] void show_line(int length, int cells) {
    SSD1306_Puts(zz, &Font_7x10, SSD1306_COLOR_WHITE);
    if (length < cells) {
        // Puts only reads the text it is given.
        char *const blanks = const_cast<char *>(&kBlanks[sizeof kBlanks - 1 - (cells - length)]);
        SSD1306_Puts(blanks, &Font_7x10, SSD1306_COLOR_WHITE);
    }
}

// Places the cursor at the start of row y, then draws as show_line does. Taking the length here
// keeps main from holding it across the call, so main saves no register of its own: its frame
// lies under sprintf's, the deepest calls of a pass.
[[gnu::noinline]] void show_line_at(uint16_t y, int length, int cells) {
    SSD1306_GotoXY(0, y);
    show_line(length, cells);
}

}  // namespace

[[gnu::optimize("no-move-loop-invariants")]] int main(void) {
    uart2_rxtx_init();
    // newlib builds its stream table on a stream's first use, from the heap. Its only message,
    // the assertion of a failed allocation, goes to stderr exactly when the heap is gone; set the
    // streams up now, while there is heap, so that message can always be written.
    setvbuf(stderr, nullptr, _IONBF, 0);
    SPI_Pins_Init();
    Slave_Pins_init();
    SPI_Configure();
    SSD1306_Init();
    MPU9250_beginAccel(ACC_FULL_SCALE_2_G);

    for (;;) {
        MPU9250_accelUpdate();
        ax = MPU9250_accelX();
        ay = MPU9250_accelY();
        az = MPU9250_accelZ();

        show_line_at(0, sprintf(zz, "ax=%0.2f", static_cast<double>(MPU9250_accelX())),
                     kReadingCells);
        show_line_at(kLinePitch, sprintf(zz, "ay=%0.2f", static_cast<double>(MPU9250_accelY())),
                     kReadingCells);
        show_line_at(2 * kLinePitch, sprintf(zz, "az=%0.2f", static_cast<double>(MPU9250_accelZ())),
                     kReadingCells);

        SSD1306_GotoXY(0, 3 * kLinePitch);
        const uint16_t shown = count;  // the line shows the count before this pass's increment
        count = static_cast<uint16_t>(shown + 1);
        show_line(sprintf(zz, "%d", static_cast<int>(shown)), kCounterCells);

        SSD1306_UpdateScreen();
        delay(kPassPauseMs);
    }
}
