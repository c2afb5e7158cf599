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
constexpr uint16_t kLinePitch = 10;  // rows per line: the font's height
constexpr unsigned kLines = 4;

// A line's text can be shorter than the one drawn there before (a reading loses its minus sign,
// the counter wraps). The cells an older, longer text left are then painted as background, so
// no glyph of it stays on the panel. Each line remembers how many cells from its left may show
// a glyph; nothing but these lines draws there, and the panel starts cleared.
constexpr unsigned kRowCells = (SSD1306_WIDTH - 1) / 7;        // 7 x 10 cells that fit on a row: 18
constexpr char kBlanks[kRowCells + 1] = "                  ";  // a space paints only background
static_assert(sizeof kBlanks - 1 == kRowCells);

}  // namespace

extern "C" {
char zz[30];
float ax;
float ay;
float az;
uint16_t count;
}

namespace {

uint8_t inked_cells[kLines];

// Draws zz, length characters, at the cursor and blanks what is left of an older, longer text.
[[gnu::noinline]] void show_line(unsigned line, int length) {
    SSD1306_Puts(zz, &Font_7x10, SSD1306_COLOR_WHITE);
    const unsigned cells = length < static_cast<int>(kRowCells) ? length : kRowCells;
    if (cells < inked_cells[line]) {
        // Puts only reads the text it is given.
        const unsigned blanks = inked_cells[line] - cells;
        SSD1306_Puts(const_cast<char *>(&kBlanks[kRowCells - blanks]), &Font_7x10,
                     SSD1306_COLOR_WHITE);
    }
    inked_cells[line] = static_cast<uint8_t>(cells);
}

// Places the cursor at the start of the line, then draws as show_line does. Taking the length
// here keeps main from holding it across the call, so main saves no register of its own: its
// frame lies under sprintf's, the deepest calls of a pass.
[[gnu::noinline]] void show_line_at(unsigned line, int length) {
    SSD1306_GotoXY(0, static_cast<uint16_t>(line * kLinePitch));
    show_line(line, length);
}

}  // namespace

// Not hoisting the globals' addresses out of the loop keeps them out of saved registers, so
// main's frame is only its return address (see show_line_at).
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

        show_line_at(0, sprintf(zz, "ax=%0.2f", static_cast<double>(MPU9250_accelX())));
        show_line_at(1, sprintf(zz, "ay=%0.2f", static_cast<double>(MPU9250_accelY())));
        show_line_at(2, sprintf(zz, "az=%0.2f", static_cast<double>(MPU9250_accelZ())));

        SSD1306_GotoXY(0, 3 * kLinePitch);
        const uint16_t shown = count;  // the line shows the count before this pass's increment
        count = static_cast<uint16_t>(shown + 1);
        show_line(3, sprintf(zz, "%d", static_cast<int>(shown)));

        SSD1306_UpdateScreen();
        delay(kPassPauseMs);
    }
}
