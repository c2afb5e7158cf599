// The state of the board's path to its registers: the regions mapped, the one-entry cache of
// the last region an access found, and the log of the accesses made. The board's dispatch
// (board/bus.cpp) and the engines reach it only through this interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "board/access_log.h"
#include "board/region_map.h"

namespace corvale::sim {

class AccessPath {
  public:
    Region &add(std::unique_ptr<Region> region) { return regions_.add(std::move(region)); }
    // The region that holds the access, nullptr if none: the last one found first.
    const Region *region_at(std::uint32_t address, unsigned size) {
        const Region *r = last_region_;
        if (r && r->holds(address, size)) return r;
        return region_search(address, size);
    }
    // The same, past the cache (which it leaves as it is).
    const Region *search(std::uint32_t address, unsigned size) const {
        return regions_.search(address, size);
    }
    const std::vector<std::unique_ptr<Region>> &regions() const { return regions_.all(); }
    void mark_timed_extra(const Peripheral &model) { regions_.mark_timed_extra(model); }
    void forget_gate_reports() { regions_.forget_gate_reports(); }

    void record(const Access &access) { log_.add(access); }
    void record_reads(const Access &first, std::uint64_t times, Cycle period) {
        log_.add_reads(first, times, period);
    }
    const std::vector<Access> &log() const { return log_.entries(); }
    void clear_log() { log_.clear(); }
    void set_log_capacity(std::size_t capacity) { log_.set_capacity(capacity); }

  private:
    const Region *region_search(std::uint32_t address, unsigned size) {
        const Region *r = regions_.search(address, size);
        if (r) last_region_ = r;
        return r;
    }

    // region_at's last answer. First: with the map first instead, the map's address (what a
    // search is given) is the object's own, and GCC keeps it in a register of its own
    // through the board's interpreter, whose block loop then spills the board's pointer
    // (+0.8% host instructions per virtual second).
    const Region *last_region_ = nullptr;
    RegionMap regions_;
    AccessLog log_;
};

}  // namespace corvale::sim
