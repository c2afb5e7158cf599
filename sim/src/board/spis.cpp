// What SPI2-SPI5, built by their rows (periph/spi.h: make_unwired_spi), are wired to: this board
// wires no pins or devices to them, so their frames are clocked with MISO floating high (0xFF);
// SPI2 and SPI3 sit on APB1, so they see the clock tree through a view whose APB2 divider is
// PCLK1's. And SPI1's interrupt wiring, and SPI1-SPI5 found by their rows.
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

void BoardCore::make_spi_wiring() {
    floating_miso = std::make_unique<FloatingMiso>();
    apb1_view = std::make_unique<Apb1View>(parts.rcc());
    // SPI1's interrupt line; it joins the interrupt sources once a firmware enables one of its
    // interrupts, so the polled product pays nothing for them (SPI2-SPI5 wire theirs alike).
    const chip::Block &row = *chip::block_at(Spi::kBase);
    parts.spi().on_line = [this, irq = row.irqs.line[0]](bool high) {
        parts.nvic().set_line(irq, high);
    };
    parts.spi().on_schedule = [this, joined = false]() mutable {
        if (!joined) timed.add_interrupt_source(parts.spi());
        joined = true;
        interrupt_may_come(parts.spi());
    };
}

Spi *BoardCore::spi_at(std::uint32_t base) {
    const chip::Block *row = chip::block_at(base);
    if (!row || row->base != base || row->kind != chip::Kind::Spi) return nullptr;
    return dynamic_cast<Spi *>(models.of(*row));  // none for the I2S extensions' stubs
}

Spi *BoardCore::spi_named(std::string_view name) {
    for (const chip::Block &row : chip::blocks())
        if (row.kind == chip::Kind::Spi && name == row.name)
            return dynamic_cast<Spi *>(models.of(row));
    return nullptr;
}

}  // namespace corvale::sim
