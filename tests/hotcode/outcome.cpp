/*
 * Boots the board that hot code tests start from, takes a snapshot of what a run left on it, and
 * puts into words how two snapshots differ. A test runs the same program on two boards, one with
 * hot code and one without, passes each board with its StopReason to outcome_of(), and expects
 * differences() to return an empty string. The snapshot is a copy, so the comparison no longer
 * needs the boards. hot_blocks is captured for the tests to check but is left out of the
 * comparison, because it is meant to differ.
 */
#include "outcome.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unicorn/unicorn.h>

#include "devices/ssd1306.h"
#include "paths.h"

namespace corvale::sim::test {
namespace {

constexpr std::uint32_t kRamBase = 0x2000'0000, kRamSize = 128 * 1024;

// The order is shared with kRegNames and Outcome::regs: index i means the same register in all
// three. Tests index regs by number too (regs[6] is r6), so a new register belongs at the end of
// each.
constexpr std::array<int, 17> kRegs = {
    UC_ARM_REG_R0,  UC_ARM_REG_R1, UC_ARM_REG_R2, UC_ARM_REG_R3, UC_ARM_REG_R4,  UC_ARM_REG_R5,
    UC_ARM_REG_R6,  UC_ARM_REG_R7, UC_ARM_REG_R8, UC_ARM_REG_R9, UC_ARM_REG_R10, UC_ARM_REG_R11,
    UC_ARM_REG_R12, UC_ARM_REG_SP, UC_ARM_REG_LR, UC_ARM_REG_PC, UC_ARM_REG_XPSR};
constexpr std::array<const char *, 17> kRegNames = {"r0",  "r1", "r2", "r3", "r4",  "r5",
                                                    "r6",  "r7", "r8", "r9", "r10", "r11",
                                                    "r12", "sp", "lr", "pc", "xpsr"};

// Prints each field that same() compares, so two accesses that differ never read alike in a
// failure message. A field added to one belongs in the other.
std::string access_text(const Access &a) {
    return fmt::format("{} {}-byte 0x{:08x} = 0x{:x} at pc 0x{:08x} cycle {} (x{} every {})",
                       a.write ? "write" : "read", a.size, a.address, a.value, a.pc, a.cycle,
                       a.repeat, a.period);
}

bool same(const Access &x, const Access &y) {
    return x.cycle == y.cycle && x.pc == y.pc && x.address == y.address && x.size == y.size &&
           x.write == y.write && x.value == y.value && x.repeat == y.repeat && x.period == y.period;
}

}  // namespace

// A failed boot is recorded as a test failure, but the board is still returned, so callers never
// get a null pointer.
std::unique_ptr<Board> idle_core_board(bool hot_code) {
    BoardOptions options;
    options.run_hot_code = hot_code;
    auto board = std::make_unique<Board>(options);
    board->load_elf(corvale::test::test_image("board_core"));
    const StopReason boot = board->run_until_symbol("idle", 10'000);
    EXPECT_EQ(boot.kind, StopReason::Kind::Reached) << boot.message;
    return board;
}

// Must be called before anything else runs on the board, as registers, RAM and counters are read
// as they stand now, while `stop` was taken when the run ended.
Outcome outcome_of(Board &board, const StopReason &stop) {
    Outcome o;
    o.stop = stop;
    for (std::size_t i = 0; i < kRegs.size(); ++i) o.regs[i] = board.reg(kRegs[i]);
    // Relies on Unicorn numbering S0 to S31 consecutively, so S0 + 5 is S5.
    for (std::size_t i = 0; i < o.fp.size(); ++i)
        o.fp[i] = board.reg(UC_ARM_REG_S0 + static_cast<int>(i));
    o.control = board.reg(UC_ARM_REG_CONTROL);
    o.ram = board.read_memory(kRamBase, kRamSize);
    o.cycles = board.cycles();
    o.instructions = board.instructions();
    o.log = board.access_log();
    o.diagnostics = board.diagnostics();
    o.console = board.console();
    const auto &panel = board.panel().ram();
    o.panel.assign(panel.begin(), panel.end());
    o.panel_uploads = board.panel_uploads();
    o.hot_blocks = board.hot_blocks();
    return o;
}

std::string differences(const Outcome &off, const Outcome &on) {
    std::vector<std::string> found;
    const StopReason &a = off.stop, &b = on.stop;
    // The message alone is not enough: two stops can read the same and still differ in kind, pc,
    // exception or function.
    if (a.kind != b.kind || a.pc != b.pc || a.exception != b.exception ||
        a.function != b.function || a.message != b.message)
        found.push_back(fmt::format("stop: \"{}\" (pc 0x{:08x}) vs \"{}\" (pc 0x{:08x})", a.message,
                                    a.pc, b.message, b.pc));
    for (std::size_t i = 0; i < off.regs.size(); ++i)
        if (off.regs[i] != on.regs[i])
            found.push_back(
                fmt::format("{}: 0x{:08x} vs 0x{:08x}", kRegNames[i], off.regs[i], on.regs[i]));
    for (std::size_t i = 0; i < off.fp.size(); ++i)
        if (off.fp[i] != on.fp[i])
            found.push_back(fmt::format("s{}: 0x{:08x} vs 0x{:08x}", i, off.fp[i], on.fp[i]));
    if (off.control != on.control)
        found.push_back(fmt::format("control: 0x{:x} vs 0x{:x}", off.control, on.control));
    if (off.cycles != on.cycles)
        found.push_back(fmt::format("cycles: {} vs {}", off.cycles, on.cycles));
    if (off.instructions != on.instructions)
        found.push_back(fmt::format("instructions: {} vs {}", off.instructions, on.instructions));
    // Only the first differing byte is reported, since one wrong store tends to spread and could
    // fill the message with thousands of entries.
    for (std::size_t i = 0; i < off.ram.size() && i < on.ram.size(); ++i)
        if (off.ram[i] != on.ram[i]) {
            found.push_back(fmt::format("RAM byte 0x{:08x}: 0x{:02x} vs 0x{:02x}", kRamBase + i,
                                        off.ram[i], on.ram[i]));
            break;
        }
    // Walks the part both logs have. After the first mismatch later entries are often just
    // shifted, so the search ends there.
    for (std::size_t i = 0; i < off.log.size() && i < on.log.size(); ++i)
        if (!same(off.log[i], on.log[i])) {
            found.push_back(fmt::format("access {}: {} vs {}", i, access_text(off.log[i]),
                                        access_text(on.log[i])));
            break;
        }
    // Catches a log that is a prefix of the other: with 5 and 7 entries whose first 5 match, the
    // loop above finds nothing.
    if (off.log.size() != on.log.size())
        found.push_back(fmt::format("access log: {} vs {} entries", off.log.size(), on.log.size()));
    for (std::size_t i = 0; i < off.diagnostics.size() && i < on.diagnostics.size(); ++i)
        if (off.diagnostics[i].message != on.diagnostics[i].message ||
            off.diagnostics[i].cycle != on.diagnostics[i].cycle ||
            off.diagnostics[i].count != on.diagnostics[i].count) {
            found.push_back(fmt::format("diagnostic {}: \"{}\" x{} vs \"{}\" x{}", i,
                                        off.diagnostics[i].message, off.diagnostics[i].count,
                                        on.diagnostics[i].message, on.diagnostics[i].count));
            break;
        }
    if (off.diagnostics.size() != on.diagnostics.size())
        found.push_back(
            fmt::format("diagnostics: {} vs {}", off.diagnostics.size(), on.diagnostics.size()));
    if (off.console != on.console)
        found.push_back(fmt::format("console: \"{}\" vs \"{}\"", off.console, on.console));
    // The upload counts are compared as well as the pixels, because a repeated upload of the same
    // picture leaves the display RAM equal.
    if (off.panel != on.panel || off.panel_uploads != on.panel_uploads)
        found.push_back(fmt::format("panel: {} vs {} uploads, display RAM {}", off.panel_uploads,
                                    on.panel_uploads, off.panel == on.panel ? "equal" : "differs"));
    // With no findings the loop adds nothing and the result is "", which is what tests compare
    // against.
    std::string out;
    for (const std::string &line : found) out += (out.empty() ? "" : "; ") + line;
    return out;
}

}  // namespace corvale::sim::test
