// How a sub-word access reaches a 32-bit register, by the bus the block sits on.
//  - AHB (RCC, GPIO, FLASH interface) and the private peripheral bus honour byte lanes: a byte
//    or half-word write changes only the addressed lanes.
//  - APB (SPI1, USART2, PWR): the AHB-to-APB bridge turns a byte or half-word access into a
//    32-bit one and duplicates the data across the word (RM0383, bus architecture), so a byte
//    written to DR+1 lands in DR as four copies of itself.
// Reads always return the addressed lanes of the whole register.
#pragma once

#include <cstdint>

namespace corvale::sim {

inline constexpr std::uint32_t word_offset(std::uint32_t offset) {
    return offset & ~3u;
}

inline constexpr std::uint32_t lane_mask(std::uint32_t offset, unsigned size) {
    const std::uint32_t bits = size >= 4 ? 0xFFFF'FFFFu : ((1u << (8 * size)) - 1u);
    return bits << (8 * (offset & 3u));
}

// The bytes a read of `size` at `offset` returns from the register holding `word`.
inline constexpr std::uint32_t lane_read(std::uint32_t word, std::uint32_t offset, unsigned size) {
    return (word & lane_mask(offset, size)) >> (8 * (offset & 3u));
}

// AHB: the register after a write of `size` bytes of `value` at `offset` over `old`.
inline constexpr std::uint32_t lane_merge(std::uint32_t old, std::uint32_t offset, unsigned size,
                                          std::uint32_t value) {
    const std::uint32_t mask = lane_mask(offset, size);
    return (old & ~mask) | ((value << (8 * (offset & 3u))) & mask);
}

// Which bits of the register a write of `size` bytes at `offset` touches (AHB lanes).
inline constexpr std::uint32_t lanes_written(std::uint32_t offset, unsigned size) {
    return lane_mask(offset, size);
}

// APB: the 32-bit value the bridge presents for a write of `size` bytes.
inline constexpr std::uint32_t apb_replicate(std::uint32_t value, unsigned size) {
    if (size == 1) return (value & 0xFFu) * 0x0101'0101u;
    if (size == 2) return (value & 0xFFFFu) * 0x0001'0001u;
    return value;
}

}  // namespace corvale::sim
