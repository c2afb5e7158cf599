// The cycles and instructions the core has run: committed up to the start of the block running
// now, whose own cost and count are committed when it ends or is cut; and how many blocks the
// board's own engine ran. The counters sit in pairs, cycle then instruction count, so that a
// block's start and its commit each move both in one step.
#pragma once

#include <cstdint>

#include "corvale/sim/model.h"

namespace corvale::sim {

class BlockTally {
  public:
    Cycle cycles() const { return cycles_; }  // committed
    std::uint64_t instructions() const { return instructions_; }
    Cycle block_cycle() const { return block_cycle_; }  // at the running block's start
    std::uint64_t block_instructions() const { return block_instructions_; }

    void start_block() {
        block_cycle_ = cycles_;
        block_instructions_ = instructions_;
    }
    // The running block's first `count` instructions ran, in `cost` cycles.
    void commit(Cycle cost, std::uint64_t count) {
        cycles_ = block_cycle_ + cost;
        instructions_ = block_instructions_ + count;
    }
    // One instruction the board performs itself, between blocks.
    void run_one(Cycle cost) {
        cycles_ += cost;
        instructions_ += 1;
    }
    // `passes` of a loop of `count` instructions and `cost` cycles a pass, skipped; the next
    // block starts after them.
    void run_passes(Cycle passes, Cycle cost, std::uint64_t count) {
        cycles_ += passes * cost;
        instructions_ += passes * count;
        start_block();
    }
    void spend(Cycle cost) { cycles_ += cost; }  // cycles without an instruction (entry, refill)
    void advance_to(Cycle at) { cycles_ = at; }  // asleep until `at`
    // A fast-forward skipped `cost` cycles and `count` instructions of the running block: its
    // start moves on.
    void skip(Cycle cost, std::uint64_t count) {
        block_cycle_ += cost;
        block_instructions_ += count;
    }
    // The running block waits `cost` cycles before it goes on (lazy FP stacking).
    void delay_block(Cycle cost) {
        cycles_ += cost;
        block_cycle_ += cost;
    }

    void count_interpreted() { ++interpreted_; }
    std::uint64_t interpreted_blocks() const { return interpreted_; }

    void reset() { *this = BlockTally{}; }

  private:
    Cycle cycles_ = 0;
    std::uint64_t instructions_ = 0;
    Cycle block_cycle_ = 0;
    std::uint64_t block_instructions_ = 0;
    std::uint64_t interpreted_ = 0;
};

}  // namespace corvale::sim
