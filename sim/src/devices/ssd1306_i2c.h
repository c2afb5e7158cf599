// The SSD1306's I2C interface (datasheet 8.1.5) in front of the panel model: slave address
// 0x3C (SA0 low), write only. After the address byte comes a control byte: Co (bit 7) and D/C#
// (bit 6). With Co = 0 every byte that follows is of that kind (0x00 commands, 0x40 display
// data) up to the STOP; with Co = 1 one byte of that kind follows (0x80 a command, 0xC0 data),
// then another control byte. A read address is not acknowledged: the part has no readable
// register over I2C.
#pragma once

#include "devices/i2c_bus.h"
#include "devices/ssd1306.h"

namespace corvale::sim {

class Ssd1306I2c final : public I2cDevice {
  public:
    static constexpr std::uint8_t kAddress = 0x3C;
    explicit Ssd1306I2c(Ssd1306 &panel) : panel_(panel) {}

    const char *name() const override { return "SSD1306"; }
    bool address(bool read, Cycle at) override;
    bool write(std::uint8_t byte, Cycle at) override;
    std::uint8_t read(Cycle) override { return 0xFF; }
    void stop(Cycle at) override;

  private:
    enum class Next { Control, Stream, One };
    Ssd1306 &panel_;
    Next next_ = Next::Control;
    bool data_ = false;
    bool selected_ = false;
};

}  // namespace corvale::sim
