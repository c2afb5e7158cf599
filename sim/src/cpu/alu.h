// The data-processing operations of the board's engine, each written once.
//
// alu<F> gives an operation's result and its flags; the engine's paths (the flag-setting fast
// ops, the flagless fast ops and the general path) each dispatch to it through with_alu_fn, whose
// switch comes from the one list below. F is a constant in every case, so each case compiles to
// the operation alone: what a path does not use (the flags of a flagless op) costs nothing.
#pragma once

#include <cstdint>

#include "cpu/thumb_ops.h"

namespace corvale::sim {

#define CORVALE_ALU_FNS(X) \
    X(And)                 \
    X(Eor)                 \
    X(Orr)                 \
    X(Orn)                 \
    X(Bic)                 \
    X(Mov)                 \
    X(Mvn)                 \
    X(Add)                 \
    X(Adc)                 \
    X(Sub)                 \
    X(Sbc)                 \
    X(Rsb)                 \
    X(Mul)                 \
    X(Tst)                 \
    X(Teq)                 \
    X(Cmp)                 \
    X(Cmn)                 \
    X(Sxtb)                \
    X(Sxth)                \
    X(Uxtb)                \
    X(Uxth)                \
    X(Movt)

#define CORVALE_ALU_COUNT(name) +1
static_assert(0 CORVALE_ALU_FNS(CORVALE_ALU_COUNT) == static_cast<int>(Op::Fn::Movt) + 1,
              "every Op::Fn is in the list");
#undef CORVALE_ALU_COUNT

[[gnu::always_inline]] inline std::uint32_t add_with_carry(std::uint32_t x, std::uint32_t y,
                                                           bool carry_in, bool &c, bool &v) {
    const std::uint64_t u = std::uint64_t{x} + y + carry_in;
    const std::uint32_t r = static_cast<std::uint32_t>(u);
    c = (u >> 32) != 0;
    v = (((x ^ r) & (y ^ r)) >> 31) != 0;
    return r;
}

// Whether F reads its first operand (rn), and whether it writes rd (TST, TEQ, CMP, CMN do not).
template <Op::Fn F>
constexpr bool kAluReadsRn = !(F == Op::Fn::Mov || F == Op::Fn::Mvn || F == Op::Fn::Sxtb ||
                               F == Op::Fn::Sxth || F == Op::Fn::Uxtb || F == Op::Fn::Uxth);
template <Op::Fn F>
constexpr bool kAluWritesRd =
    !(F == Op::Fn::Tst || F == Op::Fn::Teq || F == Op::Fn::Cmp || F == Op::Fn::Cmn);

// F of a and m. On entry c holds the carry the logical operations leave (operand 2's shifter
// carry, else C) and v the old V; the arithmetic ones set both. carry_in is C, which ADC and SBC
// add and MULS keeps.
template <Op::Fn F>
[[gnu::always_inline]] inline std::uint32_t alu(std::uint32_t a, std::uint32_t m, bool carry_in,
                                                bool &c, bool &v) {
    using enum Op::Fn;
    if constexpr (F == And || F == Tst) return a & m;
    if constexpr (F == Eor || F == Teq) return a ^ m;
    if constexpr (F == Orr) return a | m;
    if constexpr (F == Orn) return a | ~m;
    if constexpr (F == Bic) return a & ~m;
    if constexpr (F == Mov) return m;
    if constexpr (F == Mvn) return ~m;
    if constexpr (F == Add || F == Cmn) return add_with_carry(a, m, false, c, v);
    if constexpr (F == Adc) return add_with_carry(a, m, carry_in, c, v);
    if constexpr (F == Sub || F == Cmp) return add_with_carry(a, ~m, true, c, v);
    if constexpr (F == Sbc) return add_with_carry(a, ~m, carry_in, c, v);
    if constexpr (F == Rsb) return add_with_carry(~a, m, true, c, v);
    if constexpr (F == Mul) {  // MULS: N and Z only
        c = carry_in;
        return a * m;
    }
    if constexpr (F == Sxtb) return static_cast<std::uint32_t>(static_cast<std::int8_t>(m));
    if constexpr (F == Sxth) return static_cast<std::uint32_t>(static_cast<std::int16_t>(m));
    if constexpr (F == Uxtb) return m & 0xFF;
    if constexpr (F == Uxth) return m & 0xFFFF;
    if constexpr (F == Movt) return (a & 0xFFFF) | (m << 16);
}

// body.template operator()<F>() for the F that fn is: one case per operation of the list.
template <class Body>
[[gnu::always_inline]] inline void with_alu_fn(Op::Fn fn, Body &&body) {
    switch (fn) {
#define CORVALE_ALU_CASE(name)                    \
    case Op::Fn::name:                            \
        body.template operator()<Op::Fn::name>(); \
        return;
        CORVALE_ALU_FNS(CORVALE_ALU_CASE)
#undef CORVALE_ALU_CASE
    }
    __builtin_unreachable();  // fn is always one of the list
}

}  // namespace corvale::sim
