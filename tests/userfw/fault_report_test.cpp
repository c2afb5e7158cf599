// The fault_report user firmware: what its fault handler records for each fault it commits and
// steps over, as its console prints it, and the board's words for the MPU it does not model.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <optional>

#include "user_board.h"

namespace corvale::sim::test {
namespace {

// The run ends at the MPU_TYPE read: strict boards stop at what no model implements.
std::vector<std::string> fault_lines(BoardOptions options, StopReason *stop) {
    UserBoard user("fault_report", options);
    *stop = user.board.run_for(16'000 * 100);
    return user.lines();
}

struct Recorded {
    const char *name;
    const char *exception;
    std::uint32_t cfsr, hfsr, bfar;
    std::optional<const char *> pc_symbol;  // the faulting instruction's label
};

const Recorded kRecorded[] = {
    {"div0", "UsageFault", 0x0200'0000, 0, 0, "fault_div0"},              // DIVBYZERO
    {"unaligned", "UsageFault", 0x0100'0000, 0, 0, "fault_unaligned"},    // UNALIGNED
    {"undef", "UsageFault", 0x0001'0000, 0, 0, "fault_undef"},            // UNDEFINSTR
    {"bus_read", "BusFault", 0x0000'8200, 0, 0x6000'0000, std::nullopt},  // PRECISERR, BFARVALID
    // A store's bus error is imprecise: no BFAR (the read's stays), taken after the store.
    {"bus_write", "BusFault", 0x0000'0400, 0, 0x6000'0000, "fault_store_next"},  // IMPRECISERR
    {"bus_write_forced", "HardFault", 0x0000'0400, 0x4000'0000, 0x6000'0000, "fault_store_next"},
    {"forced", "HardFault", 0x0200'0000, 0x4000'0000, 0x6000'0000, "fault_div0"},  // FORCED
};

TEST(FaultReport, EachFaultIsRecordedWithItsStatusAndStackedPcAndSteppedOver) {
    StopReason stop;
    const std::vector<std::string> lines = fault_lines({}, &stop);
    UserBoard symbols("fault_report");
    for (const Recorded &r : kRecorded) {
        SCOPED_TRACE(r.name);
        const std::string head = fmt::format("{}: {} CFSR {:08x} HFSR {:08x} BFAR {:08x} PC ",
                                             r.name, r.exception, r.cfsr, r.hfsr, r.bfar);
        auto line = std::find_if(lines.begin(), lines.end(), [&](const std::string &l) {
            return l.rfind(std::string(r.name) + ":", 0) == 0;
        });
        ASSERT_NE(line, lines.end()) << symbols.board.console();
        EXPECT_EQ(line->substr(0, head.size()), head);
        const std::uint32_t pc =
            static_cast<std::uint32_t>(std::stoul(line->substr(head.size(), 8), nullptr, 16));
        if (r.pc_symbol) {
            EXPECT_EQ(pc, symbols.board.symbol(*r.pc_symbol));
        } else {
            EXPECT_EQ(symbols.board.function_at(pc), "main");
        }
        EXPECT_NE(line->find("xPSR 21000000"), std::string::npos) << "Thumb, thread mode";
    }
    // What the program saw of the faulting instructions once stepped over, and without traps.
    for (const char *text : {"div0 gives 10", "unaligned untrapped 88112233", "undef left r0 7",
                             "untrapped div0 gives 0, 7 faults"}) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), text), lines.end()) << text;
    }
}

TEST(FaultReport, TheMpuIsReportedAsNotModelledInWords) {
    StopReason stop;
    (void)fault_lines({}, &stop);
    EXPECT_EQ(stop.kind, StopReason::Kind::NotModelled) << stop.message;
    EXPECT_NE(stop.message.find("MPU_TYPE (0xe000ed90): no model implements it"), std::string::npos)
        << stop.message;
}

TEST(FaultReport, TheSameCycleForCycleOnBothEngines) {
    std::vector<std::vector<std::string>> consoles;
    std::vector<Cycle> stops;
    for (bool hot : {true, false}) {
        BoardOptions options;
        options.run_hot_code = hot;
        UserBoard user("fault_report", options);
        (void)user.board.run_for(16'000 * 100);
        std::vector<std::string> seen = user.lines();
        for (const SerialByte &b : user.board.console_bytes())
            seen.push_back(std::to_string(b.start));
        consoles.push_back(seen);
        stops.push_back(user.board.cycles());
    }
    EXPECT_EQ(consoles[0], consoles[1]);
    EXPECT_EQ(stops[0], stops[1]);
}

}  // namespace
}  // namespace corvale::sim::test
