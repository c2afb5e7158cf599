// The product image running from reset on the virtual board, watched frame by frame as a person
// watches the panel: after every full-screen upload the panel's text lines and picture are kept.
// The sensor model answers with raw bytes chosen per pass.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "corvale/sim/board.h"
#include "devices/mpu9250.h"
#include "devices/ssd1306.h"
#include "firmware_run.h"
#include "paths.h"
#include "screen_reader.h"

namespace corvale::test {

// Raw sample with the same 16-bit count on X, Y and Z, high byte first.
inline sim::Mpu9250::RawSample all_axes(std::uint16_t count) {
    const auto hi = static_cast<std::uint8_t>(count >> 8), lo = static_cast<std::uint8_t>(count);
    return {hi, lo, hi, lo, hi, lo};
}
inline sim::Mpu9250::RawSample axes(std::uint16_t x, std::uint16_t y, std::uint16_t z) {
    return {static_cast<std::uint8_t>(x >> 8), static_cast<std::uint8_t>(x),
            static_cast<std::uint8_t>(y >> 8), static_cast<std::uint8_t>(y),
            static_cast<std::uint8_t>(z >> 8), static_cast<std::uint8_t>(z)};
}

class ReadoutTest : public testing::Test {
  protected:
    struct Frame {
        std::vector<std::string> lines;
        sim::PanelImage image;
        std::uint32_t heap_break;
    };

    void SetUp() override {
        board_ = std::make_unique<sim::Board>();
        board_->load_elf(firmware_elf());
        board_->on_frame([this] {
            frames_.push_back(
                {read_lines(*board_), board_->panel().panel_image(), board_->heap_break()});
            // The pass that follows this upload reads its sample after the 30 ms pause.
            const std::size_t next_pass = frames_.size() - 1;
            if (next_pass < samples_.size()) board_->sensor().set_raw_sample(samples_[next_pass]);
            if (on_upload_) on_upload_(frames_.size());
        });
    }

    // Pass k (0 = the first pass of the loop) reads samples[k]; later passes keep the last one.
    void feed(std::vector<sim::Mpu9250::RawSample> samples) {
        samples_ = std::move(samples);
        if (!samples_.empty()) board_->sensor().set_raw_sample(samples_[0]);
    }

    // Runs until the panel has had `uploads` uploads: the start-up's blank one, then one per pass.
    void run_to_upload(std::size_t uploads) {
        const sim::StopReason stop = board_->run_until(
            [&] { return board_->panel_uploads() >= uploads; }, uploads * 2'000'000);
        ASSERT_EQ(stop.kind, sim::StopReason::Kind::Reached) << stop.message;
        ASSERT_EQ(frames_.size(), uploads);
    }

    // The frame of pass k (frames_[0] is the start-up's).
    const Frame &pass(std::size_t k) const { return frames_.at(k + 1); }

    std::unique_ptr<sim::Board> board_;
    std::vector<Frame> frames_;
    std::vector<sim::Mpu9250::RawSample> samples_;
    std::function<void(std::size_t uploads)> on_upload_;
};

}  // namespace corvale::test
