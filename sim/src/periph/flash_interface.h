// The STM32F411 flash interface registers (RM0383 section 3.8).
//
// ACR: LATENCY (wait states), PRFTEN, ICEN, DCEN stored; ICRST/DCRST may only be set while the
// matching cache is off (reported otherwise and ignored) and read back as written. The board can
// compare latency() with min_latency(hclk) to catch a clock raised before the wait states.
// KEYR unlocks CR with 0x45670123 then 0xCDEF89AB; a wrong key locks CR until reset (the chip
// answers with a bus error, reported here). OPTKEYR unlocks OPTCR with 0x08192A3B then 0x4C5D6E7F.
// Not modelled (reported): programming, erase and option byte programming (PG, SER, MER, STRT,
// OPTSTRT), interrupts.
#pragma once

#include <cstdint>

#include "corvale/sim/model.h"
#include "periph/reporter.h"

namespace corvale::sim {

class FlashInterface : public Peripheral {
  public:
    enum Offset : std::uint32_t {
        ACR = 0x00,
        KEYR = 0x04,
        OPTKEYR = 0x08,
        SR = 0x0C,
        CR = 0x10,
        OPTCR = 0x14,
    };
    static constexpr std::uint32_t kBase = 0x4002'3C00;

    explicit FlashInterface(DiagnosticSink diag);

    const char *name() const override { return "FLASH"; }
    std::uint32_t base() const override { return kBase; }
    std::uint32_t size() const override { return 0x400; }
    void reset() override;
    std::uint32_t read(std::uint32_t offset, unsigned size, const AccessContext &ctx) override;
    void write(std::uint32_t offset, unsigned size, std::uint32_t value,
               const AccessContext &ctx) override;

    unsigned latency() const { return acr_ & 0xFu; }
    // Wait states RM0383 requires at 2.7-3.6 V: 0 up to 30 MHz, 1 to 64, 2 to 90, 3 to 100.
    static unsigned min_latency(std::uint64_t hclk_hz);

  private:
    std::uint32_t read_word(std::uint32_t offset, const AccessContext &ctx);
    void write_word(std::uint32_t offset, std::uint32_t value, std::uint32_t lanes,
                    const AccessContext &ctx);
    void write_acr(std::uint32_t value, const AccessContext &ctx);
    void write_key(std::uint32_t value, const AccessContext &ctx);
    void write_optkey(std::uint32_t value, const AccessContext &ctx);
    void write_cr(std::uint32_t value, const AccessContext &ctx);
    void write_optcr(std::uint32_t value, const AccessContext &ctx);

    Reporter report_;
    std::uint32_t acr_ = 0, sr_ = 0, cr_ = 0, optcr_ = 0;
    unsigned key_step_ = 0, optkey_step_ = 0;
    bool cr_locked_for_good_ = false;  // wrong key: no unlocking until reset
};

}  // namespace corvale::sim
