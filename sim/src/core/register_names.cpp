/*
 * Puts names to peripheral addresses. A constant table lists register blocks by base, size and
 * register offsets; register_name searches it in order, and describe_address builds on the result,
 * falling back to the bare number when nothing matches. The table is built on first use and not
 * changed afterwards, so the calls can come in any order.
 */
#include "core/register_names.h"

#include <fmt/format.h>

#include <array>
#include <utility>

namespace corvale::sim {
namespace {

struct Block {
    const char *name;
    std::uint32_t base, size;
    // Does not own its pairs: an initializer_list refers to an array that lives as long as the
    // object it initialised, here the static table. A Block with a shorter life would take the
    // array with it.
    std::initializer_list<std::pair<std::uint32_t, const char *>> registers;
};

const std::array<Block, 8> &blocks() {
    static const std::array<Block, 8> table = {{
        {"RCC", 0x4002'3800, 0x400, {{0x00, "CR"},        {0x04, "PLLCFGR"},    {0x08, "CFGR"},
                                     {0x0C, "CIR"},       {0x10, "AHB1RSTR"},   {0x14, "AHB2RSTR"},
                                     {0x20, "APB1RSTR"},  {0x24, "APB2RSTR"},   {0x30, "AHB1ENR"},
                                     {0x34, "AHB2ENR"},   {0x40, "APB1ENR"},    {0x44, "APB2ENR"},
                                     {0x50, "AHB1LPENR"}, {0x54, "AHB2LPENR"},  {0x60, "APB1LPENR"},
                                     {0x64, "APB2LPENR"}, {0x70, "BDCR"},       {0x74, "CSR"},
                                     {0x80, "SSCGR"},     {0x84, "PLLI2SCFGR"}, {0x8C, "DCKCFGR"}}},
        {"GPIOA",
         0x4002'0000,
         0x400,
         {{0x00, "MODER"},
          {0x04, "OTYPER"},
          {0x08, "OSPEEDR"},
          {0x0C, "PUPDR"},
          {0x10, "IDR"},
          {0x14, "ODR"},
          {0x18, "BSRR"},
          {0x1C, "LCKR"},
          {0x20, "AFRL"},
          {0x24, "AFRH"}}},
        {"SPI1",
         0x4001'3000,
         0x400,
         {{0x00, "CR1"},
          {0x04, "CR2"},
          {0x08, "SR"},
          {0x0C, "DR"},
          {0x10, "CRCPR"},
          {0x14, "RXCRCR"},
          {0x18, "TXCRCR"},
          {0x1C, "I2SCFGR"},
          {0x20, "I2SPR"}}},
        {"USART2",
         0x4000'4400,
         0x400,
         {{0x00, "SR"},
          {0x04, "DR"},
          {0x08, "BRR"},
          {0x0C, "CR1"},
          {0x10, "CR2"},
          {0x14, "CR3"},
          {0x18, "GTPR"}}},
        {"PWR", 0x4000'7000, 0x400, {{0x00, "CR"}, {0x04, "CSR"}}},
        {"FLASH",
         0x4002'3C00,
         0x400,
         {{0x00, "ACR"},
          {0x04, "KEYR"},
          {0x08, "OPTKEYR"},
          {0x0C, "SR"},
          {0x10, "CR"},
          {0x14, "OPTCR"}}},
        {"SysTick",
         0xE000'E010,
         0x10,
         {{0x0, "CTRL"}, {0x4, "LOAD"}, {0x8, "VAL"}, {0xC, "CALIB"}}},
        {"SCB",
         0xE000'ED00,
         0x90,
         {{0x00, "CPUID"},
          {0x04, "ICSR"},
          {0x08, "VTOR"},
          {0x0C, "AIRCR"},
          {0x10, "SCR"},
          {0x14, "CCR"},
          {0x18, "SHPR1"},
          {0x1C, "SHPR2"},
          {0x20, "SHPR3"},
          {0x24, "SHCSR"},
          {0x28, "CFSR"},
          {0x2C, "HFSR"},
          {0x30, "DFSR"},
          {0x34, "MMFAR"},
          {0x38, "BFAR"},
          {0x3C, "AFSR"},
          {0x88, "CPACR"}}},
    }};
    return table;
}

}  // namespace

std::string register_name(std::uint32_t address) {
    for (const Block &b : blocks()) {
        // Unsigned subtraction lets one comparison test both ends, since an address below base
        // wraps to a huge value. 0x40023BFF gives 0x3FF, inside RCC; 0x40023C00 gives 0x400 and
        // the search goes on to FLASH.
        if (address - b.base >= b.size) continue;
        const std::uint32_t offset = address - b.base;
        for (const auto &[reg_offset, name] : b.registers) {
            // An access to part of a register takes the register's name: 0x40020016 is offset
            // 0x16, rounded down to 0x14, so GPIOA ODR.
            if ((offset & ~3u) == reg_offset) return fmt::format("{} {}", b.name, name);
        }
        // An offset the list lacks is printed unrounded: 0x4002382A reads RCC +0x2a.
        return fmt::format("{} +0x{:x}", b.name, offset);
    }
    // Empty means that no block holds the address; describe_address tests for this.
    return {};
}

std::string describe_address(std::uint32_t address) {
    const std::string name = register_name(address);
    return name.empty() ? fmt::format("0x{:08x}", address)
                        : fmt::format("{} (0x{:08x})", name, address);
}

}  // namespace corvale::sim
