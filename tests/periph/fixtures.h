// Small stand-ins for what the board gives a model: clocks, a slave on the SPI bus, a sink for
// diagnostics and serial bytes, and the access context of an instruction at a chosen cycle.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "corvale/sim/model.h"

namespace corvale::sim::test {

inline AccessContext at(Cycle cycle) {
    return AccessContext{0x0800'0100, cycle};
}

struct FakeClocks : ClockTree {
    std::uint64_t hclk = 16'000'000;
    unsigned apb1 = 1, apb2 = 1;
    std::uint64_t hclk_hz() const override { return hclk; }
    unsigned apb1_divider() const override { return apb1; }
    unsigned apb2_divider() const override { return apb2; }
    bool clock_enabled(std::uint32_t, unsigned) const override { return true; }
};

// Answers each frame with the next scripted value (0xA0, 0xA1, ... when the script runs out)
// and records what the master sent.
struct ScriptedPeer : SpiPeer {
    struct Frame {
        std::uint16_t mosi;
        SpiFrameFormat format;
        Cycle start, end;
    };
    std::deque<std::uint16_t> replies;
    std::vector<Frame> frames;
    std::uint16_t exchange(std::uint16_t mosi, const SpiFrameFormat &format, Cycle start,
                           Cycle end) override {
        frames.push_back({mosi, format, start, end});
        if (replies.empty()) return static_cast<std::uint16_t>(0xA0 + frames.size() - 1);
        const std::uint16_t r = replies.front();
        replies.pop_front();
        return r;
    }
};

struct DiagnosticLog {
    std::vector<Diagnostic> entries;
    DiagnosticSink sink() {
        return [this](const Diagnostic &d) { entries.push_back(d); };
    }
    std::size_t count(Diagnostic::Kind kind) const {
        return static_cast<std::size_t>(std::count_if(
            entries.begin(), entries.end(), [&](const Diagnostic &d) { return d.kind == kind; }));
    }
    bool any(Diagnostic::Kind kind, const std::string &words) const {
        return std::any_of(entries.begin(), entries.end(), [&](const Diagnostic &d) {
            return d.kind == kind && d.message.find(words) != std::string::npos;
        });
    }
    void clear() { entries.clear(); }
};

}  // namespace corvale::sim::test
