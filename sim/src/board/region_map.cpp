/*
 * Tries the regions in the order added; the first holding all `n` bytes wins.
 */
#include "board/region_map.h"

namespace corvale::sim {

const Region *RegionMap::search(std::uint32_t address, unsigned n) const {
    for (const auto &each : regions_)
        if (each->holds(address, n)) return each.get();
    return nullptr;
}

}  // namespace corvale::sim
