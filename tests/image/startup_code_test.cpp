// The compiled start-up code, read back from each image: the reset sequence calls exactly
// SystemInit, __libc_init_array and main (so no memcpy/memset stands in for its loops), reloads
// SP from _estack before anything else, never touches the stack afterwards, moves whole words
// only, and parks after main; SystemInit and Default_Handler are as small as they must be.

#include <capstone/capstone.h>
#include <elf.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "images.h"

namespace corvale::test {
namespace {

struct Instruction {
    std::uint32_t address;
    unsigned id;
    std::string text;
    cs_arm arm;
};

// Disassembles a function of the image (Thumb, M profile) in full.
std::vector<Instruction> disassemble(const ElfFile &elf, const std::string &function) {
    const ElfSymbol *s = elf.symbol(function);
    if (s == nullptr || s->size == 0) throw std::runtime_error("no function " + function);
    const std::uint32_t start = code_address(s->value);
    // The literal pool after the code is data: the "$d" mapping symbol marks where it begins.
    std::uint32_t end = start + s->size;
    for (const auto &m : elf.symbols())
        if (m.name.rfind("$d", 0) == 0 && m.value > start && m.value < end) end = m.value;
    const auto bytes = elf.read(start, end - start);

    csh handle = 0;
    if (cs_open(CS_ARCH_ARM, static_cast<cs_mode>(CS_MODE_THUMB | CS_MODE_MCLASS), &handle) !=
        CS_ERR_OK)
        throw std::runtime_error("capstone: cs_open failed");
    cs_option(handle, CS_OPT_DETAIL, CS_OPT_ON);
    cs_insn *insn = nullptr;
    const std::size_t count = cs_disasm(handle, bytes.data(), bytes.size(), start, 0, &insn);
    std::vector<Instruction> out;
    for (std::size_t i = 0; i < count; ++i) {
        out.push_back({static_cast<std::uint32_t>(insn[i].address), insn[i].id,
                       std::string(insn[i].mnemonic) + " " + insn[i].op_str, insn[i].detail->arm});
    }
    cs_free(insn, count);
    cs_close(&handle);
    return out;
}

bool is_call(const Instruction &i) {
    return i.id == ARM_INS_BL || i.id == ARM_INS_BLX;
}

std::uint32_t branch_target(const Instruction &i) {
    return static_cast<std::uint32_t>(i.arm.operands[0].imm);
}

std::string function_named_at(const ElfFile &elf, std::uint32_t address) {
    for (const auto &s : elf.symbols())
        if (s.type == STT_FUNC && s.defined() && code_address(s.value) == address) return s.name;
    return "?";
}

bool uses_stack(const Instruction &i) {
    if (i.id == ARM_INS_PUSH || i.id == ARM_INS_POP) return true;
    for (int k = 0; k < i.arm.op_count; ++k) {
        const cs_arm_op &op = i.arm.operands[k];
        if (op.type == ARM_OP_REG && op.reg == ARM_REG_SP) return true;
        if (op.type == ARM_OP_MEM && op.mem.base == ARM_REG_SP) return true;
    }
    return false;
}

bool is_store(const Instruction &i) {
    switch (i.id) {
        case ARM_INS_STR:
        case ARM_INS_STRB:
        case ARM_INS_STRH:
        case ARM_INS_STRD:
        case ARM_INS_STM:
        case ARM_INS_STMDB:
        case ARM_INS_PUSH:
        case ARM_INS_VSTR:
        case ARM_INS_VSTMIA:
        case ARM_INS_VSTMDB:
            return true;
        default:
            return false;
    }
}

// Index of the instruction that loads SP from a literal, or code.size().
std::size_t sp_reload(const std::vector<Instruction> &code) {
    for (std::size_t n = 0; n < code.size(); ++n) {
        const Instruction &i = code[n];
        if (i.id == ARM_INS_LDR && i.arm.operands[0].type == ARM_OP_REG &&
            i.arm.operands[0].reg == ARM_REG_SP)
            return n;
    }
    return code.size();
}

class StartupCodeTest : public testing::TestWithParam<ImageCase> {
  protected:
    void SetUp() override { elf_.emplace(GetParam().path); }
    const ElfFile &elf() const { return *elf_; }

  private:
    std::optional<ElfFile> elf_;
};

TEST_P(StartupCodeTest, ResetHandlerCallsOnlySystemInitLibcInitArrayAndMain) {
    std::vector<std::string> calls;
    for (const auto &i : disassemble(elf(), "Reset_Handler"))
        if (is_call(i)) calls.push_back(function_named_at(elf(), branch_target(i)));
    EXPECT_EQ(calls, (std::vector<std::string>{"SystemInit", "__libc_init_array", "main"}));
}

TEST_P(StartupCodeTest, ResetHandlerReloadsSpAndLeavesTheStackAlone) {
    const auto code = disassemble(elf(), "Reset_Handler");
    const std::size_t sp_load = sp_reload(code);
    ASSERT_LT(sp_load, code.size()) << "no load of SP";
    for (std::size_t n = 0; n < sp_load; ++n)
        EXPECT_FALSE(is_call(code[n])) << "a call before SP is loaded: " << code[n].text;
    const cs_arm_op &literal = code[sp_load].arm.operands[1];
    ASSERT_EQ(literal.type, ARM_OP_MEM);
    ASSERT_EQ(literal.mem.base, ARM_REG_PC);
    const std::uint32_t pool = ((code[sp_load].address + 4) & ~3u) + literal.mem.disp;
    EXPECT_EQ(elf().read_u32(pool), elf().value("_estack"));

    // From the reload on, until main parks, nothing may go onto the stack: main must start with
    // SP at _estack exactly.
    for (std::size_t n = sp_load + 1; n < code.size(); ++n) {
        EXPECT_FALSE(uses_stack(code[n])) << std::hex << code[n].address << ": " << code[n].text;
        if (is_call(code[n]) && function_named_at(elf(), branch_target(code[n])) == "main") {
            ASSERT_LT(n + 1, code.size());
            const Instruction &after = code[n + 1];
            EXPECT_EQ(after.id, static_cast<unsigned>(ARM_INS_B)) << after.text;
            EXPECT_EQ(branch_target(after), after.address) << "main's return must park";
            break;
        }
    }
}

// (A prologue push before the reload is harmless: that stack is abandoned.)
TEST_P(StartupCodeTest, ResetHandlerStoresWholeWordsOnly) {
    const auto code = disassemble(elf(), "Reset_Handler");
    int stores = 0;
    for (std::size_t n = sp_reload(code) + 1; n < code.size(); ++n) {
        if (!is_store(code[n])) continue;
        ++stores;
        EXPECT_EQ(code[n].id, static_cast<unsigned>(ARM_INS_STR)) << code[n].text;
    }
    EXPECT_EQ(stores, 2) << "one store in the copy loop, one in the clear loop";
}

TEST_P(StartupCodeTest, SystemInitIsOneStoreWithoutCallsOrBarriers) {
    int stores = 0;
    for (const auto &i : disassemble(elf(), "SystemInit")) {
        SCOPED_TRACE(i.text);
        EXPECT_FALSE(is_call(i));
        EXPECT_NE(i.id, static_cast<unsigned>(ARM_INS_DSB));
        EXPECT_NE(i.id, static_cast<unsigned>(ARM_INS_ISB));
        EXPECT_NE(i.id, static_cast<unsigned>(ARM_INS_DMB));
        EXPECT_FALSE(uses_stack(i));
        stores += is_store(i);
    }
    EXPECT_EQ(stores, 1);
}

TEST_P(StartupCodeTest, DefaultHandlerIsABranchToItself) {
    const auto code = disassemble(elf(), "Default_Handler");
    ASSERT_FALSE(code.empty());
    EXPECT_EQ(code[0].id, static_cast<unsigned>(ARM_INS_B)) << code[0].text;
    EXPECT_EQ(branch_target(code[0]), code_address(elf().value("Default_Handler")));
}

INSTANTIATE_TEST_SUITE_P(Images, StartupCodeTest, testing::ValuesIn(linked_images()), image_label);

}  // namespace
}  // namespace corvale::test
