// The STM32F411RE's memory map (RM0383 section 2.3, Table 1, and the Cortex-M4's private
// peripheral bus): the one list of its memory regions that the board, the ELF loader, the
// decoder, the command line, the GDB server and the fuzz targets read. The register blocks
// inside the peripheral ranges are listed in chip/stm32f411.h.
#pragma once

#include <cstdint>

namespace corvale::sim::chip {

struct Range {
    const char *name;
    std::uint32_t base, size;
    constexpr std::uint32_t end() const { return base + size; }  // one past the last byte
    // Whether [address, address + length) lies inside; wraps around 0 never count.
    constexpr bool holds(std::uint32_t address, std::uint32_t length = 1) const {
        return address - base < size && length <= size - (address - base);
    }
};

// Main flash (512 KB), aliased at 0 when the boot pins select it.
inline constexpr Range kFlash{"flash", 0x0800'0000, 512 * 1024};
inline constexpr Range kBootAlias{"boot alias", 0x0000'0000, kFlash.size};
inline constexpr Range kSystemMemory{"system memory", 0x1FFF'0000, 30 * 1024};
inline constexpr Range kOtp{"OTP", 0x1FFF'7800, 528};
// The device signature (RM0383 section 24): the 96-bit unique ID and the flash size in KB.
inline constexpr Range kDeviceSignature{"device signature", 0x1FFF'7A10, 0x14};
inline constexpr Range kOptionBytes{"option bytes", 0x1FFF'C000, 16};
inline constexpr Range kSram{"SRAM", 0x2000'0000, 128 * 1024};
inline constexpr Range kApb1{"APB1", 0x4000'0000, 0x7400};
inline constexpr Range kApb2{"APB2", 0x4001'0000, 0x5400};
inline constexpr Range kAhb1{"AHB1", 0x4002'0000, 0x6800};
inline constexpr Range kAhb2{"AHB2", 0x5000'0000, 0x4'0000};
// Cortex-M4 bit-band (ARMv7-M A3.7): each word of an alias stands for one bit of the 1 MB
// region it aliases; the board maps the words whose bit exists.
inline constexpr Range kSramBitBandRegion{"SRAM bit-band region", 0x2000'0000, 0x10'0000};
inline constexpr Range kSramBitBand{"SRAM bit-band alias", 0x2200'0000, 0x200'0000};
inline constexpr Range kPeripheralBitBandRegion{"peripheral bit-band region", 0x4000'0000,
                                                0x10'0000};
inline constexpr Range kPeripheralBitBand{"peripheral bit-band alias", 0x4200'0000, 0x200'0000};
// The private peripheral bus: ITM, DWT, FPB, the System Control Space, TPIU, DBGMCU, ROM table.
inline constexpr Range kPpb{"private peripheral bus", 0xE000'0000, 0x10'0000};
inline constexpr Range kScs{"System Control Space", 0xE000'E000, 0x1000};

// The alias word of bit `bit` of the byte at `address` in a bit-band region, and back.
constexpr std::uint32_t bit_band_alias(const Range &region, const Range &alias,
                                       std::uint32_t address, unsigned bit) {
    return alias.base + (address - region.base) * 32 + bit * 4;
}
struct BitBandTarget {
    std::uint32_t byte;  // the byte the alias word stands for
    unsigned bit;        // and its bit, 0-7
};
constexpr BitBandTarget bit_band_target(const Range &region, const Range &alias,
                                        std::uint32_t alias_address) {
    const std::uint32_t word = (alias_address - alias.base) / 4;
    return {region.base + word / 8, word % 8};
}

}  // namespace corvale::sim::chip
