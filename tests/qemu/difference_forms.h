// Instruction forms drawn in groups of their own beside the random-program table
// (random_program.h): one that faults on both sides, and those that reach the board's known
// differences from the architecture.
#pragma once

#include <span>

#include "random_program.h"

namespace corvale::sim::test {

// F32 arithmetic (VADD ... VSQRT, the multiply-accumulates, fused and not), VCMP{E}, VMRS to the
// flags and the integer conversions, under FPSCR's random rounding mode, FZ and DN.
std::span<const Form> fp_arithmetic_forms();

// UDF, 16- or 32-bit: a UsageFault (CFSR.UNDEFINSTR) at the instruction (A7.7.191).
std::span<const Form> undefined_instruction_forms();

// VCVT between F32 and 16- or 32-bit fixed point, both ways, Sd = Sm: to fixed point rounds
// toward zero, to floating point to nearest, whatever FPSCR.RMode says (ARMv7-M A7.7.227,
// FixedToFP and FPToFixed with round_to_nearest / round_towards_zero set).
std::span<const Form> fixed_point_vcvt_forms();

// LDRD/STRD, LDM/STM, VLDR/VSTR and VLDM/VSTM at a base 1 to 3 bytes off word alignment: each
// takes a UsageFault (CFSR.UNALIGNED) whatever CCR.UNALIGN_TRP says (MemA, A3.2.1).
std::span<const Form> unaligned_transfer_forms();

// MSR PSP then MRS PSP, and MOV SP, Rm then MOV Rd, SP: bits 1:0 of the stack pointers are
// always 0, so the value comes back word-aligned (B1.4.1, the MSR pseudocode's SP_process =
// R[n]<31:2>:'00').
std::span<const Form> stack_pointer_round_trip_forms();

// UDIV/SDIV by a register holding 0, alone in an IT block: the result is 0 (CCR.DIV_0_TRP clear),
// as for any divide by zero (A7.7.127, A7.7.195).
std::span<const Form> divide_by_zero_in_it_forms();

}  // namespace corvale::sim::test
