// The STM32F411RE's GPIO ports (A-E and H, one Gpio model each) as one PinBus: a pin is named by
// its id (port * 16 + n, model.h), a listener hears every port's changes. The SPI bus, the views,
// EXTI and the Board API see the pins through it.
#pragma once

#include <array>
#include <memory>

#include "corvale/sim/model.h"
#include "periph/gpio.h"

namespace corvale::sim {

class GpioPorts final : public PinBus {
  public:
    explicit GpioPorts(const DiagnosticSink &diag);

    // The port of index 0 (A) ... 7 (H); nullptr for F and G, which the chip lacks.
    Gpio *port(unsigned index) const { return index < kPorts ? ports_[index].get() : nullptr; }
    Gpio &a() const { return *ports_[0]; }
    // The port holding pin `id`; std::invalid_argument if the chip has no such pin.
    Gpio &port_of(unsigned id) const;
    void reset();

    PinLevel level(unsigned pin) const override;
    void subscribe(Listener listener) override;

  private:
    std::array<std::unique_ptr<Gpio>, kPorts> ports_;
};

}  // namespace corvale::sim
