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

// Draws zz, length characters, at the cursor and blanks the rest of the line's cells.
void show_line(int length, int cells) {
    SSD1306_Puts(zz, &Font_7x10, SSD1306_COLOR_WHITE);
    for (int cell = length; cell < cells; ++cell) {
        SSD1306_Putc(' ', &Font_7x10, SSD1306_COLOR_WHITE);  // a space paints only background
    }
}

}  // namespace

int main(void) {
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

        int length = sprintf(zz, "ax=%0.2f", static_cast<double>(MPU9250_accelX()));
        SSD1306_GotoXY(0, 0);
        show_line(length, kReadingCells);

        length = sprintf(zz, "ay=%0.2f", static_cast<double>(MPU9250_accelY()));
        SSD1306_GotoXY(0, kLinePitch);
        show_line(length, kReadingCells);

        length = sprintf(zz, "az=%0.2f", static_cast<double>(MPU9250_accelZ()));
        SSD1306_GotoXY(0, 2 * kLinePitch);
        show_line(length, kReadingCells);

        SSD1306_GotoXY(0, 3 * kLinePitch);
        const uint16_t shown = count;  // the line shows the count before this pass's increment
        count = static_cast<uint16_t>(shown + 1);
        length = sprintf(zz, "%d", static_cast<int>(shown));
        show_line(length, kCounterCells);

        SSD1306_UpdateScreen();
        delay(kPassPauseMs);
    }
}
