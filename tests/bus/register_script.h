// Set-up routines as scripts of single-register operations, checked against the board's access
// log: each "set" or "clear" must appear as a read of the register followed by a write of the
// value read with those bits changed, each "assign" as one write, in the script's order.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fmt/format.h>
#include <map>
#include <string>
#include <vector>

#include "corvale/sim/board.h"
#include "board/register_names.h"

namespace corvale::test {

struct Step {
    enum class Op { Set, Clear, Assign };
    std::uint32_t address;
    Op op;
    std::uint32_t bits;
};
using Script = std::vector<Step>;

inline Step set(std::uint32_t address, std::uint32_t bits) {
    return {address, Step::Op::Set, bits};
}
inline Step clear(std::uint32_t address, std::uint32_t bits) {
    return {address, Step::Op::Clear, bits};
}
inline Step assign(std::uint32_t address, std::uint32_t value) {
    return {address, Step::Op::Assign, value};
}

// The register contents a script works on; reads must show them and writes update them.
using Registers = std::map<std::uint32_t, std::uint32_t>;

inline void apply(const Script &script, Registers &regs) {
    for (const Step &s : script) {
        std::uint32_t &r = regs[s.address];
        r = s.op == Step::Op::Set ? r | s.bits : s.op == Step::Op::Clear ? r & ~s.bits : s.bits;
    }
}

// Success when `log` is exactly the accesses `script` makes starting from `regs`, which it then
// leaves as the script does.
inline testing::AssertionResult follows(const std::vector<sim::Access> &log, const Script &script,
                                        Registers &regs) {
    struct Expected {
        bool write;
        std::uint32_t address, value;
    };
    std::vector<Expected> expected;
    for (const Step &s : script) {
        std::uint32_t &r = regs[s.address];
        if (s.op != Step::Op::Assign) expected.push_back({false, s.address, r});
        apply({s}, regs);
        expected.push_back({true, s.address, r});
    }
    auto describe = [](bool write, std::uint32_t address, std::uint32_t value) {
        return fmt::format("{} {} 0x{:08X}", write ? "write" : "read ",
                           sim::describe_address(address), value);
    };
    const std::size_t n = std::max(expected.size(), log.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (i >= log.size()) {
            return testing::AssertionFailure()
                   << "access #" << i << " missing: expected "
                   << describe(expected[i].write, expected[i].address, expected[i].value);
        }
        const sim::Access &a = log[i];
        if (i >= expected.size()) {
            return testing::AssertionFailure()
                   << "access #" << i << " unexpected: " << describe(a.write, a.address, a.value);
        }
        const Expected &e = expected[i];
        if (a.write != e.write || a.address != e.address || a.value != e.value || a.repeat != 1) {
            return testing::AssertionFailure()
                   << "access #" << i << ": " << describe(a.write, a.address, a.value)
                   << (a.repeat != 1 ? fmt::format(" (x{})", a.repeat) : "") << ", expected "
                   << describe(e.write, e.address, e.value);
        }
    }
    return testing::AssertionSuccess();
}

}  // namespace corvale::test
