// The log of peripheral register accesses. Identical consecutive reads (same PC, address, size
// and value, evenly spaced) fold into one entry with a repeat count and period, whether they
// were stepped one by one or skipped over by fast-forward, so both give the same log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "corvale/sim/board.h"

namespace corvale::sim {

class AccessLog {
  public:
    // Keeps at most `capacity` entries (the oldest are dropped); 0 keeps nothing.
    explicit AccessLog(std::size_t capacity = kUnbounded) : capacity_(capacity) {}
    static constexpr std::size_t kUnbounded = static_cast<std::size_t>(-1);

    void add(const Access &access) {
        if (capacity_ != 0) append(access);  // long runs keep no log: that costs one compare
    }
    // `times` more reads identical to `first`, the first at first.cycle, `period` apart.
    void add_reads(const Access &first, std::uint64_t times, Cycle period);

    const std::vector<Access> &entries() const { return entries_; }
    void clear() { entries_.clear(); }
    void set_capacity(std::size_t capacity);

  private:
    void append(const Access &a);
    bool extends(const Access &a) const;
    void push(const Access &a);

    std::size_t capacity_;
    std::vector<Access> entries_;
};

}  // namespace corvale::sim
