/*
 * Feeds a VcdWriter from a running board through callbacks that hold the writer by reference. The
 * starting levels are read once from the pins; after that each pin change, SPI frame and I2C event
 * is forwarded as it is reported.
 */
#include "view/vcd_board.h"

#include "devices/i2c_bus.h"
#include "devices/spi_bus.h"
#include "periph/i2c.h"

namespace corvale::sim {

VcdWriter::Levels vcd_levels_of(const Board &board) {
    VcdWriter::Levels levels = VcdWriter::default_levels();
    // Only the chip selects and D/C are read from pins; the serial lines keep the writer's default
    // levels.
    for (VcdSignal s : {VcdSignal::CsMpu, VcdSignal::CsOled, VcdSignal::Dc})
        levels[static_cast<std::size_t>(s)] = board.pins().level(vcd_pin(s));
    return levels;
}

void record_vcd(Board &board, VcdWriter &vcd) {
    board.on_pin([&vcd](unsigned pin, PinLevel level, Cycle cycle) { vcd.pin(pin, level, cycle); });
    SpiBus &bus = board.spi_bus();
    // The assignment below replaces the bus's one hook, so an earlier listener is copied and
    // called first.
    auto previous = bus.on_frame_bits;
    bus.on_frame_bits = [&vcd, previous](std::uint16_t mosi, std::uint16_t miso,
                                         const SpiFrameFormat &format, Cycle start, Cycle end) {
        if (previous) previous(mosi, miso, format, start, end);
        vcd.spi_frame(mosi, miso, format, start, end);
    };
    I2cBus &i2c = board.i2c_bus();
    // Without devices no I2C channels are added, so the I2C hooks must stay unset too.
    if (!i2c.has_devices()) return;
    vcd.add_i2c_channels(I2c::kSclPin, I2c::kSdaPin);
    i2c.on_byte = [&vcd](std::uint8_t byte, bool ack, Cycle start, Cycle end) {
        vcd.i2c_byte(byte, ack, start, end);
    };
    i2c.on_condition = [&vcd](bool is_start, Cycle begin, Cycle end) {
        vcd.i2c_condition(is_start, begin, end);
    };
}

}  // namespace corvale::sim
