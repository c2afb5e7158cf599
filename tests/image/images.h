// The linked images every layout check runs on: the product and the run-time test images.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "elf_file.h"
#include "paths.h"

namespace corvale::test {

struct ImageCase {
    std::string label;  // GoogleTest parameter name
    std::string path;
};

inline void PrintTo(const ImageCase &c, std::ostream *os) {
    *os << c.label << " (" << c.path << ")";
}

inline std::vector<ImageCase> linked_images() {
    return {{"Corvale", firmware_elf()},
            {"RuntimeProbe", test_image("runtime_probe")},
            {"RuntimeBare", test_image("runtime_bare")}};
}

inline std::string image_label(const testing::TestParamInfo<ImageCase> &info) {
    return info.param.label;
}

// Memory map of the STM32F411RE.
constexpr std::uint32_t kFlashStart = 0x08000000;
constexpr std::uint32_t kFlashEnd = kFlashStart + 512 * 1024;
constexpr std::uint32_t kRamStart = 0x20000000;
constexpr std::uint32_t kRamEnd = kRamStart + 128 * 1024;

// A function symbol's address without the Thumb bit.
inline std::uint32_t code_address(std::uint32_t value) {
    return value & ~1u;
}

}  // namespace corvale::test
