// newlib's system calls answered by the probe image on the board: fixed answers
// independent of the descriptor, errno only where it belongs, _write's byte
// stream into the console sink, and _read without a character source.

#include "runtime_fixture.h"

namespace corvale::test {
namespace {

using Kind = sim::StopReason::Kind;
// The fixture's call() hands back r0 unsigned, so a C return value of -1 arrives as this word.
constexpr std::uint32_t kMinusOne = 0xFFFFFFFFu;
constexpr int kEinval = 22;

class SystemCallTest : public ProbeAtMain {
  protected:
    // Places bytes in the probe's scratch buffer; gives its address.
    std::uint32_t scratch(const std::vector<std::uint8_t> &bytes) {
        board().write_memory(sym("probe_scratch"), bytes);
        return sym("probe_scratch");
    }
    // The length comes from the image's own counter, which nothing here resets, so the result
    // holds what was sent since SetUp booted a fresh board for the test.
    std::vector<std::uint8_t> console() {
        return board().read_memory(sym("probe_console"), word("probe_console_len"));
    }
};

TEST_F(SystemCallTest, FixedAnswersForEveryDescriptor) {
    // A non-zero marker shows both a stray error code and a stray clearing to 0 when errno is read
    // back after the loop.
    call("probe_set_errno", {1234});
    for (std::uint32_t fd : {0u, 1u, 2u, 5u}) {
        SCOPED_TRACE("descriptor " + std::to_string(fd));
        EXPECT_EQ(call("_isatty", {fd}), 1u);
        EXPECT_EQ(call("_lseek", {fd, 100, 0}), 0u);
        EXPECT_EQ(call("_close", {fd}), kMinusOne);
    }
    EXPECT_EQ(call("_getpid"), 1u);
    EXPECT_EQ(errno_now(), 1234) << "none of these may touch errno";
}

TEST_F(SystemCallTest, KillFailsWithEinval) {
    call("probe_set_errno", {0});
    EXPECT_EQ(call("_kill", {1, 6}), kMinusOne);
    EXPECT_EQ(errno_now(), kEinval);
}

TEST_F(SystemCallTest, FstatWritesOnlyTheModeAsACharacterDevice) {
    // Size and offset are asked of the image, so the test does not depend on the host's layout of
    // struct stat.
    const std::uint32_t size = word("probe_stat_size");
    const std::uint32_t offset = word("probe_stat_mode_offset");
    const std::uint32_t mode_size = word("probe_stat_mode_size");
    ASSERT_EQ(mode_size, 4u);
    const std::vector<std::uint8_t> before(size, 0x5C);
    const std::uint32_t st = scratch(before);

    EXPECT_EQ(call("_fstat", {5, st}), 0u);
    auto after = board().read_memory(st, size);
    EXPECT_EQ(board().read_u32(st + offset), 0x2000u) << "S_IFCHR";
    // Putting the fill back over the mode's four bytes lets one comparison cover the rest of the
    // structure.
    std::fill(after.begin() + offset, after.begin() + offset + mode_size, 0x5C);
    EXPECT_EQ(after, before) << "a field other than st_mode was written";
}

TEST_F(SystemCallTest, WriteSendsEachByteInOrderAndReturnsLen) {
    // The first call sends three of these four bytes, so the console check also catches a write
    // running past len; 0xFF is left for the second call.
    const std::uint32_t text = scratch({0x61, 0x62, 0x0A, 0xFF});
    EXPECT_EQ(call("_write", {2, text, 3}), 3u);
    EXPECT_EQ(console(), (std::vector<std::uint8_t>{0x61, 0x62, 0x0A}));
    EXPECT_EQ(call("_write", {1, text + 3, 1}), 1u);
    // A sign-extended char would read as -1 here.
    EXPECT_EQ(static_cast<int>(word("probe_console_last")), 255) << "0xFF must arrive as 255";
}

TEST_F(SystemCallTest, WriteOfZeroOrNegativeLengthSendsNothing) {
    const std::uint32_t text = scratch({0x61});
    EXPECT_EQ(call("_write", {1, text, 0}), 0u);
    // -4 travels as 0xFFFFFFFC: a loop taking the length as unsigned would send almost 4 GiB, and
    // the expected answer is the length unchanged.
    EXPECT_EQ(call("_write", {1, text, static_cast<std::uint32_t>(-4)}),
              static_cast<std::uint32_t>(-4));
    EXPECT_TRUE(console().empty());
}

TEST_F(SystemCallTest, ReadWithoutCharacterSourceReportsEndOfInput) {
    const std::vector<std::uint8_t> before(8, 0x77);
    const std::uint32_t buffer = scratch(before);
    EXPECT_EQ(call("_read", {0, buffer, 8}), 0u);
    EXPECT_EQ(board().read_memory(buffer, 8), before);
}

TEST_F(SystemCallTest, ExitNeverReturns) {
    call("probe_set_errno", {0});
    // Goes to the board directly, since the fixture's call() expects the function to return.
    const auto result = board().call("_exit", {0});
    EXPECT_EQ(result.stop.kind, Kind::Parked) << describe(result.stop);
    EXPECT_EQ(result.stop.function, "_exit");
    EXPECT_EQ(result.stop.exception, "");
    EXPECT_EQ(errno_now(), kEinval) << "through _kill";
}

}  // namespace
}  // namespace corvale::test
