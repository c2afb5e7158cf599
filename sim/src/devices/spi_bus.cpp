/*
 * Turns chip-select levels and SPI frames into byte calls on the selected devices, and into one
 * record per chip-select bracket. Pin changes set the selection flags and the D/C level and open
 * or close a device's record slot; exchange() then works from that state. It converts a frame into
 * the bytes the devices latch, passes them through device_byte(), and rebuilds the word the master
 * reads. A frame goes to whatever is selected at the moment of the call, so pin changes must be
 * delivered before the frames that depend on them.
 */
#include "devices/spi_bus.h"

#include <algorithm>

#include <fmt/format.h>

#include "devices/mpu9250.h"
#include "devices/ssd1306.h"

namespace corvale::sim {
namespace {

// The one framing format_changed() keeps quiet about. Mode 3 fails this test although its bytes
// arrive intact, so it is reported too.
bool standard(const SpiFrameFormat &f) {
    return !f.cpol && !f.cpha && !f.lsb_first && !f.sixteen_bit;
}

// Only in mode 1 do the devices latch each bit one bit late (see the header).
bool one_bit_late(const SpiFrameFormat &f) {
    return !f.cpol && f.cpha;
}

std::string describe(const SpiFrameFormat &f) {
    const unsigned mode = (f.cpol ? 2u : 0u) + (f.cpha ? 1u : 0u);
    std::string effects;
    const auto add = [&effects](const char *what) {
        effects += effects.empty() ? "" : ", ";
        effects += what;
    };
    if (f.lsb_first) add("each byte arrives bit-reversed");
    if (f.sixteen_bit) add("each frame arrives as two bytes, high first");
    if (one_bit_late(f)) add("the devices latch each bit one bit late");
    // Modes 2 and 3 leave the bits alone, so this remark appears only when no other effect was
    // listed; mode 2 with LSB first mentions just the reversal.
    if (effects.empty() && mode == 2) add("bytes arrive intact, but latched as the master shifts");
    if (effects.empty()) add("bytes arrive intact");
    return fmt::format(
        "SPI master set to mode {} (CPOL={}, CPHA={}), {}, {}-bit frames; the "
        "devices take mode 0, MSB first, 8-bit: {}",
        mode, f.cpol ? 1 : 0, f.cpha ? 1 : 0, f.lsb_first ? "LSB first" : "MSB first",
        f.sixteen_bit ? 16 : 8, effects);
}

}  // namespace

// The subscription tells of changes only, so the levels are read first, and a line already low
// gets its slot opened at cycle 0. The callback captures `this`: the bus must stay at its address
// while pins can still call it.
SpiBus::SpiBus(PinBus &pins, DiagnosticSink diag) : pins_(pins), diag_(std::move(diag)) {
    sensor_selected_ = pins_.level(kSensorCsPin) == PinLevel::Low;
    panel_selected_ = pins_.level(kPanelCsPin) == PinLevel::Low;
    dc_high_ = pins_.level(kPanelDcPin) == PinLevel::High;
    if (sensor_selected_) open(sensor_open_, kSensorName, 0);
    if (panel_selected_) open(panel_open_, kPanelName, 0);
    pins_.subscribe(
        [this](unsigned pin, PinLevel level, Cycle cycle) { pin_changed(pin, level, cycle); });
}

// Swapping devices while the line is low ends the old one's selection and starts the new one's at
// now_, so neither misses half of a select/deselect pair. The record slot stays open across the
// swap.
void SpiBus::attach_sensor(Mpu9250 *sensor) {
    if (sensor_ && sensor_selected_) sensor_->deselect(now_);
    sensor_ = sensor;
    if (sensor_ && sensor_selected_) sensor_->select(now_);
}

void SpiBus::attach_panel(Ssd1306 *panel) {
    if (panel_ && panel_selected_) panel_->deselect(now_);
    panel_ = panel;
    if (!panel_) return;
    if (panel_selected_) panel_->select(now_);
    // A handler the panel already has is kept. Otherwise its misuse becomes a GuestError stamped
    // now_: the cycle of the latest pin change, or the end of the latest frame.
    if (!panel_->on_misuse) {
        panel_->on_misuse = [this](const std::string &what) {
            report(Diagnostic::Kind::GuestError, now_, what);
        };
    }
}

void SpiBus::pin_changed(unsigned pin, PinLevel level, Cycle cycle) {
    const bool low = level == PinLevel::Low;
    now_ = cycle;
    if (pin == kPanelDcPin) dc_high_ = !low;
    // A repeated level must not get through: a second low would call open() again and clear the
    // bytes gathered so far.
    if (pin == kSensorCsPin && low != sensor_selected_) {
        sensor_selected_ = low;
        if (low) {
            open(sensor_open_, kSensorName, cycle);
            if (sensor_) sensor_->select(cycle);
        } else {
            // The device hears of the deselect before the record closes, so an on_transaction
            // listener finds it already deselected.
            if (sensor_) sensor_->deselect(cycle);
            close(sensor_open_, cycle);
            // Either line going high ends an overlap, which lets the next one be reported again.
            conflict_reported_ = false;
        }
    } else if (pin == kPanelCsPin && low != panel_selected_) {
        panel_selected_ = low;
        if (low) {
            open(panel_open_, kPanelName, cycle);
            if (panel_) panel_->select(cycle);
        } else {
            if (panel_) panel_->deselect(cycle);
            close(panel_open_, cycle);
            conflict_reported_ = false;
        }
    }
}

void SpiBus::open(Open &slot, const char *device, Cycle at) {
    slot.active = true;
    slot.any = false;
    // A fresh record; the byte buffers keep their room unless the last record took them.
    Transaction &t = slot.t;
    t.device = device;
    t.data_mode = false;
    t.mosi.clear();
    t.miso.clear();
    t.dc.clear();
    t.start = at;
    t.end = 0;
}

// Brackets with no frame in them are not records of any traffic (the pins' set-up drives both
// chip selects low for a few instructions with no clock running).
void SpiBus::close(Open &slot, Cycle at) {
    if (!slot.active) return;
    slot.active = false;
    // `any` is set even when nobody keeps the bytes, hence both tests.
    if (!slot.any || !keeping()) return;
    slot.t.end = at;
    // The listener must come before the move below, which may take the record's buffers away.
    if (on_transaction) on_transaction(slot.t);
    if (recording_) transactions_.push_back(std::move(slot.t));
}

// Returns copies, so the brackets go on collecting. The slots are visited sensor first, hence the
// sort: a panel bracket from cycle 100 precedes a sensor bracket from 250.
std::vector<SpiBus::Transaction> SpiBus::unfinished() const {
    std::vector<Transaction> out;
    for (const Open *slot : {&sensor_open_, &panel_open_}) {
        if (slot->active && slot->any && keeping()) out.push_back(slot->t);
    }
    std::sort(out.begin(), out.end(),
              [](const Transaction &a, const Transaction &b) { return a.start < b.start; });
    return out;
}

void SpiBus::report(Diagnostic::Kind kind, Cycle at, std::string message) {
    if (diag_) diag_(Diagnostic{kind, 0, 0, at, std::move(message)});
}

void SpiBus::format_changed(const SpiFrameFormat &format, Cycle at) {
    // Standard framing is remembered too, so mode 1, mode 0, mode 1 gives two reports. exchange()
    // checks the format only with a device selected.
    last_format_ = format;
    if (!standard(format)) report(Diagnostic::Kind::BusMode, at, describe(format));
}

// One byte as the selected devices take it in; returns what MISO carries during it.
std::uint8_t SpiBus::device_byte(std::uint8_t byte, Cycle start, Cycle end) {
    std::uint8_t miso = 0xFF;  // pulled high when nothing drives it
    if (sensor_selected_) {
        // With no sensor attached the answer stays 0xFF, yet the bracket is still recorded.
        if (sensor_) miso = sensor_->exchange(byte, start, end);
        sensor_open_.any = true;
        if (keeping()) {
            sensor_open_.t.mosi.push_back(byte);
            sensor_open_.t.miso.push_back(miso);
        }
    }
    if (panel_selected_) {
        const bool data = dc_high_;  // D/C at the byte's end
        if (panel_) panel_->write(byte, data, end);
        auto &t = panel_open_.t;
        // Must come before `any` is set, which marks the first byte. It does not depend on
        // keeping(), so data_mode is right even if recording starts in mid-bracket.
        if (!panel_open_.any) t.data_mode = data;
        panel_open_.any = true;
        if (keeping()) {
            t.dc.push_back(data);
            t.mosi.push_back(byte);
            t.miso.push_back(miso);  // the panel has no serial output: the sensor's, or high
        }
    }
    return miso;
}

std::uint16_t SpiBus::exchange(std::uint16_t mosi, const SpiFrameFormat &format, Cycle start,
                               Cycle end) {
    now_ = end;
    const unsigned bits = format.sixteen_bit ? 16 : 8;
    const bool any_selected = sensor_selected_ || panel_selected_;
    if (any_selected) check_format(format, start);
    if (sensor_selected_ && panel_selected_ && !conflict_reported_) {
        conflict_reported_ = true;
        report(Diagnostic::Kind::BusConflict, start,
               "PA0 and PA1 both low: the MPU9250 and the SSD1306 are selected at once; both "
               "take the bytes in and MISO carries the sensor's answer");
    }

    if (!format.lsb_first && !format.sixteen_bit && !one_bit_late(format)) {
        // The common case, what the general path below gives for it without the bit shuffling:
        // the byte arrives as sent, and its MISO byte comes back as is.
        last_mosi_bit_ = (mosi & 1u) != 0;
        const auto b = static_cast<std::uint8_t>(mosi);
        std::uint16_t miso = 0xFF;
        if (any_selected) {
            miso = device_byte(b, start, end);
        } else {
            unselected({b}, start, end);
        }
        if (on_frame_bits) on_frame_bits(mosi, miso, format, start, end);
        return miso;
    }

    // The bits in the order they leave the master, and as the devices latch them.
    bool wire[16];
    for (unsigned i = 0; i < bits; ++i) {
        // With LSB first, 0x01 leaves as 1,0,0,0,0,0,0,0 and the device assembles 0x80.
        const unsigned bit = format.lsb_first ? i : bits - 1 - i;
        wire[i] = (mosi >> bit) & 1;
    }
    bool latched[16];
    for (unsigned i = 0; i < bits; ++i) {
        // In mode 1 after a 0 bit, 0x81 (10000001) is latched as 01000000, 0x40; its final 1
        // becomes the first bit of the next frame.
        latched[i] = one_bit_late(format) ? (i == 0 ? last_mosi_bit_ : wire[i - 1]) : wire[i];
    }
    // Updated only after the loop above has used the previous frame's bit, and also with nothing
    // selected, since the master drives the line regardless.
    last_mosi_bit_ = wire[bits - 1];

    // Byte by byte to the devices, each byte's MISO shifted out MSB first.
    bool miso_wire[16];
    const unsigned bytes = bits / 8;
    std::vector<std::uint8_t> none_bytes;
    for (unsigned k = 0; k < bytes; ++k) {
        std::uint8_t b = 0;
        for (unsigned i = 0; i < 8; ++i)
            b = static_cast<std::uint8_t>((b << 1) | latched[8 * k + i]);
        // A 16-bit frame over cycles 100 to 132 gives bytes at 100..116 and 116..132. Multiplying
        // before dividing makes the last byte end exactly at `end`.
        const Cycle b_start = start + (end - start) * k / bytes;
        const Cycle b_end = start + (end - start) * (k + 1) / bytes;
        std::uint8_t out = 0xFF;
        if (any_selected) {
            out = device_byte(b, b_start, b_end);
        } else {
            none_bytes.push_back(b);
        }
        for (unsigned i = 0; i < 8; ++i) miso_wire[8 * k + i] = (out >> (7 - i)) & 1;
    }

    std::uint16_t miso = 0;
    for (unsigned i = 0; i < bits; ++i) {
        // The same mapping as for MOSI, reversed: with LSB first, a device answer of 0x80 reads as
        // 0x01. Mode 1 delays MOSI only, not this answer.
        const unsigned bit = format.lsb_first ? i : bits - 1 - i;
        if (miso_wire[i]) miso = static_cast<std::uint16_t>(miso | (1u << bit));
    }

    if (!any_selected) unselected(std::move(none_bytes), start, end);
    if (on_frame_bits) on_frame_bits(mosi, miso, format, start, end);
    return miso;
}

// There is no bracket to gather frames in, so each frame becomes its own record; a 16-bit one
// holds two bytes. `dc` stays empty.
void SpiBus::unselected(std::vector<std::uint8_t> mosi, Cycle start, Cycle end) {
    Transaction t;
    t.device = "none";
    t.mosi = std::move(mosi);
    t.miso.assign(t.mosi.size(), 0xFF);
    t.start = start;
    t.end = end;
    if (on_transaction) on_transaction(t);
    if (recording_) transactions_.push_back(std::move(t));
}

}  // namespace corvale::sim
