// What the QEMU harness prints (tests/images/qemu_harness.S), read back: one record per program,
// each line "name=value name=value ...", and the first place two records differ, in words.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvale::sim::test {

inline constexpr const char *kBatchStart = "batch start\n";
inline constexpr const char *kBatchDone = "batch done\n";

struct ProgramRecord {
    std::uint32_t seed = 0;
    std::vector<std::string> lines;  // after the seed line
};

struct BatchRecord {
    bool started = false, done = false;
    std::vector<ProgramRecord> programs;
};

BatchRecord read_batch(const std::string &serial);

// "" when equal; else each field whose value differs ("s27 4611a2b4 vs 4611a2b3"), or, when the
// records hold different fields (one program faulted, say), the first line of each that differs.
std::string record_differences(const ProgramRecord &a, const ProgramRecord &b);

}  // namespace corvale::sim::test
