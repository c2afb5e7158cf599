// A board with a run-time test image loaded and run to a point, plus the
// helpers these tests share: reading the image's probe globals and calling its
// functions.
#pragma once

#include <gtest/gtest.h>
#include <unicorn/unicorn.h>

#include <memory>
#include <string>
#include <vector>

#include "corvale/sim/board.h"
#include "elf_file.h"
#include "paths.h"

namespace corvale::test {

constexpr sim::Cycle kBootBudget = 2'000'000;  // the reset sequence takes a few thousand cycles
constexpr std::uint32_t kRamStart = 0x20000000;
constexpr std::uint32_t kRamSize = 128 * 1024;
constexpr std::uint8_t kGarbage = 0xA5;  // what RAM holds before reset, so a missed clear shows

// Loads an image, fills all RAM with garbage and leaves the board at the reset
// vector.
inline std::unique_ptr<sim::Board> boot_with_garbage(const std::string &elf) {
    auto board = std::make_unique<sim::Board>();
    board->load_elf(elf);
    board->write_memory(kRamStart, std::vector<std::uint8_t>(kRamSize, kGarbage));
    return board;
}

inline std::string describe(const sim::StopReason &stop) {
    return stop.message;
}

// The probe image at the entry of main.
class ProbeAtMain : public testing::Test {
  protected:
    void SetUp() override {
        board_ = boot_with_garbage(test_image("runtime_probe"));
        const auto stop = board_->run_until_symbol("main", kBootBudget);
        ASSERT_EQ(stop.kind, sim::StopReason::Kind::Reached) << describe(stop);
    }

    sim::Board &board() { return *board_; }
    std::uint32_t sym(const std::string &name) { return board_->symbol(name); }
    std::uint32_t word(const std::string &name) { return board_->read_u32(sym(name)); }

    // Calls a function and insists it returned normally; gives r0.
    std::uint32_t call(const std::string &function,
                       std::initializer_list<std::uint32_t> args = {}) {
        const auto result = board_->call(function, args);
        EXPECT_EQ(result.stop.kind, sim::StopReason::Kind::Reached)
            << function << ": " << describe(result.stop);
        return result.r0;
    }
    int errno_now() { return static_cast<int>(call("probe_errno")); }

  private:
    std::unique_ptr<sim::Board> board_;
};

}  // namespace corvale::test
