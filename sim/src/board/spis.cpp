// SPI2-SPI5: a model per SPI row of the chip table beyond SPI1, timed like it. This board wires
// no pins or devices to them: their frames are clocked with MISO floating high (0xFF). SPI2 and
// SPI3 sit on APB1, so they see the clock tree through a view whose APB2 divider is PCLK1's.
#include <cstring>

#include "board/board_impl.h"

namespace corvale::sim {

namespace {

class FloatingMiso final : public SpiPeer {
  public:
    std::uint16_t exchange(std::uint16_t, const SpiFrameFormat &, Cycle, Cycle) override {
        return 0xFFFF;
    }
};

class Apb1View final : public ClockTree {
  public:
    explicit Apb1View(const ClockTree &tree) : tree_(tree) {}
    std::uint64_t hclk_hz() const override { return tree_.hclk_hz(); }
    unsigned apb1_divider() const override { return tree_.apb1_divider(); }
    unsigned apb2_divider() const override { return tree_.apb1_divider(); }
    bool clock_enabled(std::uint32_t reg, unsigned bit) const override {
        return tree_.clock_enabled(reg, bit);
    }

  private:
    const ClockTree &tree_;
};

}  // namespace

void BoardCore::make_spis() {
    floating_miso = std::make_unique<FloatingMiso>();
    apb1_view = std::make_unique<Apb1View>(*rcc);
    for (const chip::Block &row : chip::blocks()) {
        if (row.model != chip::Model::Spi || row.base == Spi::kBase) continue;
        const bool apb1 = chip::kApb1.holds(row.base);
        more_spis.push_back(place(std::make_unique<Spi>(sink, apb1 ? *apb1_view : *rcc,
                                                        *floating_miso, row.name, row.base)));
        add_timed(*more_spis.back(), false);
    }
    // Each block's interrupt line; a block joins the interrupt sources once a firmware enables
    // one of its interrupts, so the polled product pays nothing for them.
    for (const chip::Block &row : chip::blocks()) {
        if (row.model != chip::Model::Spi) continue;
        Spi *model = spi_at(row.base);
        model->on_line = [this, irq = row.irqs.line[0]](bool high) { nvic->set_line(irq, high); };
        model->on_schedule = [this, model, joined = false]() mutable {
            if (!joined) timed.add_interrupt_source(*model);
            joined = true;
            interrupt_may_come(*model);
        };
    }
}

Spi *BoardCore::spi_at(std::uint32_t base) {
    const chip::Block *row = chip::block_at(base);
    if (!row || row->base != base || row->model != chip::Model::Spi) return nullptr;
    return static_cast<Spi *>(model_of(*row));
}

Spi *BoardCore::spi_named(std::string_view name) {
    return static_cast<Spi *>(model_named(name, chip::Model::Spi));
}

}  // namespace corvale::sim
