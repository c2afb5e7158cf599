// What the access path watches to see a poll loop (bus.cpp): the last register access, whether a
// store, FP or system instruction ran since, the core registers at the previous visit of a
// repeated read (the loop is a fixed point when they are the same), the start of the current
// run of identical reads (which the board calls stuck when it lasts) and how many reads
// fast-forward skipped.
#pragma once

#include <array>
#include <cstdint>

#include "corvale/sim/board.h"

namespace corvale::sim {

class PollWatch {
  public:
    using Registers = std::array<std::uint32_t, 16>;  // r0-r12, SP, LR and xPSR

    // `seconds_x1000`: how long a streak of identical reads may last before it is stuck.
    explicit PollWatch(std::uint64_t seconds_x1000) : stuck_seconds_x1000_(seconds_x1000) {}
    // The processor's reset at `now`: nothing seen yet.
    void reset(Cycle now) {
        *this = PollWatch{stuck_seconds_x1000_};
        streak_start_ = now;
    }
    // A store, FP or system instruction ran: the next repeated read is no fixed point.
    void side_effect() { side_effects_ = true; }
    bool side_effects() const { return side_effects_; }
    // The core left the loop it ran (an exception, a hint, a debugger's call): the next read
    // starts afresh.
    void forget() {
        valid_ = false;
        snapshot_valid_ = false;
    }
    // A console byte or a panel frame at `at`: the firmware is not stuck.
    void activity(Cycle at) {
        streak_start_ = at;
        forget();
    }

    // The last access was a read by the instruction at `pc` of `address`.
    bool read_again(std::uint32_t pc, std::uint32_t address) const {
        return valid_ && !last_.write && last_.pc == pc && last_.address == address;
    }
    // ... of the same size, and it read the same value.
    bool same_read(const Access &a) const {
        return read_again(a.pc, a.address) && last_.size == a.size && last_.value == a.value;
    }
    // A read unlike the last access: a streak of identical reads starts with it.
    void read_anew(const Access &a, std::uint64_t instructions_at) {
        streak_start_ = a.cycle;
        note(a, instructions_at);
        snapshot_valid_ = false;
    }
    // A register write: no read repeats across it.
    void wrote(const Access &a, std::uint64_t instructions_at) {
        note(a, instructions_at);
        snapshot_valid_ = false;
        streak_start_ = a.cycle;
    }
    // A read that repeats the last one: the cycles and instructions since, and it becomes the
    // last one.
    struct Gap {
        Cycle period;
        std::uint64_t steps;
    };
    Gap repeated(const Access &a, std::uint64_t instructions_at) {
        const Gap gap{a.cycle - last_.cycle, instructions_at - instructions_};
        note(a, instructions_at);
        return gap;
    }
    // The repeated read just noted cannot be a fixed point.
    void no_fixed_point() { snapshot_valid_ = false; }
    // Whether the registers at this visit of the repeated read are those of the previous one.
    bool fixed_point(const Registers &regs) {
        const bool same = snapshot_valid_ && regs == snapshot_;
        snapshot_valid_ = true;
        snapshot_ = regs;
        return same;
    }
    // Fast-forward moved the clock over `n` more identical reads, `gap` apart.
    void skip(std::uint64_t n, const Gap &gap) {
        last_.cycle += n * gap.period;
        instructions_ += n * gap.steps;
        skipped_reads_ += n;
    }
    std::uint64_t skipped_reads() const { return skipped_reads_; }

    // The streak of identical reads has lasted too long by `now`, on the clock at `hz`.
    bool stuck(Cycle now, std::uint64_t hz) const {
        return valid_ && !last_.write && now - streak_start_ > stuck_cycles(hz);
    }
    Cycle streak_start() const { return streak_start_; }
    // A wait the board does not call stuck (for input from outside): it starts again at `at`.
    void restart_streak(Cycle at) { streak_start_ = at; }
    std::uint32_t last_address() const { return last_.address; }

    // How long a streak may last, in cycles of the clock at `hz`; worked out again only when
    // `hz` changes.
    Cycle stuck_cycles(std::uint64_t hz) const {
        if (hz != stuck_hz_) [[unlikely]] {
            stuck_hz_ = hz;
            stuck_after_ = static_cast<Cycle>(stuck_seconds_x1000_) * hz / 1000;
        }
        return stuck_after_;
    }

  private:
    void note(const Access &a, std::uint64_t instructions_at) {
        valid_ = true;
        last_ = {a.cycle, a.pc, a.address, a.value, a.size, a.write};
        instructions_ = instructions_at;
        side_effects_ = false;
    }

    struct Seen {
        Cycle cycle;
        std::uint32_t pc, address, value;
        std::uint8_t size;
        bool write;
    };
    std::uint64_t stuck_seconds_x1000_;
    bool valid_ = false, side_effects_ = true, snapshot_valid_ = false;
    Seen last_{};
    std::uint64_t instructions_ = 0;  // the instruction count at the last access
    Registers snapshot_{};
    Cycle streak_start_ = 0;
    std::uint64_t skipped_reads_ = 0;
    mutable std::uint64_t stuck_hz_ = 0;
    mutable Cycle stuck_after_ = 0;
};

}  // namespace corvale::sim
