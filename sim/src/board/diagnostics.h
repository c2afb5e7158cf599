// The board's findings (not modelled, guest errors, infos), each distinct one with its count: a
// repeat (same kind, address and message) only counts, so the list stays small whatever the
// firmware does; past kMax distinct ones, the rest count in one last entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "corvale/sim/model.h"

namespace corvale::sim {

class Diagnostics {
  public:
    static constexpr std::size_t kMax = 1024;

    void record(const Diagnostic &d);
    void clear();

    const std::vector<Diagnostic> &entries() const { return entries_; }
    // Every report, repeats included: an access compares it before and after to see whether
    // it reported anything.
    std::uint64_t reports() const { return reports_; }
    // The latest "not modelled" finding, if one came after `reports_before`.
    const Diagnostic *not_modelled_since(std::uint64_t reports_before) const {
        return last_not_modelled_seq_ > reports_before ? &entries_[last_not_modelled_] : nullptr;
    }

  private:
    std::vector<Diagnostic> entries_;
    std::unordered_multimap<std::size_t, std::size_t> index_;  // hash -> entry
    std::uint64_t reports_ = 0;
    std::uint64_t last_not_modelled_seq_ = 0;  // reports_ at the last NotModelled one
    std::size_t last_not_modelled_ = 0;        // and its entry
};

}  // namespace corvale::sim
