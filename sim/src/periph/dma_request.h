// A peripheral's DMA request line (RM0383 9.3.2-9.3.3), the interface between a peripheral model
// and the DMA controllers.
//
// The peripheral owns one DmaRequest per request it can make (SPI1_TX, SPI1_RX...) and tells it
// two things: level, which it sets once, says whether the request is active now (for SPI TX:
// TXE with TXDMAEN); raise(at) it calls at each cycle the request becomes active (TXE set again
// with TXDMAEN, TXDMAEN set with TXE). A DMA stream enabled with this request's channel listens:
// it samples level when it is enabled and serves every raise() from then on, within the call,
// with the register accesses the transfer makes (which lower the request as on the chip: a DR
// write clears TXE). A peripheral with no DMA enable set never calls raise(), so its CPU path
// pays one bit test.
#pragma once

#include <cstdint>
#include <functional>

#include "corvale/sim/model.h"

namespace corvale::sim {

class DmaRequestListener {
  public:
    virtual ~DmaRequestListener() = default;
    virtual void requested(unsigned stream, Cycle at) = 0;
    virtual std::uint32_t items_left(unsigned stream) const = 0;  // the stream's NDTR
};

class DmaRequest {
  public:
    std::function<bool()> level;  // set by the peripheral: the request is active now

    void raise(Cycle at) {
        if (listener_) listener_->requested(stream_, at);
    }
    bool active() const { return level && level(); }
    void listen(DmaRequestListener *listener, unsigned stream) {
        listener_ = listener;
        stream_ = stream;
    }
    bool listened() const { return listener_ != nullptr; }
    // The stream has one item left to move (what I2C's LAST hears as EOT-1).
    bool last_item() const { return listener_ && listener_->items_left(stream_) == 1; }
    void stop_listening() { listener_ = nullptr; }

  private:
    DmaRequestListener *listener_ = nullptr;
    unsigned stream_ = 0;
};

}  // namespace corvale::sim
