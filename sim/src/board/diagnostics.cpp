/*
 * Files each reported finding under an entry found through a hash of its kind, address and
 * message. The sequence number kept for a NotModelled one lets an access learn whether it caused
 * any.
 */
#include "board/diagnostics.h"

#include <fmt/format.h>

#include <functional>
#include <string>

namespace corvale::sim {

void Diagnostics::record(const Diagnostic &d) {
    ++reports_;
    const std::size_t hash = std::hash<std::string>{}(d.message) ^
                             (std::size_t{d.address} * 0x9E37'79B9u) ^
                             static_cast<std::size_t>(d.kind);
    std::size_t entry = entries_.size();
    for (auto [it, end] = index_.equal_range(hash); it != end; ++it) {
        const Diagnostic &e = entries_[it->second];
        // Different findings can share a hash, so a full comparison decides.
        if (e.kind == d.kind && e.address == d.address && e.message == d.message) {
            entry = it->second;
            break;
        }
    }
    if (entry == entries_.size() && entries_.size() == kMax) {
        entry = kMax - 1;  // the entry that counts the rest
    } else if (entry == entries_.size()) {
        entries_.push_back(d);
        // Starts from zero because the shared increment below counts this first report.
        entries_.back().count = 0;
        if (entries_.size() == kMax) {
            // The 1024th distinct finding is replaced by this summary, which stays out of index_,
            // so no lookup lands on it.
            entries_.back() = Diagnostic{
                Diagnostic::Kind::Info,
                d.pc,
                0,
                d.cycle,
                fmt::format("more than {} distinct diagnostics: the rest are counted here",
                            kMax - 1),
                0};
        } else {
            index_.emplace(hash, entry);
        }
    }
    ++entries_[entry].count;
    if (d.kind == Diagnostic::Kind::NotModelled) {
        last_not_modelled_seq_ = reports_;
        last_not_modelled_ = entry;
    }
}

void Diagnostics::clear() {
    entries_.clear();
    index_.clear();
    // With the sequence at zero, not_modelled_since returns null before using the stale entry
    // index.
    reports_ = last_not_modelled_seq_ = 0;
}

}  // namespace corvale::sim
