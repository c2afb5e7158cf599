/*
 * Names an address in two steps: the chip table gives its block, then the register map for that
 * kind of block gives the register at the offset.
 */
#include "board/register_names.h"

#include <fmt/format.h>

#include "chip/register_maps.h"

namespace corvale::sim {

std::string register_name(std::uint32_t address) {
    const chip::Block *b = chip::block_at(address);
    if (!b) return {};
    const std::uint32_t offset = address - b->base;
    const std::string reg = chip::register_at(b->kind, offset);
    // An unnamed offset still reports its block, with the offset in hex.
    return reg.empty() ? fmt::format("{} +0x{:x}", b->name, offset)
                       : fmt::format("{} {}", b->name, reg);
}

std::string describe_address(std::uint32_t address) {
    const std::string name = register_name(address);
    return name.empty() ? fmt::format("0x{:08x}", address)
                        : fmt::format("{} (0x{:08x})", name, address);
}

}  // namespace corvale::sim
