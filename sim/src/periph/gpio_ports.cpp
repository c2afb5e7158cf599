/*
 * Owns the ports the chip has and routes each pin id to its port: id 37 is pin 5 of port 2.
 */
#include "periph/gpio_ports.h"

#include <stdexcept>
#include <string>

namespace corvale::sim {

GpioPorts::GpioPorts(const DiagnosticSink &diag) {
    for (unsigned i = 0; i < kPorts; ++i)
        if (port_exists(i)) ports_[i] = std::make_unique<Gpio>(diag, i);
}

Gpio &GpioPorts::port_of(unsigned id) const {
    if (!pin_exists(id)) throw std::invalid_argument("the chip has no pin " + std::to_string(id));
    return *ports_[id / kPinsPerPort];
}

void GpioPorts::reset() {
    for (const auto &p : ports_)
        if (p) p->reset();
}

PinLevel GpioPorts::level(unsigned pin) const {
    return port_of(pin).level(pin % kPinsPerPort);
}

void GpioPorts::subscribe(Listener listener) {
    // Each port keeps its own copy of the listener and reports chip-wide ids.
    for (const auto &p : ports_)
        if (p) p->subscribe(listener);
}

}  // namespace corvale::sim
