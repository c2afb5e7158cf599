// The Cortex-M4 System Control Block (ARMv7-M B3.2, Cortex-M4 r0p1) from CPUID to the
// feature registers, CPACR at 0xE000ED88, and the FP context registers FPCCR, FPCAR and FPDSCR
// at 0xE000EF34 (B3.2.20-22), which the board routes here.
//
// ICSR, AIRCR.PRIGROUP, SHPR1-3 and SHCSR show and change the board's ExceptionState (pending,
// active, enables, priorities); record_fault() sets the fault status and address registers (all
// write-1-to-clear). SYSRESETREQ is handed to the board (on_reset_request); VECTCLRACTIVE
// clears every active bit (IPSR is the board's: it is for a debugger, with the core halted). Stored
// for the board to honour: VTOR, CCR, SCR (SLEEPONEXIT, SEVONPEND), CPACR, FPCCR (ASPEN, LSPEN,
// LSPACT), FPCAR, FPDSCR. Not modelled (reported): VECTRESET, SCR SLEEPDEEP (the chip's Stop and
// Standby modes; the core sleeps as in Sleep mode). FPCCR.ASPEN clear is stored
// only: Unicorn sets CONTROL.FPCA at an FP instruction whatever it holds.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "corvale/sim/model.h"
#include "periph/exception_state.h"
#include "periph/reporter.h"

namespace corvale::sim {

class Scb : public Peripheral {
  public:
    enum Offset : std::uint32_t {
        CPUID = 0x00,
        ICSR = 0x04,
        VTOR = 0x08,
        AIRCR = 0x0C,
        SCR = 0x10,
        CCR = 0x14,
        SHPR1 = 0x18,
        SHPR2 = 0x1C,
        SHPR3 = 0x20,
        SHCSR = 0x24,
        CFSR = 0x28,
        HFSR = 0x2C,
        DFSR = 0x30,
        MMFAR = 0x34,
        BFAR = 0x38,
        AFSR = 0x3C,
        ID_PFR0 = 0x40,
        ID_PFR1 = 0x44,
        ID_DFR0 = 0x48,
        ID_AFR0 = 0x4C,
        ID_MMFR0 = 0x50,
        ID_MMFR1 = 0x54,
        ID_MMFR2 = 0x58,
        ID_MMFR3 = 0x5C,
        ID_ISAR0 = 0x60,
        ID_ISAR1 = 0x64,
        ID_ISAR2 = 0x68,
        ID_ISAR3 = 0x6C,
        ID_ISAR4 = 0x70,
        CPACR = 0x88,
        FPCCR = 0x234,
        FPCAR = 0x238,
        FPDSCR = 0x23C,
    };
    static constexpr std::uint32_t kBase = 0xE000'ED00;
    static constexpr std::uint32_t kCpuid = 0x410F'C241;  // Arm Cortex-M4 r0p1

    static constexpr std::uint32_t kFpccrLspact = 1u << 0, kFpccrLspen = 1u << 30,
                                   kFpccrAspen = 1u << 31;
    static constexpr std::uint32_t kScrSleepOnExit = 1u << 1, kScrSevOnPend = 1u << 4;

    Scb(DiagnosticSink diag, ExceptionState &exceptions);

    // Set by the board (optional): a SYSRESETREQ write.
    std::function<void(Cycle)> on_reset_request;
    std::function<void()> on_ccr_write;  // after a write to CCR (its traps may have changed)

    const char *name() const override { return "SCB"; }
    std::uint32_t base() const override { return kBase; }
    std::uint32_t size() const override { return 0x90; }
    void reset() override;
    std::uint32_t read(std::uint32_t offset, unsigned size, const AccessContext &ctx) override;
    void write(std::uint32_t offset, unsigned size, std::uint32_t value,
               const AccessContext &ctx) override;

    std::uint32_t cpacr() const { return cpacr_; }
    std::uint32_t vtor() const { return vtor_; }
    std::uint32_t shcsr() const { return exceptions_.shcsr(); }
    std::uint32_t ccr() const { return ccr_; }
    std::uint32_t scr() const { return scr_; }
    std::uint32_t fpccr() const { return fpccr_; }
    std::uint32_t fpcar() const { return fpcar_; }
    std::uint32_t fpdscr() const { return fpdscr_; }
    // The board's lazy FP stacking: LSPACT and the frame's FP area.
    void set_lazy_state(bool lspact, std::uint32_t fpcar);
    std::uint32_t cfsr() const { return cfsr_; }
    std::uint32_t hfsr() const { return hfsr_; }
    std::uint8_t priority(unsigned exception_number) const;  // SHPR byte of exceptions 4..15
    // Sets fault status bits and, when given, the fault address with MMARVALID/BFARVALID.
    void record_fault(std::uint32_t cfsr_bits, std::uint32_t hfsr_bits,
                      std::optional<std::uint32_t> bfar, std::optional<std::uint32_t> mmfar);

  private:
    std::uint32_t read_word(std::uint32_t offset, const AccessContext &ctx);
    void write_word(std::uint32_t offset, std::uint32_t value, std::uint32_t lanes,
                    const AccessContext &ctx);
    void write_icsr(std::uint32_t value, const AccessContext &ctx);
    void write_aircr(std::uint32_t value, const AccessContext &ctx);
    void write_cpacr(std::uint32_t value, const AccessContext &ctx);
    static bool byte_accessible(std::uint32_t offset);

    std::uint32_t shpr(unsigned index) const;
    void write_shpr(unsigned index, std::uint32_t value);
    std::uint32_t icsr(Cycle now) const;

    Reporter report_;
    ExceptionState &exceptions_;
    std::uint32_t vtor_ = 0, scr_ = 0, ccr_ = 0;
    std::uint32_t cfsr_ = 0, hfsr_ = 0, dfsr_ = 0, mmfar_ = 0, bfar_ = 0;
    std::uint32_t cpacr_ = 0, fpccr_ = 0, fpcar_ = 0, fpdscr_ = 0;
};

}  // namespace corvale::sim
