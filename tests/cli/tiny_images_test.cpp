// corvale-sim on tiny images assembled here: what it does when the firmware prints, parks or
// polls for ever. Each image is a vector table and a few instructions, assembled and linked
// with the project's cross toolchain.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "elf_builder.h"
#include "paths.h"
#include "run_process.h"
#include "sigrok.h"

namespace corvale::test {
namespace {

namespace fs = std::filesystem;

constexpr const char *kVectors = R"(
    .syntax unified
    .cpu cortex-m4
    .thumb
    .section .text
    .word 0x20020000
    .word reset
    .type reset, %function
    .thumb_func
reset:
)";

// Sends the bytes of `message` on USART2 at 115200 baud (BRR 139 from 16 MHz), leaving r0 at
// USART2 and the last byte perhaps still on the line.
constexpr const char *kSendMessage = R"(
    ldr r0, =0x40023840      @ RCC APB1ENR
    ldr r1, [r0]
    orr r1, r1, #0x20000     @ USART2EN
    str r1, [r0]
    ldr r0, =0x40004400      @ USART2
    movs r1, #139
    str r1, [r0, #8]         @ BRR
    ldr r1, =0x2008          @ UE | TE
    str r1, [r0, #12]        @ CR1
    adr r2, message
    movs r3, #(message_end - message)
1:  ldr r1, [r0]             @ SR
    tst r1, #0x80            @ TXE
    beq 1b
    ldrb r1, [r2], #1
    str r1, [r0, #4]         @ DR
    subs r3, #1
    bne 1b
)";

// Sends `message`, waits for the last byte to leave, then counts in a register for ever:
// running, neither parked nor polling.
const std::string kPrinter = std::string(kSendMessage) + R"(
2:  ldr r1, [r0]
    tst r1, #0x40            @ TC
    beq 2b
3:  adds r4, #1
    b 3b
    .align 2
message:
    .ascii "hi\000\377\r\n"
message_end:
    .align 2
    .pool
)";
const std::string kPrinted("hi\0\xff\r\n", 6);

// Waits for a received byte that never comes.
constexpr const char *kPoller = R"(
    ldr r0, =0x40023840
    ldr r1, [r0]
    orr r1, r1, #0x20000
    str r1, [r0]
    ldr r0, =0x40004400
    ldr r1, =0x2004          @ UE | RE
    str r1, [r0, #12]
1:  ldr r1, [r0]
    tst r1, #0x20            @ RXNE
    beq 1b
    b 1b
    .align 2
    .pool
)";

// Writes three times to an RCC offset where no register is, then counts for ever.
constexpr const char *kStrayWriter = R"(
    ldr r0, =0x40023888
    movs r3, #3
1:  str r3, [r0]
    subs r3, #1
    bne 1b
2:  adds r4, #1
    b 2b
    .align 2
    .pool
)";

// Sends 'A' on the console at 16 MHz, switches the system clock to the crystal, sets the baud
// divider for 25 MHz (217: 115207 baud) and sends 'B'; then counts for ever.
constexpr const char *kClockSwitcher = R"(
    ldr r0, =0x40023800      @ RCC
    ldr r5, =0x40004400      @ USART2
    ldr r1, [r0, #0x40]
    orr r1, r1, #0x20000     @ APB1ENR USART2EN
    str r1, [r0, #0x40]
    movs r1, #139
    str r1, [r5, #8]         @ BRR for 16 MHz
    ldr r1, =0x2008
    str r1, [r5, #12]        @ CR1 UE | TE
    movs r1, #'A'
    bl send
    ldr r1, [r0]
    orr r1, r1, #0x10000     @ CR HSEON
    str r1, [r0]
1:  ldr r1, [r0]
    tst r1, #0x20000         @ HSERDY
    beq 1b
    ldr r1, [r0, #8]
    bic r1, r1, #3
    orr r1, r1, #1           @ CFGR SW = HSE
    str r1, [r0, #8]
2:  ldr r1, [r0, #8]
    and r1, r1, #0xc
    cmp r1, #4               @ SWS = HSE
    bne 2b
    movs r1, #0
    str r1, [r5, #12]        @ USART off while its divider changes
    movs r1, #217
    str r1, [r5, #8]         @ BRR for 25 MHz
    ldr r1, =0x2008
    str r1, [r5, #12]
    movs r1, #'B'
    bl send
3:  adds r4, #1
    b 3b
send:
    ldr r2, [r5]
    tst r2, #0x80            @ TXE
    beq send
    str r1, [r5, #4]
4:  ldr r2, [r5]
    tst r2, #0x40            @ TC
    beq 4b
    bx lr
    .align 2
    .pool
)";

// Counts r4 down from DELAY, sends "hello\n" on USART2 without waiting for the last frames to
// leave, and parks: the delay moves the park across the end of the command's time slices.
const std::string kParkingPrinter = R"(
    ldr r4, =DELAY
9:  subs r4, #1
    bne 9b
)" + std::string(kSendMessage) + R"(
2:  b 2b
message:
    .ascii "hello\n"
message_end:
    .align 2
    .pool
)";

// A loop for ever around a hot loop whose IT block straddles a 1 KB boundary (ITE CC at
// 0x080003FE, its first instruction at 0x08000400), where Unicorn starts a block inside it.
constexpr const char *kItStraddler = R"(
    b 1f
    .org 0x3fa
1:  movs r6, #100
2:  cmp r6, #50
    ite cc
    addcc r0, #1
    addcs r0, #2
    subs r6, #1
    bne 2b
    b 1b
)";

class TinyImageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("corvale-tiny-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string &name) const { return (dir_ / name).string(); }

    std::string assemble(const std::string &name, const std::string &body) {
        const std::string source = path(name + ".s"), elf = path(name + ".elf");
        write_file(source, std::string(kVectors) + body);
        const auto r =
            run_process({"arm-none-eabi-gcc", "-mcpu=cortex-m4", "-mthumb", "-nostdlib",
                         "-Wl,-Ttext=0x08000000", "-Wl,-e,0x08000009", source, "-o", elf});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return elf;
    }
    ProcessResult sim(std::vector<std::string> args) const {
        args.insert(args.begin(), sim_exe());
        return run_process(args, 60);
    }

    fs::path dir_;
};

TEST_F(TinyImageTest, ConsoleBytesReachStdoutUnchanged) {
    const auto r = sim({"--seconds", "0.01", "--headless", assemble("printer", kPrinter)});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, kPrinted.size()), kPrinted);
}

// With --uart the file holds the bytes and nothing else, and the VCD's transmit line decodes to
// them at the programmed baud (16 MHz / 139).
TEST_F(TinyImageTest, ConsoleFileAndTransmitLineHoldTheBytes) {
    const auto r = sim({"--seconds", "0.01", "--headless", "--uart", path("console.bin"), "--vcd",
                        path("tx.vcd"), assemble("printer", kPrinter)});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::ifstream file(path("console.bin"), std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(file)), {});
    EXPECT_EQ(written, kPrinted);
    EXPECT_EQ(r.out.find("hi"), std::string::npos) << "console went to the file only";
    const auto decoded = sigrok_decode(
        path("tx.vcd"), "uart:rx=PA2_TX:baudrate=" + std::to_string(16'000'000 / 139), "uart=rx");
    EXPECT_EQ(std::string(decoded.begin(), decoded.end()), kPrinted);
}

// The command is lenient: an access no model implements is a warning, given once per address,
// and the run goes on.
TEST_F(TinyImageTest, UnmodelledAccessWarnsOnceAndRunsOn) {
    const auto r = sim({"--seconds", "0.01", "--headless", assemble("stray", kStrayWriter)});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err.rfind("corvale-sim: warning: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("0x40023888"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one warning for three writes: " << r.err;
    EXPECT_NE(r.out.find("0.010 s virtual"), std::string::npos) << r.out;
}

// --hse-mhz sets the crystal the board runs from once the firmware switches to it, and the VCD
// follows the switch: both bytes decode at one baud only if each bit is timed at its own clock.
TEST_F(TinyImageTest, CrystalFrequencyReachesTheBoardAndTheVcdFollowsTheClock) {
    const auto r =
        sim({"--seconds", "0.03", "--headless", "--hse-mhz", "25", "--uart", path("console.bin"),
             "--vcd", path("clock.vcd"), assemble("clock", kClockSwitcher)});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // Nearly all of the 0.03 s runs at 25 MHz: about 750 000 cycles, not 480 000.
    const auto cycles_at = r.out.find(" cycles");
    ASSERT_NE(cycles_at, std::string::npos) << r.out;
    const auto number_at = r.out.rfind(", ", cycles_at) + 2;
    const double cycles = std::stod(r.out.substr(number_at, cycles_at - number_at));
    EXPECT_NEAR(cycles, 7.5e5, 0.1e5) << r.out;

    // The file's unit divides both cycle lengths (62500 ps at 16 MHz, 40000 ps at 25 MHz).
    const auto decoded =
        sigrok_decode(path("clock.vcd"), "uart:rx=PA2_TX:baudrate=115200", "uart=rx");
    EXPECT_EQ(std::string(decoded.begin(), decoded.end()), "AB");
}

// Whenever the firmware parks, the frames USART2 had started still reach the console file,
// also when the park falls just before the end of one of the command's time slices.
TEST_F(TinyImageTest, ConsoleTailReachesTheFileWhenTheFirmwareParks) {
    for (const char *delay : {"1", "37000", "37400", "37600", "37800"}) {
        SCOPED_TRACE(delay);
        std::string body = kParkingPrinter;
        body.replace(body.find("DELAY"), 5, delay);
        const std::string console = path(std::string("console-") + delay + ".txt");
        const auto r = sim({"--seconds", "1", "--headless", "--uart", console,
                            assemble(std::string("park") + delay, body)});
        EXPECT_EQ(r.exit_code, 10) << r.err;
        std::ifstream file(console, std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(file)), {}), "hello\n");
    }
}

// A run ends at --seconds, and a headless run ends on SIGTERM and on SIGINT with its summary
// line, whatever loop the firmware is in.
TEST_F(TinyImageTest, SecondsAndStopSignalsEndTheRun) {
    const std::string elf = assemble("straddle", kItStraddler);
    const auto timed = sim({"--seconds", "0.05", "--headless", elf});
    EXPECT_EQ(timed.exit_code, 0) << timed.err;
    EXPECT_NE(timed.out.find("corvale-sim: 0.050 s virtual"), std::string::npos) << timed.out;
    for (const char *signal : {"TERM", "INT"}) {
        SCOPED_TRACE(signal);
        const auto r = run_process({"timeout", "--preserve-status", "-s", signal, "1", sim_exe(),
                                    "--seconds", "1e9", "--headless", elf},
                                   30);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_NE(r.out.find(" s virtual, "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("frames, no faults"), std::string::npos) << r.out;
    }
}

struct FaultCase {
    const char *name;
    const char *body;  // nullptr: the hand-made image that branches to itself at reset
    int exit_code;
    const char *words;
};

class TinyImageFaultTest : public TinyImageTest, public ::testing::WithParamInterface<FaultCase> {};

// A firmware that stops making progress ends the run at once with its own status and says so,
// in words, on stderr; the summary still comes on stdout.
TEST_P(TinyImageFaultTest, EndsWithItsStatusAndSaysWhy) {
    const FaultCase &c = GetParam();
    std::string elf;
    if (c.body != nullptr) {
        elf = assemble(c.name, c.body);
    } else {
        elf = path("self.elf");
        write_file(elf, make_elf({}));
    }
    const auto r = sim({"--seconds", "30", "--headless", elf});
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_NE(r.err.find(std::string("corvale-sim: firmware ") + c.words), std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find(std::string(" frames, ") + c.words), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("30.000 s virtual"), std::string::npos) << "stopped early: " << r.out;
}

INSTANTIATE_TEST_SUITE_P(Images, TinyImageFaultTest,
                         ::testing::Values(FaultCase{"BranchToSelf", nullptr, 10, "parked"},
                                           FaultCase{"PollsForever", kPoller, 11, "stuck"}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvale::test
