// _sbrk on the board: the heap runs from _end up to _estack - _Min_Stack_Size,
// the limit itself reachable, never past it; refusals leave the break where it
// was and set ENOMEM; the break never goes below _end.

#include "runtime_fixture.h"

namespace corvale::test {
namespace {

constexpr std::uint32_t kRefused = 0xFFFFFFFFu;
constexpr int kEnomem = 12;
constexpr std::uint32_t kLimit = 0x20020000u - 0x400u;

class HeapTest : public ProbeAtMain {
  protected:
    std::uint32_t sbrk(std::int32_t incr) {
        return call("_sbrk", {static_cast<std::uint32_t>(incr)});
    }
    std::uint32_t end() { return sym("_end"); }
};

TEST_F(HeapTest, FirstCallStartsAtEndAndZeroReadsTheBreak) {
    EXPECT_EQ(sbrk(0), end());
    EXPECT_EQ(sbrk(16), end());
    EXPECT_EQ(sbrk(0), end() + 16);
    EXPECT_EQ(board().heap_break(), end() + 16);
}

TEST_F(HeapTest, GrowsToTheLimitExactlyAndNoByteFurther) {
    EXPECT_EQ(sbrk(static_cast<std::int32_t>(kLimit - end() - 8)), end());
    call("probe_set_errno", {0});
    EXPECT_EQ(sbrk(9), kRefused);
    EXPECT_EQ(errno_now(), kEnomem);
    EXPECT_EQ(sbrk(0), kLimit - 8) << "a refusal must not move the break";
    EXPECT_EQ(sbrk(8), kLimit - 8);
    EXPECT_EQ(sbrk(0), kLimit);
    EXPECT_EQ(sbrk(1), kRefused);
}

TEST_F(HeapTest, TotalGrowthIsBoundedHoweverSplit) {
    for (std::int32_t step : {0x1000, 0x7FF, 0x244}) {
        SCOPED_TRACE("step " + std::to_string(step));
        const std::uint32_t start = sbrk(0);
        std::uint32_t granted = 0;
        while (sbrk(step) != kRefused) granted += static_cast<std::uint32_t>(step);
        EXPECT_EQ(granted, (kLimit - start) / step * step);
        EXPECT_EQ(sbrk(0), start + granted);
        ASSERT_EQ(sbrk(-static_cast<std::int32_t>(granted)),
                  start + granted);  // give it back
    }
}

TEST_F(HeapTest, RefusesToShrinkBelowEnd) {
    EXPECT_EQ(sbrk(64), end());
    EXPECT_EQ(sbrk(-32), end() + 64);  // back down within the heap: allowed
    call("probe_set_errno", {0});
    EXPECT_EQ(sbrk(-33), kRefused);
    EXPECT_EQ(errno_now(), kEnomem);
    EXPECT_EQ(sbrk(0), end() + 32);
}

}  // namespace
}  // namespace corvale::test
