// The product image stopped at main with the SPI bus brought up by its own routines; tests then
// call the bus, accelerometer and console operations directly. The application's line buffer
// `zz` (unused before the loop) holds arguments and results.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "corvale/sim/board.h"
#include "devices/mpu9250.h"
#include "devices/spi_bus.h"
#include "firmware_run.h"
#include "paths.h"

namespace corvale::test {

class BusTest : public testing::Test {
  protected:
    void SetUp() override {
        board_ = board_at(firmware_elf(), "main");
        for (const char *setup : {"SPI_Pins_Init", "Slave_Pins_init", "SPI_Configure"}) {
            call_ok(*board_, setup);
        }
        board_->clear_access_log();
        board_->spi_bus().clear_transactions();
        zz_ = board_->symbol("zz");
    }

    sim::Board &board() { return *board_; }
    std::uint32_t zz() const { return zz_; }
    const std::vector<sim::SpiBus::Transaction> &transactions() {
        return board_->spi_bus().transactions();
    }
    std::array<sim::PinLevel, 16> levels() const {
        std::array<sim::PinLevel, 16> l{};
        for (unsigned pin = 0; pin < 16; ++pin) l[pin] = board_->pins().level(pin);
        return l;
    }
    float read_float(const std::string &symbol) const {
        float f = 0;
        std::memcpy(&f, read_symbol(*board_, symbol, 4).data(), 4);
        return f;
    }
    // A float result as its bits, so that -0.0 and +0.0 differ.
    static std::uint32_t bits(float f) {
        std::uint32_t b = 0;
        std::memcpy(&b, &f, 4);
        return b;
    }

  private:
    std::unique_ptr<sim::Board> board_;
    std::uint32_t zz_ = 0;
};

}  // namespace corvale::test
