// The registers GDB is told about, in one table: the target description (target.xml) and the
// g/G/p/P packets are both made from it, so the numbers GDB uses cannot drift from the layout
// the server sends. Numbers 0-15 are r0-pc and 16 is xPSR (M-profile feature), 17-22 the special
// registers, 23-38 d0-d15 and 39 fpscr (VFP feature; GDB derives s0-s31 from the d registers).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "gdb/target.h"

namespace corvale::sim::gdb {

struct RegisterSlot {
    const char *name;
    unsigned bits;      // 32 or 64
    const char *type;   // target description type
    const char *group;  // target description group, or nullptr
    const char *feature;
    bool fp_double;  // a d register: index is n of d<n>; otherwise a CoreRegister
    unsigned index;
};

std::span<const RegisterSlot> register_table();
const std::string &target_xml();

// Hex of register `number` as g and p send it, or empty for a number GDB was not given.
std::string read_register_hex(DebugTarget &target, unsigned number);
// False for an unknown number or hex of the wrong length.
bool write_register_hex(DebugTarget &target, unsigned number, std::string_view hex);
std::string read_all_registers_hex(DebugTarget &target);
// G: the registers in table order; a shorter packet writes the leading ones only. False (nothing
// written) if the hex does not split into whole registers.
bool write_all_registers_hex(DebugTarget &target, std::string_view hex);

}  // namespace corvale::sim::gdb
