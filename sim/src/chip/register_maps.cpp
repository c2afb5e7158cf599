/*
 * Turns a block's kind and a byte offset into the name of the register there. register_at() rounds
 * the offset down to its word, searches the table fixed() picks for the kind, and falls back on
 * indexed(), which computes the names of registers that repeat in arrays. When neither knows the
 * word, the result is an empty string. The tables are compile-time constants, so lookups share no
 * changing state and need no set-up.
 */
#include "chip/register_maps.h"

#include <fmt/format.h>

#include <span>

namespace corvale::sim::chip {
namespace {

// One named word of a block. The search in register_at() is linear and stops at the first match,
// so the order of a table's entries is free, but a second entry with the same offset would never
// be reached.
struct Reg {
    // From the start of the block, in bytes. It must be a multiple of 4, because it is compared
    // with an offset already rounded down to a word.
    std::uint32_t offset;
    const char *name;
};

// clang-format off
// General-purpose and advanced-control timers (RM0383 12.4.21, 13.4.21, 14.4.17...): one map,
// each timer decoding the registers it has.
constexpr Reg kTimer[] = {{0x00, "CR1"}, {0x04, "CR2"}, {0x08, "SMCR"}, {0x0C, "DIER"}, {0x10, "SR"},
    {0x14, "EGR"}, {0x18, "CCMR1"}, {0x1C, "CCMR2"}, {0x20, "CCER"}, {0x24, "CNT"}, {0x28, "PSC"},
    {0x2C, "ARR"}, {0x30, "RCR"}, {0x34, "CCR1"}, {0x38, "CCR2"}, {0x3C, "CCR3"}, {0x40, "CCR4"},
    {0x44, "BDTR"}, {0x48, "DCR"}, {0x4C, "DMAR"}, {0x50, "OR"}};
// The backup registers from 0x50 on are not listed here; indexed() numbers them.
constexpr Reg kRtc[] = {{0x00, "TR"}, {0x04, "DR"}, {0x08, "CR"}, {0x0C, "ISR"}, {0x10, "PRER"},
    {0x14, "WUTR"}, {0x18, "CALIBR"}, {0x1C, "ALRMAR"}, {0x20, "ALRMBR"}, {0x24, "WPR"},
    {0x28, "SSR"}, {0x2C, "SHIFTR"}, {0x30, "TSTR"}, {0x34, "TSDR"}, {0x38, "TSSSR"},
    {0x3C, "CALR"}, {0x40, "TAFCR"}, {0x44, "ALRMASSR"}, {0x48, "ALRMBSSR"}};
constexpr Reg kWwdg[] = {{0x00, "CR"}, {0x04, "CFR"}, {0x08, "SR"}};
constexpr Reg kIwdg[] = {{0x00, "KR"}, {0x04, "PR"}, {0x08, "RLR"}, {0x0C, "SR"}};
// Also names the registers of the I2S2ext and I2S3ext rows, which are of the same kind.
constexpr Reg kSpi[] = {{0x00, "CR1"}, {0x04, "CR2"}, {0x08, "SR"}, {0x0C, "DR"}, {0x10, "CRCPR"},
    {0x14, "RXCRCR"}, {0x18, "TXCRCR"}, {0x1C, "I2SCFGR"}, {0x20, "I2SPR"}};
constexpr Reg kUsart[] = {{0x00, "SR"}, {0x04, "DR"}, {0x08, "BRR"}, {0x0C, "CR1"}, {0x10, "CR2"},
    {0x14, "CR3"}, {0x18, "GTPR"}};
constexpr Reg kI2c[] = {{0x00, "CR1"}, {0x04, "CR2"}, {0x08, "OAR1"}, {0x0C, "OAR2"}, {0x10, "DR"},
    {0x14, "SR1"}, {0x18, "SR2"}, {0x1C, "CCR"}, {0x20, "TRISE"}, {0x24, "FLTR"}};
constexpr Reg kPwr[] = {{0x00, "CR"}, {0x04, "CSR"}};
// The last two entries are the ADC's common registers. They sit at 0x300 within the same 1 KB
// block, so they need no row of their own in the block table.
constexpr Reg kAdc[] = {{0x00, "SR"}, {0x04, "CR1"}, {0x08, "CR2"}, {0x0C, "SMPR1"}, {0x10, "SMPR2"},
    {0x14, "JOFR1"}, {0x18, "JOFR2"}, {0x1C, "JOFR3"}, {0x20, "JOFR4"}, {0x24, "HTR"}, {0x28, "LTR"},
    {0x2C, "SQR1"}, {0x30, "SQR2"}, {0x34, "SQR3"}, {0x38, "JSQR"}, {0x3C, "JDR1"}, {0x40, "JDR2"},
    {0x44, "JDR3"}, {0x48, "JDR4"}, {0x4C, "DR"}, {0x300, "CSR"}, {0x304, "CCR"}};
constexpr Reg kSdio[] = {{0x00, "POWER"}, {0x04, "CLKCR"}, {0x08, "ARG"}, {0x0C, "CMD"},
    {0x10, "RESPCMD"}, {0x14, "RESP1"}, {0x18, "RESP2"}, {0x1C, "RESP3"}, {0x20, "RESP4"},
    {0x24, "DTIMER"}, {0x28, "DLEN"}, {0x2C, "DCTRL"}, {0x30, "DCOUNT"}, {0x34, "STA"},
    {0x38, "ICR"}, {0x3C, "MASK"}, {0x48, "FIFOCNT"}};
constexpr Reg kSyscfg[] = {{0x00, "MEMRMP"}, {0x04, "PMC"}, {0x08, "EXTICR1"}, {0x0C, "EXTICR2"},
    {0x10, "EXTICR3"}, {0x14, "EXTICR4"}, {0x20, "CMPCR"}};
constexpr Reg kExti[] = {{0x00, "IMR"}, {0x04, "EMR"}, {0x08, "RTSR"}, {0x0C, "FTSR"},
    {0x10, "SWIER"}, {0x14, "PR"}};
constexpr Reg kGpio[] = {{0x00, "MODER"}, {0x04, "OTYPER"}, {0x08, "OSPEEDR"}, {0x0C, "PUPDR"},
    {0x10, "IDR"}, {0x14, "ODR"}, {0x18, "BSRR"}, {0x1C, "LCKR"}, {0x20, "AFRL"}, {0x24, "AFRH"}};
constexpr Reg kCrc[] = {{0x00, "DR"}, {0x04, "IDR"}, {0x08, "CR"}};
constexpr Reg kRcc[] = {{0x00, "CR"}, {0x04, "PLLCFGR"}, {0x08, "CFGR"}, {0x0C, "CIR"},
    {0x10, "AHB1RSTR"}, {0x14, "AHB2RSTR"}, {0x20, "APB1RSTR"}, {0x24, "APB2RSTR"},
    {0x30, "AHB1ENR"}, {0x34, "AHB2ENR"}, {0x40, "APB1ENR"}, {0x44, "APB2ENR"},
    {0x50, "AHB1LPENR"}, {0x54, "AHB2LPENR"}, {0x60, "APB1LPENR"}, {0x64, "APB2LPENR"},
    {0x70, "BDCR"}, {0x74, "CSR"}, {0x80, "SSCGR"}, {0x84, "PLLI2SCFGR"}, {0x8C, "DCKCFGR"}};
// Inside this unnamed namespace the name hides the Range kFlash of chip/memory_map.h, as kScs
// below hides the Range kScs. Code in the enclosing namespace would find both and not compile, so
// use these tables from within the unnamed namespace, as fixed() does.
constexpr Reg kFlash[] = {{0x00, "ACR"}, {0x04, "KEYR"}, {0x08, "OPTKEYR"}, {0x0C, "SR"},
    {0x10, "CR"}, {0x14, "OPTCR"}};
// Only the flag registers shared by the streams; the per-stream ones start at 0x10 and come from
// indexed().
constexpr Reg kDma[] = {{0x00, "LISR"}, {0x04, "HISR"}, {0x08, "LIFCR"}, {0x0C, "HIFCR"}};
constexpr Reg kOtgFs[] = {{0x000, "GOTGCTL"}, {0x004, "GOTGINT"}, {0x008, "GAHBCFG"},
    {0x00C, "GUSBCFG"}, {0x010, "GRSTCTL"}, {0x014, "GINTSTS"}, {0x018, "GINTMSK"},
    {0x01C, "GRXSTSR"}, {0x020, "GRXSTSP"}, {0x024, "GRXFSIZ"}, {0x028, "DIEPTXF0"},
    {0x02C, "HNPTXSTS"}, {0x038, "GCCFG"}, {0x03C, "CID"}, {0x100, "HPTXFSIZ"},
    {0x400, "HCFG"}, {0x404, "HFIR"}, {0x408, "HFNUM"}, {0x410, "HPTXSTS"}, {0x414, "HAINT"},
    {0x418, "HAINTMSK"}, {0x440, "HPRT"}, {0x800, "DCFG"}, {0x804, "DCTL"}, {0x808, "DSTS"},
    {0x810, "DIEPMSK"}, {0x814, "DOEPMSK"}, {0x818, "DAINT"}, {0x81C, "DAINTMSK"},
    {0x828, "DVBUSDIS"}, {0x82C, "DVBUSPULSE"}, {0x834, "DIEPEMPMSK"}, {0xE00, "PCGCCTL"}};
constexpr Reg kItm[] = {{0xE00, "TER"}, {0xE40, "TPR"}, {0xE80, "TCR"}, {0xFB0, "LAR"},
    {0xFB4, "LSR"}};
constexpr Reg kDwt[] = {{0x00, "CTRL"}, {0x04, "CYCCNT"}, {0x08, "CPICNT"}, {0x0C, "EXCCNT"},
    {0x10, "SLEEPCNT"}, {0x14, "LSUCNT"}, {0x18, "FOLDCNT"}, {0x1C, "PCSR"}, {0x20, "COMP0"},
    {0x24, "MASK0"}, {0x28, "FUNCTION0"}, {0x30, "COMP1"}, {0x34, "MASK1"}, {0x38, "FUNCTION1"},
    {0x40, "COMP2"}, {0x44, "MASK2"}, {0x48, "FUNCTION2"}, {0x50, "COMP3"}, {0x54, "MASK3"},
    {0x58, "FUNCTION3"}, {0xFB0, "LAR"}, {0xFB4, "LSR"}};
constexpr Reg kFpb[] = {{0x00, "FP_CTRL"}, {0x04, "FP_REMAP"}};
// Offsets from 0xE000E000, for the words that no sub-block holds. block_at() gives SysTick, NVIC,
// SCB and DCB as blocks with bases of their own, so their registers belong in those kinds' tables.
// MPU_TYPE at 0xD90, for instance, is the first word after the SCB part.
constexpr Reg kScs[] = {{0x004, "ICTR"}, {0x008, "ACTLR"}, {0xD90, "MPU_TYPE"}, {0xD94, "MPU_CTRL"},
    {0xD98, "MPU_RNR"}, {0xD9C, "MPU_RBAR"}, {0xDA0, "MPU_RASR"}, {0xF00, "STIR"}, {0xF34, "FPCCR"},
    {0xF38, "FPCAR"}, {0xF3C, "FPDSCR"}, {0xF40, "MVFR0"}, {0xF44, "MVFR1"}};
constexpr Reg kSysTick[] = {{0x0, "CTRL"}, {0x4, "LOAD"}, {0x8, "VAL"}, {0xC, "CALIB"}};
constexpr Reg kScb[] = {{0x00, "CPUID"}, {0x04, "ICSR"}, {0x08, "VTOR"}, {0x0C, "AIRCR"},
    {0x10, "SCR"}, {0x14, "CCR"}, {0x18, "SHPR1"}, {0x1C, "SHPR2"}, {0x20, "SHPR3"},
    {0x24, "SHCSR"}, {0x28, "CFSR"}, {0x2C, "HFSR"}, {0x30, "DFSR"}, {0x34, "MMFAR"},
    {0x38, "BFAR"}, {0x3C, "AFSR"}, {0x88, "CPACR"}};
constexpr Reg kDebug[] = {{0x0, "DHCSR"}, {0x4, "DCRSR"}, {0x8, "DCRDR"}, {0xC, "DEMCR"}};
constexpr Reg kTpiu[] = {{0x000, "SSPSR"}, {0x004, "CSPSR"}, {0x010, "ACPR"}, {0x0F0, "SPPR"},
    {0xFC8, "DEVID"}};
constexpr Reg kDbgmcu[] = {{0x0, "IDCODE"}, {0x4, "CR"}, {0x8, "APB1_FZ"}, {0xC, "APB2_FZ"}};
// Offsets from the start of the OTP row, 0x1FFF7800, not from the signature itself: 0x210 is
// 0x1FFF7A10, the base of kDeviceSignature.
constexpr Reg kSignature[] = {{0x210, "U_ID0"}, {0x214, "U_ID1"}, {0x218, "U_ID2"},
    {0x220, "F_SIZE"}};
// clang-format on

std::span<const Reg> fixed(Kind kind) {
    // No default case, so a compiler that warns about unhandled enumerators points here when a
    // Kind is added.
    switch (kind) {
        case Kind::Timer:
            return kTimer;
        case Kind::Rtc:
            return kRtc;
        case Kind::Wwdg:
            return kWwdg;
        case Kind::Iwdg:
            return kIwdg;
        case Kind::Spi:
            return kSpi;
        case Kind::Usart:
            return kUsart;
        case Kind::I2c:
            return kI2c;
        case Kind::Pwr:
            return kPwr;
        case Kind::Adc:
            return kAdc;
        case Kind::Sdio:
            return kSdio;
        case Kind::Syscfg:
            return kSyscfg;
        case Kind::Exti:
            return kExti;
        case Kind::Gpio:
            return kGpio;
        case Kind::Crc:
            return kCrc;
        case Kind::Rcc:
            return kRcc;
        case Kind::Flash:
            return kFlash;
        case Kind::Dma:
            return kDma;
        case Kind::OtgFs:
            return kOtgFs;
        case Kind::Itm:
            return kItm;
        case Kind::Dwt:
            return kDwt;
        case Kind::Fpb:
            return kFpb;
        case Kind::Scs:
            return kScs;
        case Kind::SysTick:
            return kSysTick;
        case Kind::Scb:
            return kScb;
        case Kind::Debug:
            return kDebug;
        case Kind::Tpiu:
            return kTpiu;
        case Kind::Dbgmcu:
            return kDbgmcu;
        case Kind::Signature:
            return kSignature;
        // All its names are numbered, so the table is empty and indexed() does the work.
        case Kind::Nvic:
            break;
    }
    return {};
}

// Registers in arrays, named by their index.
std::string indexed(Kind kind, std::uint32_t word) {
    // Each range here lies clear of the same kind's fixed table, so the order in which
    // register_at() asks the two does not change a name.
    switch (kind) {
        case Kind::Rtc:  // BKP0R..BKP19R
            if (word >= 0x50 && word < 0xA0) return fmt::format("BKP{}R", (word - 0x50) / 4);
            break;
        // Eight streams of 0x18 bytes, six words each. Word 0x2C is 0x1C past the first stream:
        // 0x1C / 0x18 gives stream 1, the remainder 4 gives entry 1, so the name is "S1NDTR".
        case Kind::Dma:  // stream x: SxCR, SxNDTR, SxPAR, SxM0AR, SxM1AR, SxFCR
            if (word >= 0x10 && word < 0x10 + 8 * 0x18) {
                static constexpr const char *kStream[] = {"CR",   "NDTR", "PAR",
                                                          "M0AR", "M1AR", "FCR"};
                return fmt::format("S{}{}", (word - 0x10) / 0x18,
                                   kStream[(word - 0x10) % 0x18 / 4]);
            }
            break;
        // The whole window is one FIFO, so its words share a name without an index.
        case Kind::Sdio:
            if (word >= 0x80 && word < 0x100) return "FIFO";
            break;
        case Kind::Itm:
            if (word < 0x80) return fmt::format("STIM{}", word / 4);
            break;
        case Kind::Fpb:
            if (word >= 0x08 && word < 0x08 + 8 * 4)
                return fmt::format("FP_COMP{}", (word - 8) / 4);
            break;
        case Kind::Nvic: {  // offsets from 0xE000E100 (ARMv7-M B3.4.3)
            struct Bank {
                std::uint32_t at, words;
                const char *name;
            };
            static constexpr Bank kBanks[] = {{0x000, 8, "ISER"}, {0x080, 8, "ICER"},
                                              {0x100, 8, "ISPR"}, {0x180, 8, "ICPR"},
                                              {0x200, 8, "IABR"}, {0x300, 60, "IPR"}};
            // The subtraction is unsigned: a word below the bank wraps to a huge value and fails
            // the one comparison. Word 0x304 passes only for IPR (4 < 240) and gives "IPR1"; 0x40
            // falls between banks and gives "".
            for (const Bank &b : kBanks)
                if (word - b.at < 4 * b.words)
                    return fmt::format("{}{}", b.name, (word - b.at) / 4);
            break;
        }
        default:
            break;
    }
    return {};
}

}  // namespace

// The offset must count from the base of the block whose kind is passed, as block_at() returns it.
std::string register_at(Kind kind, std::uint32_t offset) {
    // Clears the low two bits so that a byte or halfword access gets its register's name: offset
    // 0x0E of a USART becomes 0x0C, "CR1".
    const std::uint32_t word = offset & ~3u;
    for (const Reg &r : fixed(kind))
        if (r.offset == word) return r.name;
    return indexed(kind, word);
}

}  // namespace corvale::sim::chip
