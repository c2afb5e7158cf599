// The board's register regions, one per uc_mmio_map: a block of the chip table, the System
// Control Space, or a bit-band alias; and the look-up of the one holding an access.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "chip/stm32f411.h"
#include "corvale/sim/model.h"

namespace corvale::sim {

struct BoardCore;

struct Region {
    BoardCore *board;  // for Unicorn's callbacks
    std::uint32_t base, size;
    // The model behind the whole region and its clock gate (none for the System Control
    // Space, which the board splits), so an access need not search for them.
    Peripheral *peripheral = nullptr;
    std::uint32_t gate_register = 0;
    unsigned gate_bit = 32;               // 32: no gate
    const std::uint32_t *gate = nullptr;  // the gate's enable register in RCC, and its bit
    std::uint32_t gate_mask = 0;
    bool fast_forward_ok = true;  // not RCC, whose ready flags count reads
    // It holds a free-running count (a timer's CNT): a repeated read asks the model how long
    // its value holds (read_changes_at). SysTick's VAL needs no asking: it ticks at least
    // every 8 cycles, and no poll loop reads one value of it three times.
    bool counts = false;
    // What the region holds: a block of the chip table (peripheral set), the System Control
    // Space (split by the board), or a bit-band alias (each word one bit of its region).
    enum class Kind : std::uint8_t { Block, Scs, SramBitBand, PeripheralBitBand };
    Kind kind = Kind::Block;
    const chip::Block *row = nullptr;    // the chip table's row, for reports
    mutable bool gate_reported = false;  // an access while its clock was off was reported
    bool timed_extra = false;  // its model is an extra timed one: an access may move its event

    bool holds(std::uint32_t address, unsigned n) const {
        return address - base < size && n <= size - (address - base);
    }
};

class RegionMap {
  public:
    // Searched in the order added; a region stays where it is (Unicorn's callbacks hold it).
    Region &add(std::unique_ptr<Region> region) {
        regions_.push_back(std::move(region));
        return *regions_.back();
    }
    const Region *search(std::uint32_t address, unsigned n) const;  // through all, in order
    const std::vector<std::unique_ptr<Region>> &all() const { return regions_; }
    // A model that joined the extra timed ones after the map was made.
    void mark_timed_extra(const Peripheral &model) {
        for (auto &region : regions_)
            if (region->peripheral == &model) region->timed_extra = true;
    }
    void forget_gate_reports() {
        for (auto &region : regions_) region->gate_reported = false;
    }

  private:
    std::vector<std::unique_ptr<Region>> regions_;
};

}  // namespace corvale::sim
