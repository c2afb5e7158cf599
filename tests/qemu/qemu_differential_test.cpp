// The board's core against a second, independent oracle: QEMU 7.2's Cortex-M4 (netduinoplus2).
// Batches of random programs (random_program.h) run in the QEMU harness image on QEMU and on the
// board, once with its own hot code and once on Unicorn alone; what each program leaves, as the
// harness prints it over USART2, must be the same line for line.
//
// Qemu.*: the board's hot-code forms, and undefined instructions whose faults the harness's
// handler reports. QemuKnownDifferences.*: forms (difference_forms.h) and a placement that reach
// what the board does not do as the architecture says yet; each names its rule. A difference
// in any group is a failure: no rule QEMU breaks has come up so far. Seeds that found a
// difference run first. CORVALE_QEMU_PROGRAMS=n runs n programs in each group of Qemu.* (the
// qemu-long test: thousands), CORVALE_QEMU_SEED=n one seed alone; each batch's image stays in
// build/qemu-batches/ to run by hand.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <future>
#include <thread>

#include "batch_image.h"
#include "corvale/sim/board.h"
#include "difference_forms.h"
#include "paths.h"
#include "qemu_run.h"
#include "sanitizer_share.h"
#include "serial_report.h"

namespace corvale::sim::test {
namespace {

constexpr std::size_t kBatchPrograms = 150;  // per QEMU start: about 200 KB of flash
constexpr unsigned kQemuSeconds = 120;
constexpr auto kBoardHang = std::chrono::seconds(60);  // a batch takes about a second
constexpr Cycle kCyclesPerProgram = 4'000'000;         // printing takes about 1M at 115 200 baud
constexpr unsigned kReported = 12;                     // differing programs shown in full

struct BoardRun {
    std::string serial;
    StopReason stop;
    std::uint64_t hot_blocks = 0;
};

BoardRun run_on_board(const Batch &batch, bool hot) {
    BoardOptions options;
    options.run_hot_code = hot;
    Board board(options);
    board.load_elf(batch.path);
    BoardRun run;
    run.stop = board.run_for(kCyclesPerProgram * (batch.programs.size() + 1));
    run.serial = board.console();
    run.hot_blocks = board.hot_blocks();
    return run;
}

// The board's run on a thread of its own: a run that never returns (a hang the board has had)
// ends the test program with a report instead of hanging it.
BoardRun run_bounded(const Batch &batch, bool hot) {
    std::packaged_task<BoardRun()> task([&batch, hot] { return run_on_board(batch, hot); });
    std::future<BoardRun> result = task.get_future();
    std::thread(std::move(task)).detach();
    if (result.wait_for(kBoardHang) == std::future_status::timeout) {
        std::fprintf(stderr, "FAILED: the board (%s) did not end its run of %s in %d s\n",
                     hot ? "hot code" : "Unicorn alone", batch.path.c_str(),
                     static_cast<int>(kBoardHang.count()));
        std::_Exit(1);
    }
    return result.get();
}

struct Engine {
    const char *name;
    BatchRecord record;
};

// Each program of the batch whose record differs between QEMU and an engine, in words.
std::vector<std::pair<const BatchProgram *, std::string>> compare(
    const Batch &batch, const BatchRecord &qemu, const std::vector<Engine> &engines) {
    std::vector<std::pair<const BatchProgram *, std::string>> out;
    for (std::size_t i = 0; i < batch.programs.size(); ++i) {
        const std::uint64_t seed = batch.programs[i].seed;
        std::string diff;
        for (const Engine &e : engines) {
            if (i >= e.record.programs.size() || i >= qemu.programs.size()) {
                diff += fmt::format("\n  {}: no record (QEMU {}, board {})", e.name,
                                    qemu.programs.size(), e.record.programs.size());
                continue;
            }
            const std::string d = record_differences(qemu.programs[i], e.record.programs[i]);
            if (!d.empty()) diff += fmt::format("\n  QEMU vs {}: {}", e.name, d);
        }
        if (!diff.empty())
            out.push_back({&batch.programs[i], fmt::format("seed {}:{}", seed, diff)});
    }
    return out;
}

// Named for the group, the batch's first seed and the group's size, so that a group run with
// another count (the qemu-long test, at the same time) writes images of its own.
std::string batch_path(const std::string &group, std::uint64_t first, std::size_t of) {
    const std::string dir = corvale::test::build_file("qemu-batches");
    std::filesystem::create_directories(dir);
    return fmt::format("{}/{}-{}-of-{}.elf", dir, group, first, of);
}

// Runs the seeds in batches on QEMU and on both engines of the board; every difference is a
// failure, the first few with the program's code.
void expect_agreement(const std::string &group, std::vector<std::uint64_t> seeds,
                      const ProgramOptions &options, Placement placement) {
    const std::optional<std::string> qemu = find_qemu();
    ASSERT_TRUE(qemu) << "qemu-system-arm is not on PATH: scripts/install-deps installs it "
                         "(Debian package qemu-system-arm)";
    if (const char *one = std::getenv("CORVALE_QEMU_SEED"))
        seeds = {std::strtoull(one, nullptr, 0)};
    std::size_t reported = 0, ran = 0, differing = 0;
    for (std::size_t from = 0; from < seeds.size(); from += kBatchPrograms) {
        const std::vector<std::uint64_t> part(
            seeds.begin() + static_cast<std::ptrdiff_t>(from),
            seeds.begin() +
                static_cast<std::ptrdiff_t>(std::min(seeds.size(), from + kBatchPrograms)));
        const Batch batch =
            make_batch(part, options, placement, batch_path(group, part.front(), seeds.size()));
        ran += batch.programs.size();
        QemuRun run(*qemu, batch.path, kBatchDone);
        const BoardRun hot = run_bounded(batch, true), unicorn = run_bounded(batch, false);
        const QemuRun::Result q = run.wait(kQemuSeconds);
        ASSERT_TRUE(q.ended) << run.command() << ": " << q.error << "\nprinted:\n"
                             << q.serial.substr(0, 2000);
        const BatchRecord qr = read_batch(q.serial);
        ASSERT_EQ(qr.programs.size(), batch.programs.size()) << run.command();
        for (const BoardRun *b : {&hot, &unicorn})
            EXPECT_TRUE(read_batch(b->serial).done)
                << batch.path
                << ": the board stopped before the end of the batch: " << b->stop.message;
        EXPECT_GT(hot.hot_blocks, 0u) << batch.path << ": no block ran hot";
        const auto diffs = compare(batch, qr,
                                   {{"board (hot code)", read_batch(hot.serial)},
                                    {"board (Unicorn alone)", read_batch(unicorn.serial)}});
        differing += diffs.size();
        for (const auto &[program, text] : diffs) {
            if (++reported > kReported) break;
            ADD_FAILURE() << group << " (" << batch.path << ") " << text
                          << (reported <= 3 ? "\n" + listing(program->program) : "");
        }
    }
    EXPECT_EQ(differing, 0u) << group << ": " << differing << " of " << ran
                             << " programs differ (CORVALE_QEMU_SEED=n runs one)";
}

std::vector<std::uint64_t> seeds(std::initializer_list<std::uint64_t> found, std::uint64_t first,
                                 std::size_t count) {
    std::vector<std::uint64_t> out(found);
    for (std::uint64_t s = first; s < first + count; ++s) out.push_back(s);
    return out;
}

// How many programs a group of the Qemu suite runs: `usual` (its share against the sanitized
// board), or CORVALE_QEMU_PROGRAMS.
std::size_t programs(std::size_t usual) {
    const char *n = std::getenv("CORVALE_QEMU_PROGRAMS");
    return n ? std::strtoull(n, nullptr, 0) : corvale::test::sanitizer_share(usual);
}

ProgramOptions untimed() {
    ProgramOptions o;
    o.timer = false;  // QEMU's SysTick counts host time
    o.singles_in_loop = true;
    return o;
}

TEST(Qemu, RandomProgramsAgree) {
    expect_agreement("random", seeds({}, 1, programs(300)), untimed(), Placement::Anywhere);
}

TEST(Qemu, FloatingPointArithmeticAgrees) {
    ProgramOptions o = untimed();
    o.extra = fp_arithmetic_forms();
    expect_agreement("fp-arithmetic", seeds({}, 1, programs(150)), o, Placement::Anywhere);
}

// Most of these end in the harness's fault handler, with CFSR and the stacked PC to compare.
TEST(Qemu, UndefinedInstructionsFaultAlike) {
    ProgramOptions o = untimed();
    o.extra = undefined_instruction_forms();
    expect_agreement("undefined", seeds({}, 1, programs(100)), o, Placement::Anywhere);
}

TEST(QemuKnownDifferences, FixedPointVcvtRoundsAsTheArchitectureSays) {
    ProgramOptions o = untimed();
    o.extra = fixed_point_vcvt_forms();
    expect_agreement("vcvt-fixed", seeds({78, 2}, 1, programs(150)), o, Placement::Anywhere);
}

TEST(QemuKnownDifferences, UnalignedDoublewordAndMultipleTransfersFault) {
    ProgramOptions o = untimed();
    o.extra = unaligned_transfer_forms();
    expect_agreement("unaligned", seeds({70, 5}, 1, programs(150)), o, Placement::Anywhere);
}

TEST(QemuKnownDifferences, StackPointersAreWordAligned) {
    ProgramOptions o = untimed();
    o.extra = stack_pointer_round_trip_forms();
    expect_agreement("stack-pointers", seeds({5}, 1, programs(40)), o, Placement::Anywhere);
}

TEST(QemuKnownDifferences, DivideByZeroInAnItBlockRuns) {
    ProgramOptions o = untimed();
    o.extra = divide_by_zero_in_it_forms();
    expect_agreement("divide-by-zero-in-it", seeds({}, 1, programs(40)), o, Placement::Anywhere);
}

TEST(QemuKnownDifferences, ItBlockAcrossAPageBoundaryRuns) {
    expect_agreement("it-across-page", seeds({}, 1, programs(40)), untimed(),
                     Placement::ItAcrossPage);
}

}  // namespace
}  // namespace corvale::sim::test
