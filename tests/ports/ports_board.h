// tests/images/ports_probe.S on a fresh board, stopped at `idle` with the button routed to EXTI,
// and single accesses made by the core (through the bus, its clock gates included).
#pragma once

#include <memory>

#include "corvale/sim/board.h"
#include "probe_board.h"

namespace corvale::sim::test {

inline constexpr std::uint32_t kRccAhb1Enr = 0x4002'3830, kRccApb2Enr = 0x4002'3844;
inline constexpr std::uint32_t kSyscfg = 0x4001'3800, kExticr1 = 0x08;
inline constexpr std::uint32_t kExti = 0x4001'3C00, kImr = 0x00, kEmr = 0x04, kRtsr = 0x08,
                               kFtsr = 0x0C, kSwier = 0x10, kPr = 0x14;
inline constexpr std::uint32_t kModer = 0x00, kPupdr = 0x0C, kIdr = 0x10, kLckr = 0x1C;
constexpr std::uint32_t gpio(char port) {
    return 0x4002'0000 + static_cast<std::uint32_t>(port - 'A') * 0x400;
}

inline std::unique_ptr<Board> ports_board() {
    return corvale::test::probe_at_idle("ports_probe");
}
using corvale::test::load;
using corvale::test::store;

}  // namespace corvale::sim::test
