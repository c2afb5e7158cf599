// The bits of DMA1's and DMA2's registers (RM0383 9.5), for the files of the Dma model.
#pragma once

#include <cstdint>

namespace corvale::sim::dma_bits {

// SxCR (9.5.5)
inline constexpr std::uint32_t kEn = 1u << 0, kDmeie = 1u << 1, kTeie = 1u << 2, kHtie = 1u << 3,
                               kTcie = 1u << 4, kPfctrl = 1u << 5, kCirc = 1u << 8, kPinc = 1u << 9,
                               kMinc = 1u << 10, kPincos = 1u << 15, kDbm = 1u << 18;
inline constexpr unsigned kPsizeShift = 11, kMsizeShift = 13, kPlShift = 16, kPburstShift = 21,
                          kMburstShift = 23, kChselShift = 25;
inline constexpr std::uint32_t kMsize = 3u << kMsizeShift, kPburst = 3u << kPburstShift,
                               kMburst = 3u << kMburstShift;
inline constexpr std::uint32_t kCrValid = 0x0FEF'FFFF;  // bit 20 and 31:28 reserved
// SxFCR (9.5.10): FTH 1:0, DMDIS 2, FS 5:3 read-only, FEIE 7
inline constexpr std::uint32_t kDmdis = 1u << 2, kFeie = 1u << 7, kFcrWritable = 0x87;
// A stream's flags, as the bits of its place in LISR/HISR (9.5.1-9.5.2)
inline constexpr std::uint32_t kFeif = 1u << 0, kDmeif = 1u << 2, kTeif = 1u << 3, kHtif = 1u << 4,
                               kTcif = 1u << 5, kFlags = 0x3D;
inline constexpr unsigned kFlagShift[4] = {0, 6, 16, 22};
inline constexpr unsigned kDirPeripheralToMemory = 0, kDirMemoryToPeripheral = 1;
inline constexpr unsigned kFifoBytes = 16;  // four words

inline unsigned dir(std::uint32_t cr) {
    return (cr >> 6) & 3u;
}
// MBURST's beats: single, INCR4, INCR8, INCR16.
inline unsigned burst_beats(std::uint32_t cr, unsigned shift) {
    return ((cr >> shift) & 3u) == 0 ? 1u : 2u << ((cr >> shift) & 3u);
}

}  // namespace corvale::sim::dma_bits
