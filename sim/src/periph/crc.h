// The STM32F411's CRC calculation unit (RM0383 section 4) at 0x40023000, on AHB1.
//
// DR: a 32-bit word written is fed to the CRC-32 of polynomial 0x04C11DB7, most significant bit
// first, no reflection and no final XOR; DR reads the result; it starts at 0xFFFFFFFF after reset
// and after CR.RESET (which reads 0). IDR: an 8-bit scratch register, untouched by CR.RESET.
// The unit takes whole words: a byte or half-word write to DR goes in as a 32-bit one (the AHB
// block sees the lanes written, the rest from DR), which is what the chip's 32-bit-only data
// path makes of it, and is reported as a guest error.
#pragma once

#include <cstdint>

#include "chip/stm32f411.h"
#include "corvale/sim/model.h"
#include "periph/reporter.h"

namespace corvale::sim {

class Crc final : public Peripheral {
  public:
    enum Offset : std::uint32_t {
        DR = 0x00,
        IDR = 0x04,
        CR = 0x08,
    };
    static constexpr std::uint32_t kBase = 0x4002'3000;
    static constexpr std::uint32_t kInit = 0xFFFF'FFFF;
    static constexpr std::uint32_t kPolynomial = 0x04C1'1DB7;

    explicit Crc(DiagnosticSink diag);

    const char *name() const override { return "CRC"; }
    std::uint32_t base() const override { return kBase; }
    std::uint32_t size() const override { return 0x400; }
    void reset() override;
    std::uint32_t read(std::uint32_t offset, unsigned size, const AccessContext &ctx) override;
    void write(std::uint32_t offset, unsigned size, std::uint32_t value,
               const AccessContext &ctx) override;

    // The CRC register after one more word: the unit's step, for anyone checking it.
    static std::uint32_t step(std::uint32_t crc, std::uint32_t word);

  private:
    Reporter report_;
    std::uint32_t dr_ = kInit;
    std::uint8_t idr_ = 0;
};

std::unique_ptr<Peripheral> make_crc(const chip::Wiring &wiring);

}  // namespace corvale::sim
