// The STM32F411 flash interface registers (RM0383 section 3.8).
//
// ACR: LATENCY (wait states), PRFTEN, ICEN, DCEN stored; ICRST/DCRST may only be set while the
// matching cache is off (reported otherwise and ignored) and read back as written. The board can
// compare latency() with min_latency(hclk) to catch a clock raised before the wait states (it
// does, at each HCLK change); an ACR write leaving fewer wait states than HCLK needs is reported.
// KEYR unlocks CR with 0x45670123 then 0xCDEF89AB; a wrong key locks CR until reset and answers
// with a bus error (on_bus_error: the board takes it as an imprecise BusFault), and is reported
// as a guest error. OPTKEYR unlocks OPTCR with 0x08192A3B then 0x4C5D6E7F.
// Programming (3.6.2): with PG set, a store of PSIZE's width (x8, x16, x32) to flash clears the
// bits that are 0 in the value (the cells go from 1 to 0 only: programming over data already
// programmed ANDs with it), and BSY is set for 16 us. The board hands such stores to store().
// Erase (3.6.3): STRT with SER erases sector SNB (0-7: 16, 16, 16, 16, 64, 128, 128, 128 KB),
// with MER all of them, to 0xFF at once; BSY stays set for a virtual duration near the
// datasheet's typical figures: per 16/64/128 KB sector 400/1200/2000 ms at x8, 300/700/1100 ms at
// x16, 250/550/1000 ms at x32; mass erase 8, 5.5 and 4 s. When an operation ends, EOP is set if
// EOPIE is. Errors, write 1 to clear: a store without PG (or with SER or MER) sets PGSERR; one
// whose width differs from PSIZE PGPERR; a misaligned one PGAERR; a store or erase of a sector
// whose nWRP bit is clear WRPERR; any of these, with ERRIE, OPERR too. A store with an error
// changes nothing. Interrupt line 4 (FLASH) is high while EOP with EOPIE, or OPERR with ERRIE,
// is set. Durations are counted at HCLK as it stands when the operation starts.
// Not modelled (reported): option byte programming (OPTSTRT), x64 parallelism (PSIZE 11, which
// needs an external VPP), the core's stall on flash reads during an operation, read protection.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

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

    static constexpr std::uint32_t kSrEop = 1u << 0, kSrOperr = 1u << 1, kSrWrperr = 1u << 4,
                                   kSrPgaerr = 1u << 5, kSrPgperr = 1u << 6, kSrPgserr = 1u << 7,
                                   kSrBsy = 1u << 16;
    static constexpr unsigned kSectors = 8;
    static constexpr unsigned kIrq = 4;

    explicit FlashInterface(DiagnosticSink diag, const ClockTree *clocks = nullptr,
                            std::span<std::uint8_t> memory = {});

    // Set by the board: the level of interrupt line 4.
    std::function<void(bool)> on_interrupt;
    // Set by the board: flash bytes [offset, offset + size) changed (erase or programming), so
    // code decoded or translated from them is stale; and next_event() moved.
    std::function<void(std::uint32_t offset, std::uint32_t size)> on_memory_change;
    std::function<void()> on_schedule;
    // Set by the board: the write just made ends in a bus error (a wrong KEYR key).
    std::function<void()> on_bus_error;

    // A store of `size` bytes of `value` at flash offset `offset` by the processor: programmed
    // if the interface allows it, else the error flags set and the flash left as it was.
    void store(std::uint32_t offset, unsigned size, std::uint32_t value, const AccessContext &ctx);
    void sync(Cycle now) override;
    Cycle next_event() const override { return busy_until_; }
    // Sector n's offset in flash and its size (RM0383 Table 4).
    static std::uint32_t sector_offset(unsigned n);
    static std::uint32_t sector_size(unsigned n);
    static unsigned sector_of(std::uint32_t offset);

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
    // The report of a LATENCY below min_latency(hclk_hz), in words.
    std::string latency_problem(std::uint64_t hclk_hz) const;

  private:
    std::uint32_t read_word(std::uint32_t offset, const AccessContext &ctx);
    void write_word(std::uint32_t offset, std::uint32_t value, std::uint32_t lanes,
                    const AccessContext &ctx);
    void write_acr(std::uint32_t value, const AccessContext &ctx);
    void write_key(std::uint32_t value, const AccessContext &ctx);
    void write_optkey(std::uint32_t value, const AccessContext &ctx);
    void write_cr(std::uint32_t value, const AccessContext &ctx);
    void write_optcr(std::uint32_t value, const AccessContext &ctx);
    void start(const AccessContext &ctx);  // STRT: an erase
    void erase(std::uint32_t offset, std::uint32_t size);
    bool protected_sector(unsigned n) const { return ((optcr_ >> (16 + n)) & 1u) == 0; }
    void busy_for(Cycle now, std::uint64_t microseconds);
    void fail(std::uint32_t flags);
    void update_line();
    unsigned psize_bytes() const { return 1u << ((cr_ >> 8) & 3u); }

    Reporter report_;
    const ClockTree *clocks_;
    std::span<std::uint8_t> memory_;
    Cycle busy_until_ = kNever;
    std::uint32_t acr_ = 0, sr_ = 0, cr_ = 0, optcr_ = 0;
    unsigned key_step_ = 0, optkey_step_ = 0;
    bool cr_locked_for_good_ = false;  // wrong key: no unlocking until reset
};

}  // namespace corvale::sim
