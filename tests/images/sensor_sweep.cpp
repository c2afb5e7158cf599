// Test image that sweeps the accelerometer conversion and the readout's text through every raw
// count: for each of the four ranges and all 65536 X counts it puts the count into the sample
// buffer, converts it with MPU9250_accelX, formats it as the readout loop does ("ax=%0.2f") and
// draws it at the top left of the frame buffer. The results are left in the sweep_* globals and
// main returns, so the image parks in the reset handler's final loop once the sweep is done.
//
// Drawing a text costs about twenty times its conversion, so a text is drawn only when it differs
// from the previous count's: whether SSD1306_Puts refuses depends on nothing but the text and
// the cursor, which is always (0, 0), so a repeated text would get the same answer.

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "MPU9250.h"
#include "oled.h"
#include "spi.h"

extern "C" {

void uart2_rxtx_init(void);
extern uint8_t accelBuf[6];  // the accelerometer module's last raw sample

// Per range, in the order 2, 4, 8, 16 g.
uint32_t sweep_max_length[4];    // longest text sprintf produced
uint32_t sweep_refusals[4];      // texts of which SSD1306_Puts refused a character
char sweep_first_refused[4];     // the first character refused, 0 if none
int32_t sweep_refused_count[4];  // the raw count of that text, -1 if none
float sweep_min_reading[4];      // smallest and largest reading seen, in g
float sweep_max_reading[4];
uint32_t sweep_texts;     // texts formatted, all ranges together
uint32_t sweep_drawn;     // texts drawn: those that differ from the previous count's
uint32_t sweep_done;      // 1 once every range has been swept
char sweep_line[30];      // the text of the latest count, as the readout's line buffer
char sweep_previous[30];  // the text drawn last

int main(void) {
    constexpr uint8_t kModes[4] = {ACC_FULL_SCALE_2_G, ACC_FULL_SCALE_4_G, ACC_FULL_SCALE_8_G,
                                   ACC_FULL_SCALE_16_G};

    // The product's bring-up order, without the panel: the range is set over the bus.
    uart2_rxtx_init();
    SPI_Pins_Init();
    Slave_Pins_init();
    SPI_Configure();

    for (unsigned range = 0; range < 4; ++range) {
        MPU9250_beginAccel(kModes[range]);
        sweep_refused_count[range] = -1;
        for (uint32_t raw = 0; raw <= 0xFFFF; ++raw) {
            accelBuf[0] = static_cast<uint8_t>(raw >> 8);
            accelBuf[1] = static_cast<uint8_t>(raw);
            const float reading = MPU9250_accelX();
            if (raw == 0 || reading < sweep_min_reading[range]) sweep_min_reading[range] = reading;
            if (raw == 0 || reading > sweep_max_reading[range]) sweep_max_reading[range] = reading;

            const int length = sprintf(sweep_line, "ax=%0.2f", static_cast<double>(reading));
            if (length > 0 && static_cast<uint32_t>(length) > sweep_max_length[range]) {
                sweep_max_length[range] = static_cast<uint32_t>(length);
            }

            sweep_texts = sweep_texts + 1;
            if (raw != 0 && strcmp(sweep_line, sweep_previous) == 0) continue;
            strcpy(sweep_previous, sweep_line);

            SSD1306_GotoXY(0, 0);
            const char refused = SSD1306_Puts(sweep_line, &Font_7x10, SSD1306_COLOR_WHITE);
            sweep_drawn = sweep_drawn + 1;
            if (refused != 0) {
                if (sweep_refusals[range] == 0) {
                    sweep_first_refused[range] = refused;
                    sweep_refused_count[range] = static_cast<int16_t>(raw);
                }
                sweep_refusals[range] = sweep_refusals[range] + 1;
            }
        }
    }
    sweep_done = 1;
    return 0;
}

}  // extern "C"
