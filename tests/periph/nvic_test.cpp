// The NVIC's registers over the exception state: set/clear pairs, the 86 lines of the F411 (bits
// past line 85 read as zero and ignore writes), 4 priority bits, STIR, ICTR; and the SCB's view
// of the same state (ICSR, SHPR, SHCSR, AIRCR.PRIGROUP), and the priority rules.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "periph/exception_state.h"
#include "periph/nvic.h"
#include "periph/scb.h"

namespace corvale::sim::test {
namespace {

// Both register models are built on the same ExceptionState, so what is written through one can be
// read through the other or straight from the state. The log and the state come first because the
// constructors of the other two receive them, and members are built in order of declaration.
struct Models {
    DiagnosticLog log;
    ExceptionState state;
    Nvic nvic{log.sink(), state};
    Scb scb{log.sink(), state};
};

// The enable and pending registers follow the same rule, so one test body runs on both pairs of
// offsets.
struct BankCase {
    const char *name;
    std::uint32_t set, clear;  // offsets of the pair
};

class Banks : public testing::TestWithParam<BankCase> {};

TEST_P(Banks, SetAndClearByWritingOnesUpToLine85) {
    Models m;
    const BankCase c = GetParam();
    for (std::uint32_t word = 0; word < 8; ++word) {
        m.nvic.write(c.set + 4 * word, 4, 0xFFFF'FFFF, at(0));
        // 86 lines fill two whole words and 22 bits of the third: 32 + 32 + 22, and 22 ones are
        // 0x003F'FFFF. Words 3 to 7 hold no line.
        const std::uint32_t expected = word < 2 ? 0xFFFF'FFFFu : word == 2 ? 0x003F'FFFFu : 0u;
        EXPECT_EQ(m.nvic.read(c.set + 4 * word, 4, at(0)), expected) << "word " << word;
        // Both registers of a pair read the same bits; they differ only in what writing a one
        // does.
        EXPECT_EQ(m.nvic.read(c.clear + 4 * word, 4, at(0)), expected) << "word " << word;
    }
    m.nvic.write(c.clear, 4, 0x0000'0005, at(0));
    EXPECT_EQ(m.nvic.read(c.set, 4, at(0)), 0xFFFF'FFFAu) << "zeros change nothing";
    m.nvic.write(c.set, 4, 0, at(0));
    EXPECT_EQ(m.nvic.read(c.set, 4, at(0)), 0xFFFF'FFFAu);
    EXPECT_TRUE(m.log.entries.empty());
}

// The name becomes part of the test's name, where GoogleTest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Nvic, Banks,
                         testing::Values(BankCase{"Enable", Nvic::ISER, Nvic::ICER},
                                         BankCase{"Pending", Nvic::ISPR, Nvic::ICPR}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Nvic, PrioritiesKeepFourBitsAndStopAtLine85) {
    Models m;
    m.nvic.write(Nvic::IPR + 5, 1, 0xAB, at(0));
    EXPECT_EQ(m.nvic.read(Nvic::IPR + 4, 4, at(0)), 0x0000'A000u);
    // The state counts by exception number, which is the line number plus 16.
    EXPECT_EQ(m.state.priority(16 + 5), 0xA0);
    m.nvic.write(Nvic::IPR + 84, 4, 0xFFFF'FFFF, at(0));  // lines 84-87: two exist
    EXPECT_EQ(m.nvic.read(Nvic::IPR + 84, 4, at(0)), 0x0000'F0F0u);
    EXPECT_EQ(m.nvic.read(Nvic::ICTR, 4, at(0)), 2u) << "INTLINESNUM: up to 96 lines";
}

TEST(Nvic, StirPendsAndIabrIsReadOnly) {
    Models m;
    m.nvic.write(Nvic::STIR, 4, 85, at(0));
    EXPECT_TRUE(m.state.pending(16 + 85));
    EXPECT_EQ(m.nvic.read(Nvic::ISPR + 8, 4, at(0)), 1u << 21);
    m.nvic.write(Nvic::STIR, 4, 86, at(0));
    EXPECT_TRUE(m.log.any(Diagnostic::Kind::GuestError, "STIR names an interrupt"));
    // Activating by hand stands for entry into the handler; IABR has no write that could set this
    // bit.
    m.state.activate(16 + 3);
    EXPECT_EQ(m.nvic.read(Nvic::IABR, 4, at(0)), 1u << 3);
    EXPECT_FALSE(m.state.pending(16 + 3));
    m.nvic.write(Nvic::IABR, 4, 0, at(0));
    EXPECT_TRUE(m.log.any(Diagnostic::Kind::GuestError, "IABR is read-only"));
    EXPECT_EQ(m.nvic.read(Nvic::IABR, 4, at(0)), 1u << 3);
}

TEST(Nvic, AHeldLineStaysPendingUntilItFalls) {
    Models m;
    m.nvic.set_line(7, true);
    EXPECT_TRUE(m.state.pending(16 + 7));
    m.nvic.write(Nvic::ICPR, 4, 1u << 7, at(0));
    EXPECT_TRUE(m.state.pending(16 + 7)) << "cleared while held: pending again";
    // Taking the exception uses up the pending state even though the line is still high. It is not
    // pended again while active, only by the deactivate() below.
    m.state.activate(16 + 7);
    EXPECT_FALSE(m.state.pending(16 + 7));
    m.state.deactivate(16 + 7);
    EXPECT_TRUE(m.state.pending(16 + 7)) << "still high at the handler's return";
    m.nvic.set_line(7, false);
    // The same write failed to stick further up because the line was held; with the line low
    // nothing pends it again.
    m.nvic.write(Nvic::ICPR, 4, 1u << 7, at(0));
    EXPECT_FALSE(m.state.pending(16 + 7));
}

TEST(ExceptionPriority, HighestPendingAndTheExecutionPriorityFollowPrigroupAndMasks) {
    Models m;
    m.nvic.write(Nvic::ISER, 4, 0x3, at(0));
    m.nvic.write(Nvic::IPR, 4, 0x0000'6070, at(0));  // IRQ0 0x70, IRQ1 0x60
    m.nvic.write(Nvic::ISPR, 4, 0x3, at(0));
    EXPECT_EQ(m.state.highest_pending(), 17u) << "IRQ1: the lower priority value";
    // Takes an exception number, so 16 is IRQ0. Both interrupts now have 0x60 and the number
    // decides.
    m.state.set_priority_byte(16, 0x60);
    EXPECT_EQ(m.state.highest_pending(), 16u) << "equal: the lower number";
    // NMI needs no enable bit, and its fixed negative priority comes before any value that can be
    // configured.
    m.state.set_pending(ExceptionState::kNmi);
    EXPECT_EQ(m.state.highest_pending(), 2u);

    m.state.activate(16);  // priority 0x60
    // The arguments act as PRIMASK, FAULTMASK and BASEPRI. A BASEPRI of 0 masks nothing; otherwise
    // the lower of it and the active priority counts, so 0x40 wins over 0x60 but 0x80 does not.
    // PRIMASK raises the result to 0 and FAULTMASK to -1.
    EXPECT_EQ(m.state.execution_priority(false, false, 0), 0x60);
    EXPECT_EQ(m.state.execution_priority(false, false, 0x40), 0x40);
    EXPECT_EQ(m.state.execution_priority(false, false, 0x80), 0x60);
    EXPECT_EQ(m.state.execution_priority(true, false, 0), 0);
    EXPECT_EQ(m.state.execution_priority(true, true, 0), -1);
    // PRIGROUP 5: bits 5:0 are subpriority, so 0x60 and 0x70 are one group (0x40).
    m.scb.write(Scb::AIRCR, 4, 0x05FA'0500, at(0));
    // Dropping bits 5:0 of 0x60 leaves 0x40. The execution priority below is cut the same way, so
    // an exception of the same group cannot preempt.
    EXPECT_EQ(m.state.group_priority(17), 0x40);
    EXPECT_EQ(m.state.execution_priority(false, false, 0), 0x40);
}

TEST(ExceptionPriority, IcsrAndShcsrShowTheState) {
    Models m;
    // Bits 31, 28 and 26 pend NMI, PendSV and SysTick: exceptions 2, 14 and 15.
    m.scb.write(Scb::ICSR, 4, (1u << 31) | (1u << 28) | (1u << 26), at(0));
    EXPECT_TRUE(m.state.pending(2) && m.state.pending(14) && m.state.pending(15));
    EXPECT_EQ((m.scb.read(Scb::ICSR, 4, at(0)) >> 12) & 0x1FF, 2u) << "VECTPENDING: NMI";
    m.scb.write(Scb::ICSR, 4, (1u << 27) | (1u << 25), at(0));  // PENDSVCLR, PENDSTCLR
    EXPECT_FALSE(m.state.pending(14) || m.state.pending(15));
    // Nothing in this test enables IRQ 40; ISRPENDING reports it all the same.
    m.state.set_pending(16 + 40);
    EXPECT_NE(m.scb.read(Scb::ICSR, 4, at(0)) & (1u << 22), 0u) << "ISRPENDING";

    m.scb.write(Scb::SHPR3, 4, 0xFFFF'FFFF, at(0));
    // The second byte belongs to a reserved exception and reads 0; the other three keep their
    // upper four bits.
    EXPECT_EQ(m.scb.read(Scb::SHPR3, 4, at(0)), 0xF0F0'00F0u) << "SysTick, PendSV, DebugMonitor";
    m.scb.write(Scb::SHCSR, 4, (1u << 18) | (1u << 15), at(0));  // USGFAULTENA, SVCALLPENDED
    EXPECT_TRUE(m.state.fault_enabled(ExceptionState::kUsageFault));
    EXPECT_TRUE(m.state.pending(ExceptionState::kSvCall));
    m.state.activate(ExceptionState::kSysTick);
    // Bit 11 was not written: it comes from activating SysTick, as SHCSR shows active exceptions
    // beside the enable and pending bits.
    EXPECT_EQ(m.scb.read(Scb::SHCSR, 4, at(0)), (1u << 18) | (1u << 15) | (1u << 11));
}

}  // namespace
}  // namespace corvale::sim::test
