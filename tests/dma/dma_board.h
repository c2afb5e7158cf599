// tests/images/dma_probe.S on a fresh board, stopped in `idle`, with DMA2's clock on, and the
// register map of RM0383 9.5 as these tests use it.
#pragma once

#include <memory>

#include "corvale/sim/board.h"
#include "probe_board.h"

namespace corvale::sim::test {

inline constexpr std::uint32_t kRccAhb1Enr = 0x4002'3830;
inline constexpr unsigned kDma1En = 21, kDma2En = 22;
inline constexpr std::uint32_t kDma1 = 0x4002'6000, kDma2 = 0x4002'6400;
inline constexpr std::uint32_t kLisr = 0x00, kHisr = 0x04, kLifcr = 0x08, kHifcr = 0x0C;
constexpr std::uint32_t stream(std::uint32_t dma, unsigned s) {
    return dma + 0x10 + 0x18 * s;
}
inline constexpr std::uint32_t kCr = 0x00, kNdtr = 0x04, kPar = 0x08, kM0ar = 0x0C, kM1ar = 0x10,
                               kFcr = 0x14;
// SxCR bits
inline constexpr std::uint32_t kEn = 1u << 0, kTeie = 1u << 2, kHtie = 1u << 3, kTcie = 1u << 4,
                               kDirM2p = 1u << 6, kDirM2m = 2u << 6, kCirc = 1u << 8,
                               kPinc = 1u << 9, kMinc = 1u << 10;
constexpr std::uint32_t psize(unsigned bytes) {
    return (bytes == 4 ? 2u : bytes == 2 ? 1u : 0u) << 11;
}
constexpr std::uint32_t msize(unsigned bytes) {
    return (bytes == 4 ? 2u : bytes == 2 ? 1u : 0u) << 13;
}
constexpr std::uint32_t chsel(unsigned channel) {
    return channel << 25;
}
// Stream 0's flags in LISR, stream 3's 22 bits up.
inline constexpr std::uint32_t kTeif0 = 1u << 3, kHtif0 = 1u << 4, kTcif0 = 1u << 5;
inline constexpr unsigned kStream3Shift = 22;
inline constexpr std::uint32_t kSpi1Dr = 0x4001'300C;

inline std::unique_ptr<Board> dma_board() {
    return corvale::test::probe_at_idle("dma_probe");
}
using corvale::test::load;
using corvale::test::store;

inline void dma_clocks(Board &board, bool dma1, bool dma2) {
    store(board, kRccAhb1Enr, (dma1 ? 1u << kDma1En : 0) | (dma2 ? 1u << kDma2En : 0));
}

}  // namespace corvale::sim::test
