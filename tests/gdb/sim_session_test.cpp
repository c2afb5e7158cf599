// corvale-sim --gdb over a raw socket: the racing resume and interrupt, a hang-up while the
// target runs, a second client, a port in use, the run's time limit and the stop signals while
// attached. Each run ends with the summary line and its exit status.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "gdb/listener.h"
#include "paths.h"
#include "run_process.h"
#include "sim_process.h"
#include "wire_client.h"

namespace corvale::test {
namespace {

constexpr unsigned kBoundSeconds = 60;  // for each wait; far above what it takes

// A connected TCP socket to the server, closed with the object.
class Connection {
  public:
    explicit Connection(std::uint16_t port)
        : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ =
            ::connect(fd_, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
        client_.emplace(fd_);
    }
    ~Connection() { close(); }
    bool connected() const { return connected_; }
    WireClient &client() { return *client_; }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_;
    bool connected_ = false;
    std::optional<WireClient> client_;
};

bool has_summary(const std::string &out, const std::string &seconds = R"(\d+\.\d{3})") {
    return std::regex_search(
        out, std::regex("corvale-sim: " + seconds + R"( s virtual, \d+ cycles, \d+ frames?, )"));
}

std::vector<std::string> sim_args(const std::string &seconds = "1") {
    return {"--gdb", "0", "--headless", "--seconds", seconds, firmware_elf()};
}

// The racing orders: the interrupt after the resume's own '+' (the run has started), and in one
// piece with it (the resume is still queued when the interrupt comes).
struct RaceCase {
    const char *name;
    bool one_piece;
};

class GdbSimRace : public ::testing::TestWithParam<RaceCase> {};

TEST_P(GdbSimRace, AnInterruptAfterAResumeThatCameWithTheAckStopsIt) {
    SimProcess sim(sim_args());
    const auto port = sim.wait_for_server(kBoundSeconds);
    ASSERT_TRUE(port) << sim.err();
    Connection link(*port);
    ASSERT_TRUE(link.connected());
    WireClient &c = link.client();

    // The reply to '?' is left unacknowledged; the '+' then comes in one piece with "$c#63".
    c.send("?");
    c.ack_mode = false;
    EXPECT_EQ(c.receive().substr(0, 3), "T05");
    if (GetParam().one_piece) {
        c.write_raw("+$c#63\x03");
        EXPECT_EQ(c.read_byte(), '+');
    } else {
        c.write_raw("+$c#63");
        EXPECT_EQ(c.read_byte(), '+');
        c.write_raw("\x03");
    }
    c.ack_mode = true;
    EXPECT_EQ(c.receive().substr(0, 3), "T02");
    EXPECT_EQ(c.exchange("D"), "OK");
    EXPECT_TRUE(c.closed());

    const auto status = sim.wait_exit(kBoundSeconds);
    ASSERT_TRUE(status) << "corvale-sim did not end after the detach";
    EXPECT_EQ(*status, 0) << sim.err();
    EXPECT_TRUE(has_summary(sim.out(), R"(1\.000)")) << sim.out();
    EXPECT_NE(sim.err().find("GDB detached, the run goes on"), std::string::npos) << sim.err();
}

INSTANTIATE_TEST_SUITE_P(Orders, GdbSimRace,
                         ::testing::Values(RaceCase{"InterruptAfterTheAck", false},
                                           RaceCase{"InterruptInOnePiece", true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(GdbSim, HangingUpWhileTheTargetRunsHaltsItAndTheRunFinishes) {
    SimProcess sim(sim_args());
    const auto port = sim.wait_for_server(kBoundSeconds);
    ASSERT_TRUE(port) << sim.err();
    {
        Connection link(*port);
        ASSERT_TRUE(link.connected());
        link.client().send("c");  // acknowledged; runs until something stops it
    }
    const auto status = sim.wait_exit(kBoundSeconds);
    ASSERT_TRUE(status) << "the hang-up did not stop the target";
    EXPECT_EQ(*status, 0) << sim.err();
    EXPECT_NE(sim.err().find("GDB went away, the run goes on"), std::string::npos) << sim.err();
    EXPECT_TRUE(has_summary(sim.out(), R"(1\.000)")) << sim.out();
}

TEST(GdbSim, ASecondClientIsRefusedInWordsAndTheFirstGoesOn) {
    SimProcess sim(sim_args());
    const auto port = sim.wait_for_server(kBoundSeconds);
    ASSERT_TRUE(port) << sim.err();
    Connection first(*port);
    ASSERT_TRUE(first.connected());
    EXPECT_EQ(first.client().exchange("?").substr(0, 3), "T05");

    Connection second(*port);
    ASSERT_TRUE(second.connected());
    second.client().ack_mode = false;
    second.client().write_raw(WireClient::framed("qSupported"));
    EXPECT_EQ(second.client().read_byte(), '+');
    EXPECT_EQ(second.client().receive(),
              "E.corvale-sim: a debugger is attached already (one client at a time)");
    EXPECT_TRUE(second.client().closed());

    EXPECT_EQ(first.client().exchange("qC"), "QC1");
    EXPECT_EQ(first.client().exchange("D"), "OK");
    EXPECT_EQ(sim.wait_exit(kBoundSeconds), 0) << sim.err();
}

TEST(GdbSim, APortInUseHasItsOwnExitStatus) {
    sim::gdb::Listener taken(0);
    const ProcessResult r = run_process(
        {sim_exe(), "--gdb", std::to_string(taken.port()), "--headless", firmware_elf()},
        kBoundSeconds);
    EXPECT_EQ(r.exit_code, 8) << r.err;
    EXPECT_EQ(r.err,
              fmt::format("corvale-sim: error: GDB server: cannot listen on 127.0.0.1:{}: Address "
                          "already in use (another program has it; --gdb 0 picks a free port)\n",
                          taken.port()));
}

TEST(GdbSim, TheRunsTimeLimitEndsAContinueAndGdbIsToldTheProgramExited) {
    SimProcess sim(sim_args("0.05"));
    const auto port = sim.wait_for_server(kBoundSeconds);
    ASSERT_TRUE(port) << sim.err();
    Connection link(*port);
    ASSERT_TRUE(link.connected());
    std::string reply = link.client().exchange("c");
    while (reply.starts_with('O')) reply = link.client().receive();  // console text first
    EXPECT_EQ(reply, "W00");
    EXPECT_TRUE(link.client().closed());
    EXPECT_EQ(sim.wait_exit(kBoundSeconds), 0) << sim.err();
    EXPECT_TRUE(has_summary(sim.out(), R"(0\.050)")) << sim.out();
}

TEST(GdbSim, APrintingFirmwaresConsoleReachesGdbWhileItRuns) {
    SimProcess sim({"--gdb", "0", "--headless", "--seconds", "100", test_image("console_flood")});
    const auto port = sim.wait_for_server(kBoundSeconds);
    ASSERT_TRUE(port) << sim.err();
    Connection link(*port);
    ASSERT_TRUE(link.connected());
    WireClient &c = link.client();
    // Still running: console text only, and a lot of it, before any stop is asked for.
    std::string reply = c.exchange("c");
    std::size_t texts = 0;
    for (; texts < 20 && reply.starts_with('O'); ++texts) reply = c.receive();
    EXPECT_EQ(texts, 20u) << reply;
    c.write_raw("\x03");
    while (reply.starts_with('O')) reply = c.receive();
    EXPECT_EQ(reply.substr(0, 3), "T02");
    EXPECT_EQ(c.exchange("k"), "<no packet>");  // k has no reply; the connection closes
    EXPECT_EQ(sim.wait_exit(kBoundSeconds), 0) << sim.err();
    EXPECT_TRUE(has_summary(sim.out())) << sim.out();
}

// SIGINT and SIGTERM end the run with its summary line and status 0 whether corvale-sim waits
// for a client, serves one that has the target halted, or one whose continue runs.
enum class When { Waiting, Halted, Running };
struct SignalCase {
    const char *name;
    int signal;
    When when;
};

class GdbSimSignal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(GdbSimSignal, EndsTheRunWithItsSummaryLine) {
    const SignalCase &c = GetParam();
    SimProcess sim(sim_args("100"));
    const auto port = sim.wait_for_server(kBoundSeconds);
    ASSERT_TRUE(port) << sim.err();
    std::optional<Connection> link;
    if (c.when != When::Waiting) {
        link.emplace(*port);
        ASSERT_TRUE(link->connected());
        EXPECT_EQ(link->client().exchange("?").substr(0, 3), "T05");
        if (c.when == When::Running) link->client().send("c");
    }
    sim.signal(c.signal);
    if (c.when == When::Running) {
        std::string reply = link->client().receive();
        while (reply.starts_with('O')) reply = link->client().receive();
        EXPECT_EQ(reply, "W00");
    }
    if (link) {
        EXPECT_TRUE(link->client().closed());
    }
    const auto status = sim.wait_exit(kBoundSeconds);
    ASSERT_TRUE(status) << "the signal did not end the run";
    EXPECT_EQ(*status, 0) << sim.err();
    EXPECT_TRUE(has_summary(sim.out())) << sim.out();
}

INSTANTIATE_TEST_SUITE_P(Signals, GdbSimSignal,
                         ::testing::Values(SignalCase{"IntWaiting", SIGINT, When::Waiting},
                                           SignalCase{"TermWaiting", SIGTERM, When::Waiting},
                                           SignalCase{"IntHalted", SIGINT, When::Halted},
                                           SignalCase{"TermHalted", SIGTERM, When::Halted},
                                           SignalCase{"IntRunning", SIGINT, When::Running},
                                           SignalCase{"TermRunning", SIGTERM, When::Running}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvale::test
