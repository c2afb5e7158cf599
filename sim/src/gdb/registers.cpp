/*
 * Describes the target's registers to GDB and converts their values between DebugTarget and the
 * hex of register packets. kTable drives all of it: a register's position is its GDB number, and
 * its slot says how wide it is and where its value lives. The XML, the single-register calls and
 * the whole-set calls walk or index that table, and read_slot and write_slot are the points where
 * the target is touched.
 */
#include "gdb/registers.h"

#include <array>
#include <vector>

#include <fmt/format.h>

#include "gdb/packet.h"

namespace corvale::sim::gdb {
namespace {

constexpr const char *kProfile = "org.gnu.gdb.arm.m-profile";
constexpr const char *kSystem = "org.gnu.gdb.arm.m-system";
constexpr const char *kVfp = "org.gnu.gdb.arm.vfp";

constexpr RegisterSlot core(const char *name, CoreRegister reg, const char *type = "uint32",
                            const char *feature = kProfile, const char *group = nullptr) {
    return {name, 32, type, group, feature, false, static_cast<unsigned>(reg)};
}
// `n` is the number of the d register; read_slot and write_slot turn it into a pair of 32-bit
// halves.
constexpr RegisterSlot dreg(const char *name, unsigned n) {
    return {name, 64, "ieee_double", "float", kVfp, true, n};
}

// Order matters twice. Moving an entry renumbers it for GDB and shifts the g and G layout, and the
// slots of one feature must stay together because make_target_xml opens a new element whenever the
// feature changes.
constexpr std::array<RegisterSlot, 40> kTable = {{
    core("r0", CoreRegister::R0),
    core("r1", CoreRegister::R1),
    core("r2", CoreRegister::R2),
    core("r3", CoreRegister::R3),
    core("r4", CoreRegister::R4),
    core("r5", CoreRegister::R5),
    core("r6", CoreRegister::R6),
    core("r7", CoreRegister::R7),
    core("r8", CoreRegister::R8),
    core("r9", CoreRegister::R9),
    core("r10", CoreRegister::R10),
    core("r11", CoreRegister::R11),
    core("r12", CoreRegister::R12),
    core("sp", CoreRegister::Sp, "data_ptr"),
    core("lr", CoreRegister::Lr),
    core("pc", CoreRegister::Pc, "code_ptr"),
    core("xpsr", CoreRegister::Xpsr),
    core("msp", CoreRegister::Msp, "data_ptr", kSystem, "system"),
    core("psp", CoreRegister::Psp, "data_ptr", kSystem, "system"),
    core("primask", CoreRegister::Primask, "uint32", kSystem, "system"),
    core("basepri", CoreRegister::Basepri, "uint32", kSystem, "system"),
    core("faultmask", CoreRegister::Faultmask, "uint32", kSystem, "system"),
    core("control", CoreRegister::Control, "uint32", kSystem, "system"),
    dreg("d0", 0),
    dreg("d1", 1),
    dreg("d2", 2),
    dreg("d3", 3),
    dreg("d4", 4),
    dreg("d5", 5),
    dreg("d6", 6),
    dreg("d7", 7),
    dreg("d8", 8),
    dreg("d9", 9),
    dreg("d10", 10),
    dreg("d11", 11),
    dreg("d12", 12),
    dreg("d13", 13),
    dreg("d14", 14),
    dreg("d15", 15),
    core("fpscr", CoreRegister::Fpscr, "uint32", kVfp, "float"),
}};

std::string make_target_xml() {
    std::string xml =
        "<?xml version=\"1.0\"?>\n"
        "<!DOCTYPE target SYSTEM \"gdb-target.dtd\">\n"
        "<target version=\"1.0\">\n"
        "  <architecture>arm</architecture>\n";
    const char *open = nullptr;
    for (unsigned n = 0; n < kTable.size(); ++n) {
        const RegisterSlot &r = kTable[n];
        // Compares pointers, not text, which works because each slot's feature is one of the three
        // constants above.
        if (open != r.feature) {
            if (open) xml += "  </feature>\n";
            xml += fmt::format("  <feature name=\"{}\">\n", r.feature);
            open = r.feature;
        }
        xml += fmt::format("    <reg name=\"{}\" bitsize=\"{}\" regnum=\"{}\" type=\"{}\"", r.name,
                           r.bits, n, r.type);
        if (r.group) xml += fmt::format(" group=\"{}\"", r.group);
        xml += "/>\n";
    }
    xml += "  </feature>\n</target>\n";
    return xml;
}

std::uint64_t read_slot(DebugTarget &target, const RegisterSlot &slot) {
    if (slot.fp_double) {
        // d<n> is the pair of words 2n (low half) and 2n+1 (high half): d3 is made of words 6 and
        // 7.
        return std::uint64_t{target.read_fp(2 * slot.index + 1)} << 32 |
               target.read_fp(2 * slot.index);
    }
    return target.read_register(static_cast<CoreRegister>(slot.index));
}

void write_slot(DebugTarget &target, const RegisterSlot &slot, std::uint64_t value) {
    if (slot.fp_double) {
        target.write_fp(2 * slot.index, static_cast<std::uint32_t>(value));
        target.write_fp(2 * slot.index + 1, static_cast<std::uint32_t>(value >> 32));
    } else {
        target.write_register(static_cast<CoreRegister>(slot.index),
                              static_cast<std::uint32_t>(value));
    }
}

}  // namespace

std::span<const RegisterSlot> register_table() {
    return kTable;
}

// Built at the first call and kept, so the reference stays valid between the chunks GDB asks for.
const std::string &target_xml() {
    static const std::string xml = make_target_xml();
    return xml;
}

std::string read_register_hex(DebugTarget &target, unsigned number) {
    if (number >= kTable.size()) return {};
    // bits / 8 gives 4 or 8 bytes, so 8 or 16 hex digits.
    return to_hex_le(read_slot(target, kTable[number]), kTable[number].bits / 8);
}

bool write_register_hex(DebugTarget &target, unsigned number, std::string_view hex) {
    if (number >= kTable.size()) return false;
    std::uint64_t value = 0;
    // Decoded before the target is touched, so bad hex changes nothing.
    if (!from_hex_le(hex, kTable[number].bits / 8, value)) return false;
    write_slot(target, kTable[number], value);
    return true;
}

// 24 registers of 8 digits and 16 of 16 make 448 digits.
std::string read_all_registers_hex(DebugTarget &target) {
    std::string out;
    for (unsigned n = 0; n < kTable.size(); ++n) out += read_register_hex(target, n);
    return out;
}

bool write_all_registers_hex(DebugTarget &target, std::string_view hex) {
    // The values are decoded first and written only once the whole text has proved good; writing
    // along the way would leave a half-changed register set when a late digit is bad.
    std::vector<std::uint64_t> values;
    std::size_t at = 0;
    for (const RegisterSlot &slot : kTable) {
        // The text may end between two registers; empty text therefore succeeds and writes
        // nothing.
        if (at == hex.size()) break;
        const std::size_t digits = slot.bits / 4;
        std::uint64_t value = 0;
        if (hex.size() - at < digits ||
            !from_hex_le(hex.substr(at, digits), slot.bits / 8, value)) {
            return false;
        }
        values.push_back(value);
        at += digits;
    }
    // Catches digits left over after the last slot.
    if (at != hex.size()) return false;
    for (std::size_t n = 0; n < values.size(); ++n) write_slot(target, kTable[n], values[n]);
    return true;
}

}  // namespace corvale::sim::gdb
