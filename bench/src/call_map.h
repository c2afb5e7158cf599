// Which functions the readout loop calls, sorted into the parts of a pass the bench reports. Found
// by disassembling main (and any helper of its own it calls) for direct calls, so the profile
// needs no knowledge of how the loop is compiled.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "elf_facts.h"

namespace corvale::bench {

enum class Part : unsigned { SensorRead, Conversion, Formatting, TextDrawing, Upload, Wait };
inline constexpr std::size_t kPartCount = 6;
const char *part_key(Part part);    // "sensor_read", ...
const char *part_label(Part part);  // "sensor read (MPU9250_accelUpdate)", ...

class CallMap {
  public:
    using ReadBytes = std::function<std::vector<std::uint8_t>(std::uint32_t, std::size_t)>;

    // Throws std::runtime_error when the root is missing or calls none of the measured parts.
    static CallMap build(const ElfFacts &elf, const ReadBytes &read, const std::string &root);

    // The part whose function starts at `entry`, if any.
    std::optional<Part> part_at(std::uint32_t entry) const;
    // Whether `address` lies in main or in a helper of its own that the map looked through.
    bool in_caller(std::uint32_t address) const;
    const std::map<std::uint32_t, std::string> &measured() const { return names_; }

  private:
    std::map<std::uint32_t, Part> parts_;
    std::map<std::uint32_t, std::string> names_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> callers_;  // [begin, end)
};

}  // namespace corvale::bench
