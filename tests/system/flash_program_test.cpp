// Flash programming and erase (RM0383 3.5-3.6) on the flash probe image
// (tests/images/flash_probe.S), whose helpers make the stores: what lands in flash for x8, x16
// and x32, the error flags and what an erroneous store leaves, a sector erase with its virtual
// duration, and code programmed into flash running as programmed.
#include <gtest/gtest.h>

#include <memory>

#include "corvale/sim/board.h"
#include "paths.h"

namespace corvale::sim::test {
namespace {

constexpr std::uint32_t kKeyr = 0x4002'3C04, kOptkeyr = 0x4002'3C08, kSr = 0x4002'3C0C,
                        kCr = 0x4002'3C10, kOptcr = 0x4002'3C14;
// These are bits of CR and the next group are bits of SR. Positions overlap (bit 16 is STRT in one
// and BSY in the other), so a mask fits only its own register.
constexpr std::uint32_t kPg = 1u << 0, kSer = 1u << 1, kStrt = 1u << 16, kEopie = 1u << 24,
                        kErrie = 1u << 25, kLock = 1u << 31;
constexpr std::uint32_t kEop = 1u << 0, kOperr = 1u << 1, kWrperr = 1u << 4, kPgaerr = 1u << 5,
                        kPgperr = 1u << 6, kPgserr = 1u << 7, kBsy = 1u << 16;
// The PSIZE field of CR, at bits 8 and 9: 1 byte gives 0, 2 give 0x100 and 4 give 0x200.
constexpr std::uint32_t psize(unsigned bytes) {
    return (bytes == 1 ? 0u : bytes == 2 ? 1u : 2u) << 8;
}
// Sector 1 ends where sector 2 begins, 0x4000 bytes on, so its last word is at kSector1 + 0x3FFC.
constexpr std::uint32_t kSector2 = 0x0800'8000, kSector1 = 0x0800'4000;

// One board per test, so flash changed by one test is not seen by the next. Register accesses and
// stores run as helper functions of the image, on the core; reads through board-> look at memory
// from outside.
struct Probe {
    std::unique_ptr<Board> board = std::make_unique<Board>();
    Probe() {
        board->load_elf(corvale::test::test_image("flash_probe"));
        // ASSERT macros cannot be used in a constructor, so a failed boot is recorded and the test
        // still goes on.
        EXPECT_EQ(board->run_until_symbol("idle", 200'000).kind, StopReason::Kind::Reached);
    }
    std::uint32_t call(const char *f, std::uint32_t a = 0, std::uint32_t b = 0) {
        // The large budget leaves room for waiting out a sector erase, which alone takes 4,000,000
        // cycles.
        const CallResult r = board->call(f, {a, b}, {}, 100'000'000);
        EXPECT_EQ(r.stop.kind, StopReason::Kind::Reached) << f << ": " << r.stop.message;
        return r.r0;
    }
    void reg(std::uint32_t address, std::uint32_t value) { call("write_word", address, value); }
    std::uint32_t reg(std::uint32_t address) { return call("read_word", address); }
    // CR ignores writes until both keys have arrived in this order; a wrong one locks it until
    // reset, as the last test shows.
    void unlock() {
        reg(kKeyr, 0x4567'0123);
        reg(kKeyr, 0xCDEF'89AB);
    }
    // The width selects the store instruction and leaves PSIZE alone, so a test can make the two
    // disagree.
    std::uint32_t store(unsigned width, std::uint32_t address, std::uint32_t value) {
        return call(width == 1 ? "store8" : width == 2 ? "store16" : "store32", address, value);
    }
};

TEST(FlashProgram, TheImageCountedItsStartInFlash) {
    Probe p;
    // An erased word reads 0xFFFF'FFFF; a single start has cleared bit 0.
    EXPECT_EQ(p.board->read_u32(0x0806'0000), 0xFFFF'FFFEu);
    EXPECT_EQ(p.reg(kCr), kLock) << "locked again";
    EXPECT_EQ(p.reg(kSr), 0u) << "no EOP without EOPIE, no error";
}

struct ProgramCase {
    unsigned width;
    std::uint32_t offset, value;
    std::uint32_t word;  // the flash word at kSector2 + (offset & ~3) afterwards
};
class Programs : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(Programs, LandInFlashAtPsizeWidthThenBusyAndEop) {
    const ProgramCase c = GetParam();
    Probe p;
    p.unlock();
    // EOPIE is set because the end of an operation shows as EOP only with it.
    p.reg(kCr, kPg | psize(c.width) | kEopie);
    const Cycle before = p.board->cycles();
    p.store(c.width, kSector2 + c.offset, c.value);
    EXPECT_NE(p.reg(kSr) & kBsy, 0u) << "busy right after the store";
    const std::uint32_t sr = p.call("flash_wait");
    // Equality, not a bit test: BSY must be gone and no error flag may be up.
    EXPECT_EQ(sr, kEop);
    // 16 us at 16 MHz: 256 cycles, and the calls around it are a few dozen.
    EXPECT_GE(p.board->cycles() - before, 256u);
    EXPECT_LT(p.board->cycles() - before, 256u + 200u);
    EXPECT_EQ(p.board->read_u32(kSector2 + (c.offset & ~3u)), c.word);
    EXPECT_EQ(p.board->read_u32(kSector2 + 0x100), 0xFFFF'FFFFu) << "nothing else written";
}

// Expected words follow little-endian order over erased flash: the byte 0x12 at offset 3 is the
// top byte, giving 0x12FF'FFFF.
INSTANTIATE_TEST_SUITE_P(FlashProgram, Programs,
                         ::testing::Values(ProgramCase{1, 0, 0x5A, 0xFFFF'FF5A},
                                           ProgramCase{1, 3, 0x12, 0x12FF'FFFF},
                                           ProgramCase{2, 2, 0xBEEF, 0xBEEF'FFFF},
                                           ProgramCase{2, 0, 0x0000, 0xFFFF'0000},
                                           ProgramCase{4, 4, 0x1234'5678, 0x1234'5678}),
                         [](const auto &info) { return "Case" + std::to_string(info.index); });

TEST(FlashProgram, ProgrammingOverProgrammedBitsOnlyClearsMore) {
    Probe p;
    p.unlock();
    p.reg(kCr, kPg | psize(4));
    p.store(4, kSector2, 0x0F0F'0F0F);
    p.call("flash_wait");
    p.store(4, kSector2, 0xFFFF'00FF);  // a 1 over a 0 stays 0: the cells only go from 1 to 0
    p.call("flash_wait");
    // The result is the AND of both values: 0x0F0F'0F0F & 0xFFFF'00FF = 0x0F0F'000F, so only bits
    // 8 to 11 changed.
    EXPECT_EQ(p.board->read_u32(kSector2), 0x0F0F'000Fu);
}

TEST(FlashProgram, APostIndexedStoreWritesItsBaseBack) {
    Probe p;
    p.unlock();
    p.reg(kCr, kPg | psize(4));
    // The helper returns the base register after the store, so a core that loses the write-back
    // when the store goes to flash fails here.
    EXPECT_EQ(p.call("store32_post", kSector2, 0xA5A5'A5A5), kSector2 + 4);
    p.call("flash_wait");
    EXPECT_EQ(p.board->read_u32(kSector2), 0xA5A5'A5A5u);
}

struct ErrorCase {
    const char *name;
    std::uint32_t cr;  // written after unlocking (LOCK: locked again)
    unsigned width;
    std::uint32_t offset;
    bool protect_sector2;  // nWRP2 cleared in OPTCR first
    std::uint32_t flags;   // SR afterwards
};
class Errors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(Errors, SetTheirFlagsAndChangeNothing) {
    const ErrorCase c = GetParam();
    Probe p;
    if (c.protect_sector2) {
        p.reg(kOptkeyr, 0x0819'2A3B);
        p.reg(kOptkeyr, 0x4C5D'6E7F);
        // OPTCR has its own pair of keys, separate from those for CR. The nWRP bits start at bit
        // 16, so sector 2 is bit 18 and the value written is 0x0FFB'AAEC.
        p.reg(kOptcr, 0x0FFF'AAEC & ~(1u << 18));
    }
    p.unlock();
    p.reg(kCr, c.cr);
    // Zero would clear every bit it reaches, so even a partly performed store shows in the reads
    // below.
    p.store(c.width, kSector2 + c.offset, 0);
    p.call("flash_wait");
    EXPECT_EQ(p.reg(kSr), c.flags);
    EXPECT_EQ(p.board->read_u32(kSector2 + (c.offset & ~3u)), 0xFFFF'FFFFu);
    EXPECT_EQ(p.board->read_u32(kSector2 + (c.offset & ~3u) + 4), 0xFFFF'FFFFu);
    p.reg(kSr, c.flags);  // write 1 to clear
    EXPECT_EQ(p.reg(kSr), 0u);
}

// Most rows break one rule at a time. The halfword at offset 1 matches its PSIZE, leaving
// alignment as the only error, and the last row repeats ByteAtX32 with ERRIE set, which is what
// adds OPERR.
INSTANTIATE_TEST_SUITE_P(
    FlashProgram, Errors,
    ::testing::Values(ErrorCase{"NoPg", psize(4), 4, 0, false, kPgserr},
                      ErrorCase{"Locked", kLock, 4, 0, false, kPgserr},
                      ErrorCase{"PgWithSer", kPg | kSer | psize(4), 4, 0, false, kPgserr},
                      ErrorCase{"ByteAtX32", kPg | psize(4), 1, 0, false, kPgperr},
                      ErrorCase{"WordAtX8", kPg | psize(1), 4, 0, false, kPgperr},
                      ErrorCase{"MisalignedHalfword", kPg | psize(2), 2, 1, false, kPgaerr},
                      ErrorCase{"ProtectedSector", kPg | psize(4), 4, 0, true, kWrperr},
                      ErrorCase{"WithErrie", kPg | psize(4) | kErrie, 1, 0, false,
                                kPgperr | kOperr}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FlashProgram, SectorEraseTakesItsTimeAndErasesOnlyItsSector) {
    Probe p;
    p.unlock();
    p.reg(kCr, kPg | psize(4));
    // The words on both sides of each boundary of sector 1: the last of sector 0, the first and
    // last of sector 1, and the first of sector 2. An erase reaching too far or stopping short
    // changes one of the reads below.
    for (std::uint32_t at : {kSector1 - 4, kSector1, kSector1 + 0x3FFC, kSector2}) {
        p.store(4, at, 0);
        p.call("flash_wait");
    }
    // The sector number field starts at bit 3, so 1u << 3 selects sector 1. PG is dropped because
    // PG together with SER is a sequence error, and STRT waits for the second write so that the
    // timing starts with the erase.
    p.reg(kCr, kSer | (1u << 3) | psize(4) | kEopie);
    const Cycle before = p.board->cycles();
    p.reg(kCr, kSer | (1u << 3) | psize(4) | kEopie | kStrt);
    EXPECT_EQ(p.call("flash_wait"), kEop);
    const Cycle took = p.board->cycles() - before;
    // 0.25 s * 16,000,000 Hz = 4,000,000 cycles; the upper bound allows 200 more for the helper
    // calls.
    EXPECT_GE(took, 4'000'000u) << "250 ms at x32 for a 16 KB sector, at 16 MHz";
    EXPECT_LT(took, 4'000'000u + 200u);
    EXPECT_EQ(p.board->read_u32(kSector1), 0xFFFF'FFFFu);
    EXPECT_EQ(p.board->read_u32(kSector1 + 0x3FFC), 0xFFFF'FFFFu);
    EXPECT_EQ(p.board->read_u32(kSector1 - 4), 0u) << "sector 0 kept";
    EXPECT_EQ(p.board->read_u32(kSector2), 0u) << "sector 2 kept";
}

TEST(FlashProgram, CodeProgrammedIntoFlashRunsAsProgrammed) {
    Probe p;
    p.unlock();
    // Thumb instructions such as these two are halfwords, hence x16.
    p.reg(kCr, kPg | psize(2));
    p.store(2, kSector2, 0x2001);  // movs r0, #1
    p.call("flash_wait");
    p.store(2, kSector2 + 2, 0x4770);  // bx lr
    p.call("flash_wait");
    // This run must come before the rewrite: the old code has then been executed once, and a stale
    // copy of it would return 1 again below.
    EXPECT_EQ(p.call("call_at", kSector2), 1u);
    p.store(2, kSector2, 0x2000);  // movs r0, #0: bit 0 programmed to 0
    p.call("flash_wait");
    EXPECT_EQ(p.call("call_at", kSector2), 0u) << "the old translation was dropped";
}

// RM0383 3.5.1: a wrong key is a bus error and locks CR until reset. The write goes through the
// AHB write buffer: an imprecise BusFault (BFSR.IMPRECISERR), escalated to HardFault here since
// the image leaves BusFault disabled.
TEST(FlashProgram, AWrongKeyIsABusErrorAndLocksUntilReset) {
    Probe p;
    p.reg(kKeyr, 0x4567'0123);
    // Called on the board directly, since Probe::call expects the function to return and this one
    // ends in a fault handler.
    const CallResult r = p.board->call("write_then_wait", {kKeyr, 0x1234'5678});
    EXPECT_EQ(r.stop.kind, StopReason::Kind::Parked) << r.stop.message;
    EXPECT_EQ(r.stop.exception, "HardFault") << r.stop.message;
    // BFSR is the second byte of CFSR and IMPRECISERR its bit 2, hence bit 8 + 2 = 10. The
    // registers are read from outside because the core is parked.
    EXPECT_EQ(p.board->read_u32(0xE000'ED28) & (1u << 10), 1u << 10) << "CFSR: IMPRECISERR";
    EXPECT_EQ(p.board->read_u32(0xE000'ED2C) & (1u << 30), 1u << 30) << "HFSR: FORCED";
    EXPECT_EQ(p.board->read_u32(kCr), kLock);
    bool reported = false;
    for (const Diagnostic &d : p.board->diagnostics())
        reported |= d.message.find("CR stays locked until reset") != std::string::npos;
    EXPECT_TRUE(reported);
}

}  // namespace
}  // namespace corvale::sim::test
