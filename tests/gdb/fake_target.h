// A debug target without a processor: registers and a little RAM in arrays, a record of every
// break- and watchpoint call, and a script of the stops successive resumes report. With the
// script empty a continue runs until request_halt(), as a real target would.
#pragma once

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "gdb/target.h"

namespace corvale::test {

class FakeTarget : public sim::gdb::DebugTarget {
  public:
    static constexpr std::uint32_t kRamBase = 0x2000'0000, kRamSize = 256;

    struct PointCall {
        bool insert;
        bool watch;
        int kind;  // BreakKind or WatchKind
        std::uint32_t address;
        std::uint32_t length;
        bool operator==(const PointCall &) const = default;
    };

    std::array<std::uint32_t, 24> core{};
    std::array<std::uint32_t, 32> fp{};
    std::array<std::uint8_t, kRamSize> ram{};
    std::vector<PointCall> point_calls;
    bool refuse_points = false;
    std::deque<sim::gdb::StopEvent> script;
    std::vector<bool> resumes;   // the step flag of each resume
    std::string output;          // handed out by the next take_output()
    std::string running_output;  // a run until halted prints this, between its slices
    unsigned halts_taken = 0;    // runs that a halt request ended
    unsigned resets = 0;

    std::uint32_t read_register(sim::gdb::CoreRegister r) override { return core[index(r)]; }
    void write_register(sim::gdb::CoreRegister r, std::uint32_t v) override { core[index(r)] = v; }
    std::uint32_t read_fp(unsigned i) override { return fp.at(i); }
    void write_fp(unsigned i, std::uint32_t bits) override { fp.at(i) = bits; }

    std::size_t read_memory(std::uint32_t address, std::size_t size, std::uint8_t *out) override {
        if (!inside(address, 1)) return 0;
        const std::size_t n = std::min<std::size_t>(size, kRamBase + kRamSize - address);
        std::memcpy(out, ram.data() + (address - kRamBase), n);
        return n;
    }
    bool write_memory(std::uint32_t address, const std::uint8_t *data, std::size_t size) override {
        if (!inside(address, size)) return false;
        std::memcpy(ram.data() + (address - kRamBase), data, size);
        return true;
    }

    bool insert_breakpoint(sim::gdb::BreakKind k, std::uint32_t a) override {
        return point({true, false, static_cast<int>(k), a, 0});
    }
    bool remove_breakpoint(sim::gdb::BreakKind k, std::uint32_t a) override {
        return point({false, false, static_cast<int>(k), a, 0});
    }
    bool insert_watchpoint(sim::gdb::WatchKind k, std::uint32_t a, std::uint32_t n) override {
        return point({true, true, static_cast<int>(k), a, n});
    }
    bool remove_watchpoint(sim::gdb::WatchKind k, std::uint32_t a, std::uint32_t n) override {
        return point({false, true, static_cast<int>(k), a, n});
    }

    sim::gdb::StopEvent resume(bool step) override;
    void request_halt() override;
    void cancel_halt() override;
    std::string take_output() override { return std::exchange(output, {}); }
    void while_running(std::function<void()> tick) override { tick_ = std::move(tick); }
    bool reset() override {
        ++resets;
        return true;
    }

  private:
    static unsigned index(sim::gdb::CoreRegister r) { return static_cast<unsigned>(r); }
    static bool inside(std::uint32_t address, std::size_t size) {
        return address >= kRamBase && size <= kRamSize && address - kRamBase <= kRamSize - size;
    }
    bool point(const PointCall &call) {
        point_calls.push_back(call);
        return !refuse_points;
    }

    std::function<void()> tick_;
    std::mutex mutex_;
    std::condition_variable halted_;
    bool halt_ = false;
};

}  // namespace corvale::test
