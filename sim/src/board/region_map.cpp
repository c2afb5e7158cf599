#include "board/region_map.h"

namespace corvale::sim {

const Region *RegionMap::search(std::uint32_t address, unsigned n) {
    for (const auto &each : regions_) {
        if (each->holds(address, n)) {
            last_ = each.get();
            return last_;
        }
    }
    return nullptr;
}

}  // namespace corvale::sim
