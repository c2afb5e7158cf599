// The board's Cortex-M4 timing model, in one place. Approximate by design: it gives every
// instruction a fixed cost from its class, close to the Cortex-M4 Technical Reference Manual's
// cycle table, with zero-wait-state memory (flash at 16 MHz needs none) and no bus contention.
//
//   ALU, moves, compares, shifts, IT, NOP, MRS/MSR, barriers DMB/DSB ... 1
//   ISB ............................................................... 3 (pipeline refill)
//   load/store of one register, LDREX/STREX, VLDR/VSTR, VMOV core<->FP  2 (1 + 1 pipelined)
//   LDRD/STRD ......................................................... 3
//   LDM/STM/PUSH/POP, VLDM/VSTM/VPUSH/VPOP of N registers ............. 1 + N
//   TBB/TBH ........................................................... 2 (+ refill, below)
//   MUL, MULS, SMULL, UMULL, SMULxy ................................... 1
//   MLA, MLS, SMLAL, UMLAL and the other accumulating multiplies ...... 2
//   SDIV, UDIV ........................................................ 6 (fixed; real 2..12)
//   VDIV.F32, VSQRT.F32 ............................................... 14
//   any other floating-point instruction .............................. 1
//   a branch (B, BL, BX, BLX, CBZ/CBNZ, POP/LDM/LDR into PC, ...) ..... its class cost, plus
//                                     kBranchRefill when it is taken: the next block does not
//                                     start at the fall-through address (exact for conditional
//                                     branches, since the board sees where execution went)
//   exception entry ................................................... kExceptionEntry
//   exception return .................................................. kExceptionReturn
//   tail-chaining from one handler into the next ...................... kTailChain
//   S0-S15 and FPSCR written or read with a frame (eager stacking, the
//   lazy save at a handler's first FP instruction, the return's unstacking) kFpContext
// Conditional instructions inside an IT block cost the same whether or not they execute.
#pragma once

#include <cstdint>

#include <capstone/capstone.h>

namespace corvale::sim::timing {

inline constexpr unsigned kBranchRefill = 2;
inline constexpr unsigned kExceptionEntry = 12;
inline constexpr unsigned kExceptionReturn = 10;
inline constexpr unsigned kTailChain = 6;
inline constexpr unsigned kFpContext = 17;  // a word a cycle: eager entry 29 cycles, not 12

// Cycles for one decoded instruction (Capstone with detail on), not counting a taken branch's
// refill.
unsigned instruction_cycles(const cs_insn &insn);

}  // namespace corvale::sim::timing
