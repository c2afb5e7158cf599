// The DMA controllers' ports into the board: flash (read-only), SRAM and the register blocks of
// the chip table, as the bus matrix connects them (RM0383 2.1, 9.3.1). DMA1's peripheral port is
// wired to APB1 alone; its memory port and both of DMA2's go through the matrix. Nothing else
// answers (the private peripheral bus, gaps of the map, bit-band aliases): a transfer error.
// RAM written by a transfer drops Unicorn's translations of code on the pages it touched, as a
// debugger's write does. Register accesses reach the models the CPU's do, past the same clock
// gates, and are logged with pc kDmaPc at the transfer's cycle.
#include <cstring>

#include "board/board_impl.h"

namespace corvale::sim {

namespace {

class BoardDmaBus final : public DmaBus {
  public:
    explicit BoardDmaBus(BoardCore &board) : b_(board) {}

    bool read(unsigned controller, bool peripheral_port, std::uint32_t address, unsigned size,
              Cycle at, std::uint32_t &value) override {
        if (!reachable(controller, peripheral_port, address, size)) return false;
        value = 0;
        if (chip::kSram.holds(address, size)) {
            std::memcpy(&value, b_.ram.data() + (address - kRamBase), size);
        } else if (chip::kFlash.holds(address, size) || chip::kBootAlias.holds(address, size)) {
            std::memcpy(&value, b_.flash.data() + (address & (kFlashSize - 1)), size);
        } else {
            return registers(address, size, false, at, value);
        }
        return true;
    }

    bool write(unsigned controller, bool peripheral_port, std::uint32_t address, unsigned size,
               std::uint32_t value, Cycle at) override {
        if (!reachable(controller, peripheral_port, address, size)) return false;
        if (chip::kSram.holds(address, size)) {
            std::memcpy(b_.ram.data() + (address - kRamBase), &value, size);
            if (b_.ram_writes->holds_code(address, size)) {
                const RamWritePath::Active fast_stores(*b_.ram_writes);
                uc_ctl_remove_cache(b_.uc, address, address + size);
            }
            return true;
        }
        if (chip::kFlash.holds(address, size) || chip::kBootAlias.holds(address, size))
            return false;  // the flash takes no bus writes
        return registers(address, size, true, at, value);
    }

  private:
    static bool reachable(unsigned controller, bool peripheral_port, std::uint32_t address,
                          unsigned size) {
        if (address % size != 0) return false;
        if (controller == 1 && peripheral_port) return chip::kApb1.holds(address, size);
        return chip::kSram.holds(address, size) || chip::kFlash.holds(address, size) ||
               chip::kBootAlias.holds(address, size) || chip::kApb1.holds(address, size) ||
               chip::kApb2.holds(address, size) || chip::kAhb1.holds(address, size) ||
               chip::kAhb2.holds(address, size);
    }

    bool registers(std::uint32_t address, unsigned size, bool write, Cycle at,
                   std::uint32_t &value) {
        const BoardCore::Region *region = b_.access.search(address, size);
        if (!region || region->kind != BoardCore::Region::Kind::Block || !region->peripheral)
            return false;
        Peripheral &p = *region->peripheral;
        const bool clocked = !region->gate || (*region->gate & region->gate_mask) != 0;
        const AccessContext ctx{kDmaPc, at};
        if (clocked) {
            if (p.next_event() <= at) p.sync(at);
            if (write) {
                p.write(address - region->base, size, value, ctx);
            } else {
                value = p.read(address - region->base, size, ctx);
            }
            if (region->timed_extra) b_.refresh_extra_due();
        } else {
            value = 0;  // a block whose clock is off ignores the access
        }
        b_.access.record(
            Access{at, kDmaPc, address, static_cast<std::uint8_t>(size), write, value});
        return true;
    }

    BoardCore &b_;
};

}  // namespace

void BoardCore::make_dma_ports() {
    dma_bus = std::make_unique<BoardDmaBus>(*this);
}

// "SPI2_TX": the block's name, then the request.
DmaRequest *BoardCore::dma_request(std::string_view request) {
    if (request == parts.adc().name()) return &parts.adc().dma_request();
    const std::size_t cut = request.find('_');
    if (cut == std::string_view::npos) return nullptr;
    const std::string_view block = request.substr(0, cut), which = request.substr(cut + 1);
    const auto pick = [&](auto &model) -> DmaRequest * {
        return which == "TX" ? &model.tx_request() : which == "RX" ? &model.rx_request() : nullptr;
    };
    if (Spi *spi_block = spi_named(block)) return pick(*spi_block);
    for (Usart *port : parts.usarts())
        if (block == port->name()) return pick(*port);
    for (I2c *master : parts.i2cs())
        if (block == master->name()) return pick(*master);
    return nullptr;
}

}  // namespace corvale::sim
