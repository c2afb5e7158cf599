/*
 * Runs the RCC registers and derives the clock tree from them. Guest writes are merged to a full
 * word and passed to the code for that register; changes to CR, PLLCFGR or CFGR end in
 * update_switch, which moves SWS once the requested source is ready, and then clock_changed, which
 * checks bus limits and tells the board. Start-up uses no timer: HSE, the PLLs and LSI become
 * ready as a side effect of the guest reading CR or CSR. Clock queries follow SWS, the source in
 * use, not SW, the one asked for.
 */
#include "periph/rcc.h"

#include <string>

#include "periph/bus_lanes.h"

namespace corvale::sim {

namespace {
// CR (RM0383 6.3.1): HSITRIM resets to 16; HSICAL is factory-programmed, this chip's is 0x5C.
constexpr std::uint32_t kHsiTrimMask = 0x1F << 3, kHsiTrimReset = 0x10 << 3, kHsiCal = 0x5C << 8;
constexpr std::uint32_t kCrWritable =
    0x0001 | kHsiTrimMask | (1u << 16) | (1u << 18) | (1u << 19) | (1u << 24) | (1u << 26);
// PLLCFGR (6.3.2): PLLM 5:0, PLLN 14:6, PLLP 17:16, PLLSRC 22, PLLQ 27:24. Bit 29 is reserved but
// set at reset; it reads back as written.
constexpr std::uint32_t kPllcfgrFields = 0x0F43'7FFF, kPllcfgrBit29 = 1u << 29;
constexpr std::uint32_t kPllSrcHse = 1u << 22;
// CFGR (6.3.3): SWS 3:2 read-only, bits 9:8 reserved.
constexpr std::uint32_t kCfgrWritable = 0xFFFF'FCF3, kCfgrSws = 0xC;
// CIR (6.3.4): ready flags 5:0 and CSSF 7 read-only, enables 13:8, clears 21:16 and 23.
constexpr std::uint32_t kCirFlags = 0xBF, kCirEnables = 0x3F00;
// Bit n of CIR is a flag, n + 8 its enable and n + 16 its clear: the PLL has 4, 12 and 20.
constexpr unsigned kLsiFlag = 0, kHsiFlag = 2, kHseFlag = 3, kPllFlag = 4, kPllI2sFlag = 5;
// The blocks the F411 has on each bus (6.3.5-6.3.16); the same bits reset, enable and enable in
// low-power mode. AHB1 has no CCM RAM on this part: bit 20 is reserved.
constexpr std::uint32_t kAhb1Blocks = 0x0060'109F, kAhb2Blocks = 0x0000'0080,
                        kApb1Blocks = 0x10E2'C80F, kApb2Blocks = 0x0017'7931;
constexpr std::uint32_t kAhb1LpOnly = (1u << 15) | (1u << 16);  // FLITFLPEN, SRAM1LPEN
// BDCR (6.3.20): LSEON 0, LSEBYP 2, LSEMOD 3, RTCSEL 9:8, RTCEN 15, BDRST 16.
constexpr std::uint32_t kBdcrWritable = 0x0001'830D;
// CSR (6.3.21): LSION 0, LSIRDY 1, RMVF 24, reset flags 31:25.
constexpr std::uint32_t kCsrLsiOn = 1u << 0, kCsrLsiRdy = 1u << 1, kCsrRmvf = 1u << 24,
                        kCsrReset = 0x0E00'0000;
constexpr std::uint32_t kSscgrWritable = 0xCFFF'FFFF, kSscgEn = 1u << 31;
constexpr std::uint32_t kPllI2sWritable = 0x7000'7FFF, kPllI2sReset = 0x2000'3010;
constexpr std::uint32_t kDckcfgrWritable = Rcc::kDckcfgrTimpre;

// Encodings 0 to 7 leave the clock undivided. There is no divide by 32, so a plain shift can't
// replace the table: 11 gives 16 and 12 gives 64.
unsigned hpre_divider(std::uint32_t cfgr) {
    const unsigned hpre = (cfgr >> 4) & 0xF;
    static constexpr unsigned kDiv[] = {2, 4, 8, 16, 64, 128, 256, 512};
    return hpre < 8 ? 1 : kDiv[hpre - 8];
}

// Takes the 3-bit field already shifted down: 3 or less gives 1, 4 gives 1 << 1 = 2 and 7 gives 1
// << 4 = 16.
unsigned ppre_divider(unsigned field) {
    return field < 4 ? 1 : 1u << (field - 3);
}

std::string mhz(std::uint64_t hz) {
    return std::to_string(hz / 1e6).substr(0, 6) + " MHz";
}
}  // namespace

// An empty hse_ready_after_reads makes an HSE that never becomes ready; 0 and 1 both make it ready
// on the first CR read after HSEON.
Rcc::Rcc(DiagnosticSink diag, std::uint64_t hse_hz, std::optional<unsigned> hse_ready_after_reads)
    : report_(std::move(diag), "RCC", kBase),
      hse_hz_(hse_hz),
      hse_ready_after_reads_(hse_ready_after_reads) {
    reset();
}

// Sets the registers directly and calls neither clock callback, so a rate that a listener has kept
// is not refreshed from here.
void Rcc::reset() {
    cr_ = kCrHsiOn | kCrHsiRdy | kHsiTrimReset | kHsiCal;
    // M = 16, N = 192, P = 2, Q = 4 from HSI: 16 MHz * 192 / (16 * 2) = 96 MHz, though the PLL
    // stays off until PLLON.
    pllcfgr_ = 0x2400'3010;
    cfgr_ = cir_ = 0;
    ahb1rstr_ = ahb2rstr_ = apb1rstr_ = apb2rstr_ = 0;
    ahb1enr_ = ahb2enr_ = apb1enr_ = apb2enr_ = 0;
    ahb1lpenr_ = kAhb1Blocks | kAhb1LpOnly;
    ahb2lpenr_ = kAhb2Blocks;
    apb1lpenr_ = kApb1Blocks;
    apb2lpenr_ = kApb2Blocks;
    bdcr_ = 0;
    csr_ = kCsrReset;
    sscgr_ = 0;
    plli2scfgr_ = kPllI2sReset;
    dckcfgr_ = 0;
    cr_reads_since_hseon_ = 0;
    lsi_pending_ = false;
    // Needs cfgr_ already cleared: it then gives HSI undivided, 16 MHz, the base the next
    // clock_changed() compares with.
    last_hclk_ = hclk_hz();
    last_apb1_ = last_apb2_ = 1;
}

// ---- Clock tree ----

std::uint64_t Rcc::pll_output_hz() const {
    // Works from PLLCFGR alone, whether or not the PLL is on or locked, which lets on_cr_read()
    // ask for the rate before it grants the lock.
    const std::uint64_t m = pllcfgr_ & 0x3F, n = (pllcfgr_ >> 6) & 0x1FF;
    const std::uint64_t p = 2 * (((pllcfgr_ >> 16) & 3) + 1);
    if (m == 0) return 0;
    const std::uint64_t input = (pllcfgr_ & kPllSrcHse) ? hse_hz_ : kHsiHz;
    return input * n / (m * p);
}

std::uint64_t Rcc::sysclk_hz() const {
    switch ((cfgr_ & kCfgrSws) >> 2) {
        case 1:
            return hse_hz_;
        case 2:
            return pll_output_hz();
        default:
            return kHsiHz;
    }
}

std::uint64_t Rcc::hclk_hz() const {
    return sysclk_hz() / hpre_divider(cfgr_);
}
unsigned Rcc::apb1_divider() const {
    return ppre_divider((cfgr_ >> 10) & 7);
}
unsigned Rcc::apb2_divider() const {
    return ppre_divider((cfgr_ >> 13) & 7);
}

bool Rcc::clock_enabled(std::uint32_t reg, unsigned bit) const {
    const std::uint32_t *enables = enable_register(reg);
    // The range test comes first because shifting a 32-bit value by 32 or more is undefined. An
    // offset that isn't an enable register counts as gated off.
    return bit < 32 && enables && ((*enables >> bit) & 1u);
}

const std::uint32_t *Rcc::enable_register(std::uint32_t reg) const {
    switch (reg) {
        case AHB1ENR:
            return &ahb1enr_;
        case AHB2ENR:
            return &ahb2enr_;
        case APB1ENR:
            return &apb1enr_;
        case APB2ENR:
            return &apb2enr_;
        default:
            return nullptr;
    }
}

bool Rcc::source_ready(unsigned sw) const {
    switch (sw) {
        case 0:
            return cr_ & kCrHsiRdy;
        case 1:
            return cr_ & kCrHseRdy;
        case 2:
            return cr_ & kCrPllRdy;
        default:
            return false;  // 11 is not a clock source
    }
}

bool Rcc::hse_drives_sysclk() const {
    const unsigned sws = (cfgr_ & kCfgrSws) >> 2;
    return sws == 1 || (sws == 2 && (pllcfgr_ & kPllSrcHse));
}

// ---- State changes ----

void Rcc::set_cr_ready(std::uint32_t rdy_bit, bool ready) {
    // Only the change from not ready to ready may raise the CIR flag; without this test a flag the
    // guest had cleared would return at the next CR read.
    const bool was = cr_ & rdy_bit;
    cr_ = ready ? cr_ | rdy_bit : cr_ & ~rdy_bit;
    if (!ready || was) return;
    // A ready flag in CIR is set only when its interrupt is enabled.
    unsigned flag = 0;
    switch (rdy_bit) {
        case kCrHsiRdy:
            flag = kHsiFlag;
            break;
        case kCrHseRdy:
            flag = kHseFlag;
            break;
        case kCrPllRdy:
            flag = kPllFlag;
            break;
        case kCrPllI2sRdy:
            flag = kPllI2sFlag;
            break;
        default:
            return;
    }
    if (cir_ & (1u << (flag + 8))) cir_ |= 1u << flag;
}

void Rcc::update_pll_lock() {
    // Both PLLs take their input from PLLSRC; without it they lose lock.
    const bool input = (pllcfgr_ & kPllSrcHse) ? (cr_ & kCrHseRdy) : (cr_ & kCrHsiRdy);
    // This only drops a lock; on_cr_read() grants one. Switching PLLSRC to an HSE that isn't ready
    // therefore clears both PLL ready flags at once.
    if (!(cr_ & kCrPllOn) || !input) set_cr_ready(kCrPllRdy, false);
    if (!(cr_ & kCrPllI2sOn) || !input) set_cr_ready(kCrPllI2sRdy, false);
}

void Rcc::on_cr_read(const AccessContext &ctx) {
    // HSE is handled before the PLL input is worked out, so the read that makes HSE ready can also
    // lock a PLL fed by it.
    if ((cr_ & kCrHseOn) && !(cr_ & kCrHseRdy) && hse_ready_after_reads_) {
        if (++cr_reads_since_hseon_ >= *hse_ready_after_reads_) set_cr_ready(kCrHseRdy, true);
    }
    // A PLL locks by the first read after it was switched on with its input running.
    const bool input = (pllcfgr_ & kPllSrcHse) ? (cr_ & kCrHseRdy) : (cr_ & kCrHsiRdy);
    // A PLLM or PLLN of 0 gives no VCO at all: such a PLL never locks.
    if (input && (cr_ & kCrPllOn) && pll_output_hz() > 0) set_cr_ready(kCrPllRdy, true);
    if (input && (cr_ & kCrPllI2sOn)) set_cr_ready(kCrPllI2sRdy, true);
    update_switch(ctx);
}

void Rcc::update_switch(const AccessContext &ctx) {
    const unsigned sw = cfgr_ & 3, sws = (cfgr_ & kCfgrSws) >> 2;
    // If the source isn't ready, SW keeps the request and SWS stays; later CR reads and writes of
    // CR, PLLCFGR or CFGR try again. SW = 3 is never ready, so SWS keeps its old source.
    if (sw != sws && source_ready(sw)) {
        cfgr_ = (cfgr_ & ~kCfgrSws) | (sw << 2);
        if (sysclk_hz() > kMaxSysclkHz) {
            report_.guest_error(
                ctx, CFGR,
                "system clock switched to " + mhz(sysclk_hz()) + ", above the F411's 100 MHz");
        }
    }
    // Called even without a switch, because a CFGR write may have changed only a prescaler and a
    // PLLCFGR write the PLL's rate.
    clock_changed(ctx);
}

void Rcc::clock_changed(const AccessContext &ctx) {
    const std::uint64_t hclk = hclk_hz();
    const unsigned apb1 = apb1_divider(), apb2 = apb2_divider();
    // This runs on every CR read, so the limits are checked only after a change; otherwise a
    // polling loop would repeat the same report.
    const bool changed = hclk != last_hclk_ || apb1 != last_apb1_ || apb2 != last_apb2_;
    if (changed && hclk / apb1 > 50'000'000) {
        report_.guest_error(ctx, CFGR, "APB1 clock " + mhz(hclk / apb1) + ", above 50 MHz");
    }
    if (changed && hclk / apb2 > 100'000'000) {
        report_.guest_error(ctx, CFGR, "APB2 clock " + mhz(hclk / apb2) + ", above 100 MHz");
    }
    const bool buses = apb1 != last_apb1_ || apb2 != last_apb2_;
    last_apb1_ = apb1;
    last_apb2_ = apb2;
    // The bus callback runs before the HCLK one when both change. A change of HCLK alone calls
    // just on_clock_change, so a listener that follows timer rates needs both.
    if (buses && on_bus_clock_change) on_bus_clock_change(ctx.cycle);
    if (hclk == last_hclk_) return;
    last_hclk_ = hclk;
    if (on_clock_change) on_clock_change(ctx.cycle);
}

void Rcc::check_pll_config(const AccessContext &ctx) const {
    const std::uint64_t m = pllcfgr_ & 0x3F, n = (pllcfgr_ >> 6) & 0x1FF,
                        q = (pllcfgr_ >> 24) & 0xF;
    const std::uint64_t input = (pllcfgr_ & kPllSrcHse) ? hse_hz_ : kHsiHz;
    std::string problem;
    // The first failing test wins, and this one has to lead, since the later tests divide by M.
    if (m < 2) {
        problem = "PLLM below 2";
    } else if (n < 50 || n > 432) {
        problem = "PLLN outside 50..432";
    } else if (q < 2) {
        problem = "PLLQ below 2";
    } else if (input / m < 1'000'000 || input / m > 2'000'000) {
        problem = "VCO input " + mhz(input / m) + " outside 1..2 MHz";
    } else if (input * n / m < 100'000'000 || input * n / m > 432'000'000) {
        // With a 16 MHz input and M = 16 the VCO input is 1 MHz; N = 192 gives 192 MHz and passes,
        // N = 60 gives 60 MHz and is reported.
        problem = "VCO output " + mhz(input * n / m) + " outside 100..432 MHz";
    }
    // Only reports: a PLL outside these limits can still lock and run, at the rate pll_output_hz()
    // works out.
    if (!problem.empty()) report_.guest_error(ctx, PLLCFGR, "PLL switched on with " + problem);
}

// ---- Register access ----

std::uint32_t Rcc::current(std::uint32_t offset) const {
    switch (offset) {
        case CR:
            return cr_;
        case PLLCFGR:
            return pllcfgr_;
        case CFGR:
            return cfgr_;
        case CIR:
            return cir_;
        case AHB1RSTR:
            return ahb1rstr_;
        case AHB2RSTR:
            return ahb2rstr_;
        case APB1RSTR:
            return apb1rstr_;
        case APB2RSTR:
            return apb2rstr_;
        case AHB1ENR:
            return ahb1enr_;
        case AHB2ENR:
            return ahb2enr_;
        case APB1ENR:
            return apb1enr_;
        case APB2ENR:
            return apb2enr_;
        case AHB1LPENR:
            return ahb1lpenr_;
        case AHB2LPENR:
            return ahb2lpenr_;
        case APB1LPENR:
            return apb1lpenr_;
        case APB2LPENR:
            return apb2lpenr_;
        case BDCR:
            return bdcr_;
        case CSR:
            return csr_;
        case SSCGR:
            return sscgr_;
        case PLLI2SCFGR:
            return plli2scfgr_;
        case DCKCFGR:
            return dckcfgr_;
        default:
            return 0;
    }
}

// Separates an offset with no register from a register that holds 0, which current() can't show. A
// new register has to be added here, in current() and in the switch of write().
static bool has_register(std::uint32_t offset) {
    switch (offset) {
        case Rcc::CR:
        case Rcc::PLLCFGR:
        case Rcc::CFGR:
        case Rcc::CIR:
        case Rcc::AHB1RSTR:
        case Rcc::AHB2RSTR:
        case Rcc::APB1RSTR:
        case Rcc::APB2RSTR:
        case Rcc::AHB1ENR:
        case Rcc::AHB2ENR:
        case Rcc::APB1ENR:
        case Rcc::APB2ENR:
        case Rcc::AHB1LPENR:
        case Rcc::AHB2LPENR:
        case Rcc::APB1LPENR:
        case Rcc::APB2LPENR:
        case Rcc::BDCR:
        case Rcc::CSR:
        case Rcc::SSCGR:
        case Rcc::PLLI2SCFGR:
        case Rcc::DCKCFGR:
            return true;
        default:
            return false;
    }
}

std::uint32_t Rcc::read(std::uint32_t offset, unsigned size, const AccessContext &ctx) {
    const std::uint32_t off = word_offset(offset);
    if (!has_register(off)) {
        report_.no_register(ctx, offset, false);
        return 0;
    }
    // The side effects come before current(), so the read that completes a start-up already
    // returns the ready flag.
    if (off == CR) on_cr_read(ctx);
    if (off == CSR && lsi_pending_) {
        csr_ |= kCsrLsiRdy;
        lsi_pending_ = false;
        if (cir_ & (1u << (kLsiFlag + 8))) cir_ |= 1u << kLsiFlag;
    }
    return lane_read(current(off), offset, size);
}

void Rcc::write(std::uint32_t offset, unsigned size, std::uint32_t value,
                const AccessContext &ctx) {
    const std::uint32_t off = word_offset(offset);
    if (!has_register(off)) {
        report_.no_register(ctx, offset, true);
        return;
    }
    // Unwritten byte lanes keep what the register reads (write-only clear bits read 0).
    const std::uint32_t v = lane_merge(current(off), offset, size, value);
    switch (off) {
        case CR:
            write_cr(v, ctx);
            break;
        case PLLCFGR:
            write_pllcfgr(v, ctx);
            break;
        case CFGR:
            write_cfgr(v, ctx);
            break;
        case CIR:
            // cir_ holds no clear bits, so a byte write to the enables merges zeros into bits 16
            // to 23 and clears no flag.
            write_cir(lane_merge(cir_ & (kCirFlags | kCirEnables), offset, size, value), ctx);
            break;
        case AHB1RSTR:
            write_reset(ahb1rstr_, off, v & kAhb1Blocks, ctx);
            break;
        case AHB2RSTR:
            write_reset(ahb2rstr_, off, v & kAhb2Blocks, ctx);
            break;
        case APB1RSTR:
            write_reset(apb1rstr_, off, v & kApb1Blocks, ctx);
            break;
        case APB2RSTR:
            write_reset(apb2rstr_, off, v & kApb2Blocks, ctx);
            break;
        case AHB1ENR:
            write_enable(ahb1enr_, off, kAhb1Blocks, v, ctx);
            break;
        case AHB2ENR:
            write_enable(ahb2enr_, off, kAhb2Blocks, v, ctx);
            break;
        case APB1ENR:
            write_enable(apb1enr_, off, kApb1Blocks, v, ctx);
            break;
        case APB2ENR:
            write_enable(apb2enr_, off, kApb2Blocks, v, ctx);
            break;
        case AHB1LPENR:
            write_enable(ahb1lpenr_, off, kAhb1Blocks | kAhb1LpOnly, v, ctx);
            break;
        case AHB2LPENR:
            write_enable(ahb2lpenr_, off, kAhb2Blocks, v, ctx);
            break;
        case APB1LPENR:
            write_enable(apb1lpenr_, off, kApb1Blocks, v, ctx);
            break;
        case APB2LPENR:
            write_enable(apb2lpenr_, off, kApb2Blocks, v, ctx);
            break;
        case BDCR:
            bdcr_ = v & kBdcrWritable;
            report_.not_modelled(ctx, off, "backup domain (LSE, RTC): BDCR write has no effect");
            break;
        case CSR:
            write_csr(v);
            break;
        case SSCGR:
            sscgr_ = v & kSscgrWritable;
            if (sscgr_ & kSscgEn) report_.not_modelled(ctx, off, "spread-spectrum clocking");
            break;
        case PLLI2SCFGR:
            if (cr_ & kCrPllI2sOn) {
                report_.guest_error(ctx, off, "PLLI2SCFGR written while PLLI2S is on");
            }
            plli2scfgr_ = v & kPllI2sWritable;
            break;
        case DCKCFGR: {
            // TIMPRE isn't among the values clock_changed() compares, so the old state is kept
            // here and the callback is made directly, and only on a real change.
            const bool timpre = timers_prescaler_select();
            dckcfgr_ = v & kDckcfgrWritable;
            if (timpre != timers_prescaler_select() && on_bus_clock_change) {
                on_bus_clock_change(ctx.cycle);
            }
            break;
        }
        default:
            break;
    }
}

void Rcc::write_cr(std::uint32_t value, const AccessContext &ctx) {
    std::uint32_t next = (cr_ & ~kCrWritable) | (value & kCrWritable);
    const unsigned sws = (cfgr_ & kCfgrSws) >> 2;
    const bool hsi_in_use = sws == 0 || (sws == 2 && !(pllcfgr_ & kPllSrcHse));
    if (!(next & kCrHsiOn) && hsi_in_use) {
        report_.guest_error(ctx, CR, "HSION cleared while HSI clocks the system; it stays on");
        next |= kCrHsiOn;
    }
    if (!(next & kCrHseOn) && (cr_ & kCrHseOn) && hse_drives_sysclk()) {
        report_.guest_error(ctx, CR, "HSEON cleared while HSE clocks the system; it stays on");
        next |= kCrHseOn;
    }
    if (!(next & kCrPllOn) && (cr_ & kCrPllOn) && sws == 2) {
        report_.guest_error(ctx, CR, "PLLON cleared while the PLL clocks the system; it stays on");
        next |= kCrPllOn;
    }
    if (((next ^ cr_) & kCrHseByp) && (cr_ & kCrHseOn)) {
        report_.guest_error(ctx, CR, "HSEBYP changed while HSEON is set; ignored");
        next = (next & ~kCrHseByp) | (cr_ & kCrHseByp);
    }
    if ((next & kCrCssOn) && !(cr_ & kCrCssOn)) {
        report_.not_modelled(ctx, CR, "clock security system (CSSON)");
    }
    const std::uint32_t rising = next & ~cr_;
    cr_ = next;
    if (rising & kCrHseOn) cr_reads_since_hseon_ = 0;
    // The ready flags of HSE and HSI must be settled before update_pll_lock(), which looks at
    // them: clearing HSEON under a PLL fed by HSE drops HSERDY and PLLRDY in the same write.
    if (!(cr_ & kCrHseOn)) set_cr_ready(kCrHseRdy, false);
    set_cr_ready(kCrHsiRdy, cr_ & kCrHsiOn);
    if (rising & kCrPllOn) check_pll_config(ctx);
    update_pll_lock();
    update_switch(ctx);
}

void Rcc::write_pllcfgr(std::uint32_t value, const AccessContext &ctx) {
    if (value & ~(kPllcfgrFields | kPllcfgrBit29)) {
        report_.guest_error(ctx, PLLCFGR, "reserved bits set (15, 21:18, 23, 31:30, 28)");
    }
    // The write is reported but still takes effect: if the PLL clocks the system, its new rate is
    // passed on at once through update_switch().
    if (cr_ & kCrPllOn) {
        report_.guest_error(ctx, PLLCFGR, "PLLCFGR written while the PLL is on");
    }
    pllcfgr_ = value & (kPllcfgrFields | kPllcfgrBit29);
    update_pll_lock();
    update_switch(ctx);
}

void Rcc::write_cfgr(std::uint32_t value, const AccessContext &ctx) {
    if (value & 0x300) report_.guest_error(ctx, CFGR, "reserved bits 9:8 set");
    if ((value & 3) == 3) report_.guest_error(ctx, CFGR, "SW = 11 is not a clock source");
    // SWS is kept from the old value because update_switch() alone moves it. SW and the prescalers
    // are stored together, so a write that changes both, with the source ready, gives one rate
    // change with no step in between.
    cfgr_ = (cfgr_ & kCfgrSws) | (value & kCfgrWritable);
    update_switch(ctx);
}

void Rcc::write_cir(std::uint32_t value, const AccessContext &ctx) {
    const std::uint32_t enables = value & kCirEnables;
    if (enables & ~cir_) report_.not_modelled(ctx, CIR, "RCC interrupt to the NVIC");
    std::uint32_t flags = cir_ & kCirFlags;
    flags &= ~((value >> 16) & kCirFlags);  // LSIRDYC..PLLI2SRDYC, CSSC clear their flags
    // Writing 0x0010'1000 clears flag 4 and leaves enable 12 as the one enable set; ones written
    // to the flag bits themselves are ignored.
    cir_ = flags | enables;
}

void Rcc::write_enable(std::uint32_t &reg, std::uint32_t offset, std::uint32_t valid,
                       std::uint32_t value, const AccessContext &ctx) {
    if (value & ~valid) report_.guest_error(ctx, offset, "enable bit of a block the F411 lacks");
    reg = value & valid;
}

void Rcc::write_reset(std::uint32_t &reg, std::uint32_t offset, std::uint32_t value,
                      const AccessContext &ctx) {
    // With 0b01 stored, writing 0b11 resets just the block of bit 1; a bit must be written 0
    // before its next 1 counts.
    const std::uint32_t rising = value & ~reg;
    reg = value;  // a block stays in reset while its bit is 1
    for (unsigned bit = 0; bit < 32; ++bit) {
        if (!((rising >> bit) & 1u)) continue;
        if (on_block_reset) {
            on_block_reset(offset, bit, ctx.cycle);
        } else {
            report_.not_modelled(ctx, offset, "peripheral reset, bit " + std::to_string(bit));
        }
    }
}

void Rcc::write_csr(std::uint32_t value) {
    if (value & kCsrRmvf) csr_ &= ~kCsrResetFlags;
    const bool lsi_on = value & kCsrLsiOn;
    // Needs the LSION bit as it was, so csr_ takes the new one last. Writing 1 again while LSI
    // runs doesn't restart the wait.
    if (lsi_on && !(csr_ & kCsrLsiOn)) lsi_pending_ = true;
    if (!lsi_on) {
        // Switching off also cancels a start not yet seen by a CSR read; otherwise LSIRDY would
        // come up with LSI off.
        csr_ &= ~kCsrLsiRdy;
        lsi_pending_ = false;
    }
    csr_ = (csr_ & ~kCsrLsiOn) | (lsi_on ? kCsrLsiOn : 0);
}

}  // namespace corvale::sim
