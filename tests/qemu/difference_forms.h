// Instruction forms that reach the board's known differences from the architecture, drawn in
// groups of their own beside the random-program table (random_program.h).
#pragma once

#include <span>

#include "random_program.h"

namespace corvale::sim::test {

// VCVT between F32 and 16- or 32-bit fixed point, both ways, Sd = Sm: to fixed point rounds
// toward zero, to floating point to nearest, whatever FPSCR.RMode says (ARMv7-M A7.7.227,
// FixedToFP and FPToFixed with round_to_nearest / round_towards_zero set).
std::span<const Form> fixed_point_vcvt_forms();

// LDRD/STRD, LDM/STM, VLDR/VSTR and VLDM/VSTM at a base 1 to 3 bytes off word alignment: each
// takes a UsageFault (CFSR.UNALIGNED) whatever CCR.UNALIGN_TRP says (MemA, A3.2.1).
std::span<const Form> unaligned_transfer_forms();

}  // namespace corvale::sim::test
