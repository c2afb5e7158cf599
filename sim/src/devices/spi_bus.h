// The board's SPI bus beyond SPI1's pins: routes each frame to the device whose chip select is
// low (PA0 the MPU-9250, PA1 the SSD1306, PA10 the display's D/C line sampled with each byte),
// records chip-select brackets, and reports what a real bus would get wrong.
//
// Both devices latch MOSI on the rising clock edge and shift MISO out on the falling edge; they
// take 8-bit frames, most significant bit first. Other master settings reach the devices as on
// the wire (each reported once per change of setting, Kind::BusMode):
//   LSB first: the device sees the byte bit-reversed, and the master the answer reversed.
//   16-bit frames: the device sees two bytes, the first 8 bits on the wire first.
//   CPOL=0 CPHA=1: the master changes MOSI on the edge the device latches; the device catches
//     the level from before the change, one bit late: the previous bit on the wire enters first.
//   CPOL=1 (either CPHA): the devices latch on rising edges, where mode 3 captures and mode 2
//     shifts, with the previous level still on the line: bytes arrive intact (reported anyway).
// With no device selected MISO floats high (0xFF); the SSD1306 has no serial output, so only the
// sensor ever drives MISO. Both selected at once: both hear MOSI, MISO is the sensor's answer,
// and Kind::BusConflict is reported once per overlap, at its first frame (the chip-select lines
// may both be low briefly while the pins are set up; that alone clocks nothing and is not a
// conflict). Brackets in which no frame was clocked are not recorded.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "corvale/sim/model.h"

namespace corvale::sim {

class Mpu9250;
class Ssd1306;

class SpiBus : public SpiPeer {
  public:
    static constexpr unsigned kSensorCsPin = 0;
    static constexpr unsigned kPanelCsPin = 1;
    static constexpr unsigned kPanelDcPin = 10;

    SpiBus(PinBus &pins, DiagnosticSink diag);  // subscribes to pin changes
    void attach_sensor(Mpu9250 *sensor);        // nullptr = absent
    void attach_panel(Ssd1306 *panel);

    std::uint16_t exchange(std::uint16_t mosi, const SpiFrameFormat &format, Cycle start,
                           Cycle end) override;

    // One chip-select bracket of one device ("MPU9250", "SSD1306"), or one frame clocked with
    // nothing selected ("none"). Bytes are as the device took them in and sent them out, after
    // any misreading (the master's own view of each frame goes to on_frame_bits). For the
    // SSD1306, `dc` holds the D/C level of each byte and `data_mode` that of the first, so a
    // D/C change inside a bracket shows in `dc` while the bracket stays one record.
    static constexpr const char *kSensorName = "MPU9250";  // Transaction::device of each
    static constexpr const char *kPanelName = "SSD1306";
    struct Transaction {
        std::string device;
        bool data_mode = false;
        std::vector<std::uint8_t> mosi, miso;
        Cycle start = 0, end = 0;
        std::vector<bool> dc;
    };
    const std::vector<Transaction> &transactions() const { return transactions_; }
    void clear_transactions() { transactions_.clear(); }
    void set_recording(bool on) { recording_ = on; }  // on by default
    bool recording() const { return recording_; }
    std::function<void(const Transaction &)> on_transaction;  // when a bracket closes
    // The brackets still open (chip select low) that carried a frame, with end = 0: what a record
    // taken at the end of a run would otherwise lose.
    std::vector<Transaction> unfinished() const;
    // Every frame on the wire as the master clocked it, for the bus views: called from exchange().
    std::function<void(std::uint16_t mosi, std::uint16_t miso, const SpiFrameFormat &, Cycle start,
                       Cycle end)>
        on_frame_bits;

    bool sensor_selected() const { return sensor_selected_; }
    bool panel_selected() const { return panel_selected_; }

  private:
    struct Open {
        bool active = false;
        bool any = false;  // a frame came (its bytes are kept only for the record or a listener)
        Transaction t;
    };
    void pin_changed(unsigned pin, PinLevel level, Cycle cycle);
    void open(Open &slot, const char *device, Cycle at);
    void close(Open &slot, Cycle at);
    bool keeping() const { return recording_ || static_cast<bool>(on_transaction); }
    // Reports a framing the devices do not take, once per change of it.
    void check_format(const SpiFrameFormat &format, Cycle at) {
        if (!last_format_ || !same_framing(*last_format_, format)) format_changed(format, at);
    }
    static bool same_framing(const SpiFrameFormat &a, const SpiFrameFormat &b) {
        return a.cpol == b.cpol && a.cpha == b.cpha && a.lsb_first == b.lsb_first &&
               a.sixteen_bit == b.sixteen_bit;
    }
    void format_changed(const SpiFrameFormat &format, Cycle at);
    std::uint8_t device_byte(std::uint8_t byte, Cycle start, Cycle end);
    // Bytes clocked out with no device selected: one transaction to "none", MISO high.
    void unselected(std::vector<std::uint8_t> mosi, Cycle start, Cycle end);
    void report(Diagnostic::Kind kind, Cycle at, std::string message);

    PinBus &pins_;
    DiagnosticSink diag_;
    Mpu9250 *sensor_ = nullptr;
    Ssd1306 *panel_ = nullptr;
    bool sensor_selected_ = false;
    bool panel_selected_ = false;
    bool conflict_reported_ = false;
    Open sensor_open_, panel_open_;
    std::optional<SpiFrameFormat> last_format_;
    bool last_mosi_bit_ = false;
    bool dc_high_ = false;  // the D/C pin's level, as the pin changes tell it
    Cycle now_ = 0;
    bool recording_ = true;
    std::vector<Transaction> transactions_;
};

}  // namespace corvale::sim
