// The flash bytes programmed since the run loop last dropped the code decoded and translated
// from them (board/flash_stores.cpp): one range of offsets into flash, grown by each change.
#pragma once

#include <algorithm>
#include <cstdint>

namespace corvale::sim {

class StaleCode {
  public:
    void changed(std::uint32_t offset, std::uint32_t size) {
        lo_ = std::min(lo_, offset);
        hi_ = std::max(hi_, offset + size);
    }
    bool any() const { return lo_ < hi_; }
    std::uint32_t lo() const { return lo_; }  // [lo, hi), while any()
    std::uint32_t hi() const { return hi_; }
    void clear() {
        lo_ = 0xFFFF'FFFF;
        hi_ = 0;
    }

  private:
    std::uint32_t lo_ = 0xFFFF'FFFF, hi_ = 0;
};

}  // namespace corvale::sim
