/*
 * Prices one decoded instruction in cycles from its Capstone id, looking at operands only where
 * the cost depends on them: the length of a register list, or a core register in a VMOV. It keeps
 * no state, so the same instruction gets the same count. A POP or LDM that loads the PC is charged
 * for its list alone, the refill being left to the caller. Whatever the switch does not name costs
 * 1, so a dearer instruction needs its own case.
 */
#include "cpu/timing.h"

#include <capstone/arm.h>

namespace corvale::sim::timing {
namespace {

// Capstone gives each register of a list its own operand, and an LDM-style base is one too, so
// callers with a base subtract it.
unsigned register_list_length(const cs_arm &arm) {
    unsigned n = 0;
    for (unsigned i = 0; i < arm.op_count; ++i) {
        if (arm.operands[i].type == ARM_OP_REG) ++n;
    }
    return n;
}

}  // namespace

unsigned instruction_cycles(const cs_insn &insn) {
    // Read for every instruction, whatever its id: without Capstone's detail option this pointer
    // is null.
    const cs_arm &arm = insn.detail->arm;
    switch (insn.id) {
        case ARM_INS_LDR:
        case ARM_INS_LDRB:
        case ARM_INS_LDRH:
        case ARM_INS_LDRSB:
        case ARM_INS_LDRSH:
        case ARM_INS_LDRT:
        case ARM_INS_LDRBT:
        case ARM_INS_LDRHT:
        case ARM_INS_LDRSBT:
        case ARM_INS_LDRSHT:
        case ARM_INS_LDREX:
        case ARM_INS_LDREXB:
        case ARM_INS_LDREXH:
        case ARM_INS_STR:
        case ARM_INS_STRB:
        case ARM_INS_STRH:
        case ARM_INS_STRT:
        case ARM_INS_STRBT:
        case ARM_INS_STRHT:
        case ARM_INS_STREX:
        case ARM_INS_STREXB:
        case ARM_INS_STREXH:
        case ARM_INS_VLDR:
        case ARM_INS_VSTR:
        case ARM_INS_TBB:
        case ARM_INS_TBH:
        case ARM_INS_PLD:
        case ARM_INS_PLI:
            return 2;
        case ARM_INS_LDRD:
        case ARM_INS_STRD:
            return 3;
        case ARM_INS_LDM:
        case ARM_INS_LDMDB:
        case ARM_INS_STM:
        case ARM_INS_STMDB:
            // The first operand is the base register, the rest the list.
            return 1 + (register_list_length(arm) - 1);
        case ARM_INS_PUSH:
        case ARM_INS_POP:
        case ARM_INS_VPUSH:
        case ARM_INS_VPOP:
            // SP is implied and not an operand, so nothing is subtracted: PUSH {r4, r5, lr} gives
            // 1 + 3 = 4.
            return 1 + register_list_length(arm);
        case ARM_INS_VLDMIA:
        case ARM_INS_VLDMDB:
        case ARM_INS_VSTMIA:
        case ARM_INS_VSTMDB:
            return 1 + (register_list_length(arm) - 1);
        case ARM_INS_VMOV:
            // Between a core and an FP register it goes through the pipeline like a load.
            for (unsigned i = 0; i < arm.op_count; ++i) {
                const cs_arm_op &op = arm.operands[i];
                // Relies on R0 to R12 being consecutive in Capstone's enum; VMOV s0, r3 matches on
                // its second operand.
                if (op.type == ARM_OP_REG && op.reg >= ARM_REG_R0 && op.reg <= ARM_REG_R12)
                    return 2;
            }
            return 1;
        case ARM_INS_MLA:
        case ARM_INS_MLS:
        case ARM_INS_SMLAL:
        case ARM_INS_UMLAL:
        case ARM_INS_SMLABB:
        case ARM_INS_SMLABT:
        case ARM_INS_SMLATB:
        case ARM_INS_SMLATT:
        case ARM_INS_SMLAWB:
        case ARM_INS_SMLAWT:
        case ARM_INS_SMLAD:
        case ARM_INS_SMLADX:
        case ARM_INS_SMLSD:
        case ARM_INS_SMLSDX:
        case ARM_INS_SMMLA:
        case ARM_INS_SMMLAR:
        case ARM_INS_SMMLS:
        case ARM_INS_SMMLSR:
        case ARM_INS_UMAAL:
        case ARM_INS_SMLALD:
        case ARM_INS_SMLALDX:
        case ARM_INS_SMLSLD:
        case ARM_INS_SMLSLDX:
        case ARM_INS_SMLALBB:
        case ARM_INS_SMLALBT:
        case ARM_INS_SMLALTB:
        case ARM_INS_SMLALTT:
            return 2;
        case ARM_INS_SDIV:
        case ARM_INS_UDIV:
            return 6;
        case ARM_INS_VDIV:
        case ARM_INS_VSQRT:
            return 14;
        case ARM_INS_ISB:
            // Execution falls through an ISB, so the taken-branch rule would miss its refill; it
            // is added here, 1 + 2 = 3.
            return 1 + kBranchRefill;
        default:
            return 1;
    }
}

}  // namespace corvale::sim::timing
