// corvale-bench: one table of the figures that say how well the firmware and the virtual board
// do their job, and the same figures as JSON. Firmware figures come from the ELF or the virtual
// clock and repeat exactly; the board's speed is wall-clock time, so it is a median of runs.
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <fstream>
#include <iostream>
#include <numeric>
#include <nlohmann/json.hpp>

#include "board_speed.h"
#include "call_map.h"
#include "debug_speed.h"
#include "corvale/sim/board.h"
#include "devices/mpu9250.h"
#include "elf_facts.h"
#include "long_runs.h"
#include "pass_profile.h"
#include "report.h"

namespace corvale::bench {
namespace {

using Json = nlohmann::ordered_json;

// The limits are inclusive: an image of exactly 28672 bytes of flash or 3072 bytes of static RAM
// still meets its target.
constexpr std::uint32_t kFlashLimit = 28 * 1024;
constexpr std::uint32_t kStaticRamLimit = 3 * 1024;
constexpr std::uint32_t kStackLimit = 768;
constexpr double kPeriodLimitMs = 32.0;  // the 30 ms wait plus at most 2 ms of work
// Growth in pass 10 still counts as settling; growth in pass 11 misses the target.
constexpr unsigned kHeapSettlePasses = 10;
constexpr double kSpeedTarget = 50.0;    // x real time with fast-forward
constexpr double kBlinkTarget = 1000.0;  // x real time, asleep between two interrupts a second
// The skipped row uses this text and the measured row in speed() spells it out again, so change
// the two together to keep the figure's name the same in both cases.
constexpr const char *kBlinkFigure =
    "board speed of a firmware that blinks LD2 (PA5) from a TIM2 interrupt every 500 ms while the "
    "core sleeps in WFI";
constexpr double kShortRunSeconds = 10.0, kLongRunSeconds = 600.0;
constexpr double kMemoryGrowthLimit = 0.10;       // a long run's peak over a short one's
constexpr double kDecodeSeconds = 10.0;           // virtual seconds of the VCD sigrok-cli decodes
constexpr double kBreakpointSlowdownLimit = 1.1;  // a continue's time, 1000 breakpoints / 1
constexpr double kDebugSpeedSeconds = 0.5;        // virtual seconds per continue

// The initialisers are the command line's defaults, because an option that is not given leaves its
// member untouched. An empty json means no file is written, and an empty printing_image skips that
// memory figure.
struct Options {
    std::string elf;
    unsigned passes = 1000;
    bool speed = true;
    unsigned speed_runs = 5;
    double speed_seconds = 10.0;
    std::string json;
    std::string sim;             // corvale-sim, for the long-run figures (empty: skipped)
    std::string printing_image;  // an image that prints without end
};

// A missed target only shows in the table and the JSON; run() still returns 0, so the exit status
// does not tell whether the targets were met.
Status met(bool ok) {
    return ok ? Status::Ok : Status::Missed;
}

// Multiplies in floating point, so a large cycle count cannot overflow: 2304000 cycles at 72000000
// Hz are 32.0 ms. hz must not be zero.
double ms(sim::Cycle cycles, std::uint64_t hz) {
    return static_cast<double>(cycles) * 1000.0 / static_cast<double>(hz);
}

// The general format drops trailing zeros: 72000000 gives "72 MHz" and 4500000 gives "4.5 MHz".
std::string mhz(double hz) {
    return fmt::format("{:g} MHz", hz / 1e6);
}

// Collects the results in two forms: rows in the order they will be printed, and a JSON object
// keyed by figure. The ordered JSON type keeps its keys in the order they were added, so both
// outputs follow the sequence of calls in run().
class Bench {
  public:
    // The row's texts are copied into the JSON before the row is moved away, so the table and the
    // file agree. detail must be an object, and its own entries must not be called figure, value,
    // target or status, as those are overwritten. A key used twice would replace the JSON entry
    // but leave two rows.
    void add(const std::string &key, Row row, Json detail) {
        detail["figure"] = row.figure;
        detail["value"] = row.value;
        detail["target"] = row.target;
        detail["status"] = status_text(row.status);
        figures_[key] = std::move(detail);
        rows_.push_back(std::move(row));
    }
    // Adds a line to the table only; numbers that should also reach the JSON have to be in the
    // detail of the figure it belongs to.
    void sub_row(Row row) { rows_.push_back(std::move(row)); }
    const std::vector<Row> &rows() const { return rows_; }
    const Json &figures() const { return figures_; }

  private:
    std::vector<Row> rows_;
    Json figures_ = Json::object();
};

// Initialised data counts in both figures, as a load image in flash and as variables in RAM. For
// example, text 20000, rodata 6000 and data load 200 make 26200 B, shown as 25.6 KiB and within
// the 28672 B limit.
void sizes(Bench &bench, const ElfFacts &elf) {
    const MemoryUse use = elf.memory_use();
    bench.add("flash_used",
              {"flash used",
               fmt::format("{} B ({:.1f} KiB): text {}, rodata {}, data load {}", use.flash(),
                           use.flash() / 1024.0, use.text, use.rodata, use.data_load),
               fmt::format("<= 28 KiB ({} B)", kFlashLimit), met(use.flash() <= kFlashLimit)},
              {{"bytes", use.flash()},
               {"text", use.text},
               {"rodata", use.rodata},
               {"data_load", use.data_load},
               {"limit_bytes", kFlashLimit}});
    // The heap-and-stack reservation is printed beside the figure but is not part of the sum held
    // against the limit, so enlarging it does not make this target fail.
    bench.add(
        "static_ram",
        {"static RAM",
         fmt::format("{} B: data {}, bss {} (heap+stack reservation {} B apart)", use.static_ram(),
                     use.data, use.bss, use.reservation),
         fmt::format("<= 3 KiB ({} B)", kStaticRamLimit), met(use.static_ram() <= kStaticRamLimit)},
        {{"bytes", use.static_ram()},
         {"data", use.data},
         {"bss", use.bss},
         {"heap_stack_reservation", use.reservation},
         {"limit_bytes", kStaticRamLimit}});
}

void memory_and_period(Bench &bench, const PassFigures &p) {
    // Zero stands for a heap that did not move during the passes, so it passes this test as well.
    const bool settled = p.heap_last_growth_pass <= kHeapSettlePasses;
    const std::string moved =
        p.heap_last_growth_pass == 0
            ? std::string("never moved during the passes")
            : fmt::format("last grew in pass {} of {}", p.heap_last_growth_pass, p.passes);
    bench.add("heap_high_water",
              {"heap high-water", fmt::format("{} B above _end; {}", p.heap_high_water, moved),
               fmt::format("report; stops growing within the first {} passes", kHeapSettlePasses),
               met(settled)},
              {{"bytes", p.heap_high_water},
               {"last_growth_pass", p.heap_last_growth_pass},
               {"passes", p.passes},
               {"heap_start", p.heap_start}});
    // The JSON also gives the deepest point as an address: a stack top of 0x20005000 and a peak of
    // 0x200 bytes give a lowest SP of 0x20004E00.
    bench.add("stack_peak",
              {"stack peak", fmt::format("{} B below _estack", p.stack_peak),
               fmt::format("<= {} B", kStackLimit), met(p.stack_peak <= kStackLimit)},
              {{"bytes", p.stack_peak},
               {"lowest_sp", p.stack_top - p.stack_peak},
               {"limit_bytes", kStackLimit}});
    // The longest pass is judged, not the mean, so a single slow pass is enough to miss the
    // target.
    const double worst = ms(p.period_max, p.hclk_hz);
    bench.add("pass_period",
              {"pass period",
               fmt::format("{} cycles = {:.3f} ms at {} (longest; shortest {} = {:.3f} ms)",
                           p.period_max, worst, mhz(static_cast<double>(p.hclk_hz)), p.period_min,
                           ms(p.period_min, p.hclk_hz)),
               fmt::format("<= {:.1f} ms", kPeriodLimitMs), met(worst <= kPeriodLimitMs)},
              {{"cycles_max", p.period_max},
               {"cycles_min", p.period_min},
               {"cycles_mean", p.period_mean},
               {"ms_max", worst},
               {"ms_min", ms(p.period_min, p.hclk_hz)},
               {"hclk_hz", p.hclk_hz},
               {"limit_ms", kPeriodLimitMs}});
}

// The same passes with readings that keep changing (the built-in gentle tilt that `make run`
// shows): newlib's conversion of a double takes longer for some values than for the flat board's
// round ones, and the stack goes deeper, so these are the figures' worst cases.
void moving_readings(Bench &bench, const PassFigures &p) {
    // Takes the same kind of figures as memory_and_period but from the tilted board, and stores
    // them under keys of their own so that neither set replaces the other. The limits are the same
    // for both.
    const double worst = ms(p.period_max, p.hclk_hz);
    bench.add("pass_period_moving",
              {"pass period, moving readings",
               fmt::format("{} cycles = {:.3f} ms (longest; shortest {} = {:.3f} ms)", p.period_max,
                           worst, p.period_min, ms(p.period_min, p.hclk_hz)),
               fmt::format("<= {:.1f} ms", kPeriodLimitMs), met(worst <= kPeriodLimitMs)},
              {{"cycles_max", p.period_max},
               {"cycles_min", p.period_min},
               {"cycles_mean", p.period_mean},
               {"ms_max", worst},
               {"limit_ms", kPeriodLimitMs}});
    bench.add("stack_peak_moving",
              {"stack peak, moving readings", fmt::format("{} B below _estack", p.stack_peak),
               fmt::format("<= {} B", kStackLimit), met(p.stack_peak <= kStackLimit)},
              {{"bytes", p.stack_peak}, {"limit_bytes", kStackLimit}});
}

// Turns one profiled pass into a headline row, a row for each part and the SPI efficiency. The
// measured passes in p supply only the clock rate that converts cycles to milliseconds; the cycle
// counts all come from b.
void breakdown(Bench &bench, const PassBreakdown &b, const PassFigures &p) {
    // Every part was seen, and the parts never add up to more than the pass: a call counted twice
    // (one measured call inside another) would.
    bool coherent =
        std::accumulate(b.inclusive.begin(), b.inclusive.end(), sim::Cycle{0}) <= b.pass;
    // A part that was not called also breaks coherence, even when the sum fits in the pass: its
    // zero cycles would otherwise look like a very cheap part.
    for (unsigned calls : b.calls) coherent = coherent && calls > 0;
    Json parts = Json::object();
    // The part rows wait here because the headline must stand above them in the table, while its
    // JSON needs the parts object that the same loop fills.
    std::vector<Row> rows;
    auto share = [&](sim::Cycle c) {
        return fmt::format("{} cycles = {:.3f} ms ({:.1f} %)", c, ms(c, p.hclk_hz),
                           100.0 * static_cast<double>(c) / static_cast<double>(b.pass));
    };
    // The index serves both as the Part value and as the position in inclusive and calls, so the
    // enumerators must run from 0 without gaps.
    for (std::size_t i = 0; i < kPartCount; ++i) {
        const auto part = static_cast<Part>(i);
        parts[part_key(part)] = {{"cycles", b.inclusive[i]},
                                 {"calls", b.calls[i]},
                                 {"ms", ms(b.inclusive[i], p.hclk_hz)}};
        rows.push_back({fmt::format("  {}", part_label(part)), share(b.inclusive[i]), "report",
                        met(b.calls[i] > 0)});
    }
    // What is left of the pass outside the measured parts has no call count, and its row carries
    // no condition of its own.
    parts["other"] = {{"cycles", b.other()}, {"ms", ms(b.other(), p.hclk_hz)}};
    rows.push_back({"  the loop's own code between calls", share(b.other()), "report", Status::Ok});

    // Taking out the wait shows how much the firmware really does: a pass of 2200000 cycles with
    // 2160000 in the wait leaves 40000, or 0.556 ms at 72 MHz.
    const sim::Cycle work = b.pass - b.inclusive[static_cast<unsigned>(Part::Wait)];
    bench.add("pass_breakdown",
              {"pass breakdown (inclusive cycles, one pass)",
               fmt::format("{} cycles = {:.3f} ms; work outside the wait {:.3f} ms", b.pass,
                           ms(b.pass, p.hclk_hz), ms(work, p.hclk_hz)),
               "report; every part seen, parts within the pass", met(coherent)},
              {{"pass_cycles", b.pass}, {"work_cycles", work}, {"parts", parts}});
    for (Row &r : rows) bench.sub_row(std::move(r));

    const sim::Cycle upload = b.inclusive[static_cast<unsigned>(Part::Upload)];
    // An upload that took no cycles gives 0.0 instead of a division by zero, and the upload > 0
    // test below then marks the figure as missed.
    const double efficiency =
        upload ? static_cast<double>(b.upload_wire()) / static_cast<double>(upload) : 0.0;
    // Dividing the core clock by the cycles per bit gives the serial clock: 72 MHz at 8 cycles a
    // bit is 9 MHz. Without a bit time it is shown as 0 MHz.
    const double sck = b.bit_cycles ? static_cast<double>(p.hclk_hz) / b.bit_cycles : 0.0;
    // Bytes cannot take longer on the wire than the call that sends them, so a ratio above 1.0
    // means the two measurements contradict each other and is reported as missed.
    bench.add("spi_efficiency",
              {"SPI efficiency (upload)",
               fmt::format("{:.3f}: {} B at {} = {:.3f} ms on the wire / {:.3f} ms measured",
                           efficiency, b.upload_bytes, mhz(sck), ms(b.upload_wire(), p.hclk_hz),
                           ms(upload, p.hclk_hz)),
               "report; physical limit 1.0", met(upload > 0 && efficiency <= 1.0)},
              {{"ratio", efficiency},
               {"upload_bytes", b.upload_bytes},
               {"serial_clock_hz", sck},
               {"wire_cycles", b.upload_wire()},
               {"upload_cycles", upload}});
}

// Keeps every single run next to the medians, so the spread behind a wall-clock figure can be seen
// in the JSON.
Json speed_json(const SpeedFigures &s) {
    Json runs = Json::array();
    for (const SpeedRun &r : s.runs) {
        runs.push_back({{"virtual_seconds", r.virtual_seconds},
                        {"wall_seconds", r.wall_seconds},
                        {"instructions", r.instructions},
                        {"ratio", r.ratio()},
                        {"mips", r.mips()}});
    }
    return {{"ratio", s.median_ratio}, {"mips", s.median_mips}, {"runs", runs}};
}

void speed(Bench &bench, const Options &o) {
    const std::string target = fmt::format(">= {:g}x real time with fast-forward", kSpeedTarget);
    // Skipped figures are still added under their usual keys, with null in place of the numbers,
    // so a reader of the JSON finds the same figures whether or not speed was measured.
    if (!o.speed) {
        bench.add("board_speed",
                  {"board speed", "not measured (--no-speed)", target, Status::Skipped},
                  {{"fast_forward", nullptr}, {"stepping", nullptr}, {"asleep", nullptr}});
        bench.add("blink_speed",
                  {kBlinkFigure, "not measured (--no-speed)",
                   fmt::format(">= {:g}x real time", kBlinkTarget), Status::Skipped},
                  {{"asleep", nullptr}});
        return;
    }
    // Progress goes to stderr, which leaves stdout to the table when the output is piped.
    std::cerr << fmt::format("corvale-bench: board speed, {} runs of {:g} virtual s each way\n",
                             o.speed_runs, o.speed_seconds);
    // Only the fast-forward run is held to the target. The stepping and asleep runs are reported
    // for comparison, and their numbers sit inside this figure's JSON because their rows go to the
    // table alone.
    const SpeedFigures on = measure_speed(o.elf, true, o.speed_seconds, o.speed_runs);
    const SpeedFigures off = measure_speed(o.elf, false, o.speed_seconds, o.speed_runs);
    // A firmware that sleeps in WFI between 1 kHz SysTick interrupts: the board skips the sleep.
    const SpeedFigures asleep =
        measure_speed(CORVALE_SLEEP_IMAGE, true, o.speed_seconds, o.speed_runs, "sleep_main");
    bench.add(
        "board_speed",
        {"board speed, fast-forward on",
         fmt::format(
             "{:.1f}x real time, {:.0f} MIPS with skipped polls (median of {} runs of {:g} s)",
             on.median_ratio, on.median_mips, o.speed_runs, o.speed_seconds),
         target, met(on.median_ratio >= kSpeedTarget)},
        {{"virtual_seconds", o.speed_seconds},
         {"target_ratio", kSpeedTarget},
         {"fast_forward", speed_json(on)},
         {"stepping", speed_json(off)},
         {"asleep", speed_json(asleep)}});
    bench.sub_row({"board speed, fast-forward off",
                   fmt::format("{:.1f}x real time, {:.0f} MIPS (median of {} runs of {:g} s)",
                               off.median_ratio, off.median_mips, o.speed_runs, o.speed_seconds),
                   "report", Status::Ok});
    bench.sub_row({"board speed, asleep in WFI between 1 kHz SysTick ticks",
                   fmt::format("{:.1f}x real time (median of {} runs of {:g} s)",
                               asleep.median_ratio, o.speed_runs, o.speed_seconds),
                   "report", Status::Ok});
    // A firmware that blinks LD2 (PA5) from a TIM2 interrupt every 500 ms while it sleeps in
    // WFI: two interrupts a virtual second, the timer fast-forwarded between them.
    const double blink_seconds = 10 * o.speed_seconds;
    // This run covers ten times the virtual time of the others. With the default of 10 s that is
    // 100 virtual seconds, which at the 1000x target last 0.1 s of wall time; 10 virtual seconds
    // would last only 0.01 s.
    const SpeedFigures blink =
        measure_speed(CORVALE_BLINK_IMAGE, true, blink_seconds, o.speed_runs);
    bench.add(
        "blink_speed",
        {"board speed of a firmware that blinks LD2 (PA5) from a TIM2 interrupt every "
         "500 ms while the core sleeps in WFI",
         fmt::format("{:.0f}x real time (median of {} runs of {:g} s)", blink.median_ratio,
                     o.speed_runs, blink_seconds),
         fmt::format(">= {:g}x real time", kBlinkTarget), met(blink.median_ratio >= kBlinkTarget)},
        {{"virtual_seconds", blink_seconds},
         {"target_ratio", kBlinkTarget},
         {"asleep", speed_json(blink)}});
}

// A child's peak resident size (wait4) includes what its parent held when it was spawned, so the
// runs come before the bench builds boards of its own: the figure is corvale-sim's.
std::optional<MemoryFigures> measure_memory(const std::string &what, const std::string &sim,
                                            const std::string &elf) {
    // Either path missing gives an empty result, which long_run_memory() turns into a skipped row.
    // With --sim but no printing image, the product is still measured and only the other figure is
    // skipped.
    if (sim.empty() || elf.empty()) return std::nullopt;
    std::cerr << fmt::format("corvale-bench: corvale-sim's memory over {:g} and {:g} s of {}\n",
                             kShortRunSeconds, kLongRunSeconds, what);
    return measure_long_run_memory(sim, elf, kShortRunSeconds, kLongRunSeconds);
}

// Only formats a result taken earlier by measure_memory(); nothing is run here, so it can be
// called after the boards exist.
void long_run_memory(Bench &bench, const std::string &key, const std::string &what,
                     const std::optional<MemoryFigures> &m) {
    const std::string figure =
        fmt::format("peak memory, {:g} virtual s ({})", kLongRunSeconds, what);
    const std::string target =
        fmt::format("within {:.0f} % of a {:g} s run", kMemoryGrowthLimit * 100, kShortRunSeconds);
    if (!m) {
        bench.add(key, {figure, "not measured (no --sim or image)", target, Status::Skipped},
                  {{"kilobytes", nullptr}});
        return;
    }
    // Growth is relative to the short run: 20480 kB rising to 21504 kB prints as 21.0 MB, 20.0 MB
    // and +5.0 %, inside the 10 % limit. A long run that peaks lower gives a negative growth and
    // also passes.
    bench.add(key,
              {figure,
               fmt::format("{:.1f} MB; {:.1f} MB after {:g} s ({:+.1f} %)", m->long_kb / 1024.0,
                           m->short_kb / 1024.0, kShortRunSeconds, m->growth() * 100),
               target, met(m->growth() <= kMemoryGrowthLimit)},
              {{"kilobytes", m->long_kb},
               {"short_run_kilobytes", m->short_kb},
               {"growth", m->growth()},
               {"limit", kMemoryGrowthLimit}});
}

// Depends on --sim alone, so --no-speed does not skip it although it measures wall-clock time.
void vcd_decode(Bench &bench, const Options &o) {
    const std::string figure = fmt::format("sigrok-cli decode of a {:g} s VCD", kDecodeSeconds);
    const auto skipped = [&](const char *why) {
        bench.add("vcd_decode", {figure, why, "report", Status::Skipped}, {{"ratio", nullptr}});
    };
    // The lambda returns void, so returning its call records the skipped row and leaves the
    // function in one statement.
    if (o.sim.empty()) return skipped("not measured (no --sim)");
    std::cerr << fmt::format("corvale-bench: sigrok-cli on a {:g} s VCD\n", kDecodeSeconds);
    // An empty result stands only for a missing sigrok-cli. A simulator or decoder run that fails
    // throws instead and ends the whole bench.
    const auto d = measure_vcd_decode(o.sim, o.elf, kDecodeSeconds);
    if (!d) return skipped("not measured (no sigrok-cli)");
    // There is no target here, so any completed decode is Ok: 3.0 s of decoding for a run of 0.5 s
    // is shown as 6.0x.
    bench.add("vcd_decode",
              {figure,
               fmt::format("{:.1f}x the run's own time: {:.1f} s for {:.1f} MB, the run {:.2f} s",
                           d->ratio(), d->decode_seconds, d->vcd_megabytes, d->run_seconds),
               "report", Status::Ok},
              {{"ratio", d->ratio()},
               {"decode_seconds", d->decode_seconds},
               {"run_seconds", d->run_seconds},
               {"megabytes", d->vcd_megabytes}});
}

void debug_speed(Bench &bench, const Options &o) {
    const std::string target = fmt::format("<= {:g}", kBreakpointSlowdownLimit);
    if (!o.speed) {
        bench.add("breakpoint_cost",
                  {"continue, 1000 breakpoints against 1", "not measured (--no-speed)", target,
                   Status::Skipped},
                  {{"ratio", nullptr}});
        return;
    }
    // The ratio is a cost, so it passes at or below its limit, while the board speeds are compared
    // with a floor. --speed-runs applies here too, but --speed-seconds does not, as the length of
    // a continue is fixed.
    const DebugSpeed s = measure_debug_speed(o.elf, kDebugSpeedSeconds, o.speed_runs);
    bench.add(
        "breakpoint_cost",
        {"continue, 1000 breakpoints against 1",
         fmt::format("{:.2f} the time: {:.1f}x real time with 1000, {:.1f}x with 1 (median of {} "
                     "runs of {:g} s)",
                     s.ratio(), s.thousand, s.one, o.speed_runs, kDebugSpeedSeconds),
         target, met(s.ratio() <= kBreakpointSlowdownLimit)},
        {{"ratio", s.ratio()},
         {"one_breakpoint_ratio", s.one},
         {"thousand_breakpoints_ratio", s.thousand},
         {"virtual_seconds", kDebugSpeedSeconds}});
}

// Measures everything first and prints once at the end, so an exception on the way leaves no
// partial table on stdout. The order in which figures are added is the order of the table.
int run(const Options &o) {
    // Both results are held until their rows are added near the end: they have to be measured
    // first but are printed after the board's figures.
    const auto product_memory = measure_memory("the product", o.sim, o.elf);
    const auto printing_memory = measure_memory("a printing image", o.sim, o.printing_image);
    const ElfFacts elf = ElfFacts::read(o.elf);
    Bench bench;
    sizes(bench, elf);

    // Shared by both boards below, so the flat and the tilted passes run under the same settings.
    sim::BoardOptions options;
    options.access_log_capacity = 0;  // not needed here, and it grows with every pass
    sim::Board board(options);
    board.load_elf(o.elf);
    // The call map reads the program through the board's memory, so the image must be loaded
    // before this call.
    const CallMap map = CallMap::build(
        elf, [&](std::uint32_t a, std::size_t n) { return board.read_memory(a, n); }, "main");
    const PassFigures passes = measure_passes(board, elf, o.passes);
    memory_and_period(bench, passes);
    {
        // A board of its own keeps the tilt away from the first one, which breakdown() still
        // profiles with its flat readings. The scope destroys it before the speed runs start.
        sim::Board moving(options);
        moving.load_elf(o.elf);
        moving.sensor().set_gentle_tilt();
        moving_readings(bench, measure_passes(moving, elf, o.passes));
    }
    // Profiles the board in the state measure_passes() left it in, not a freshly loaded one.
    breakdown(bench, profile_pass(board, map), passes);
    speed(bench, o);
    debug_speed(bench, o);
    long_run_memory(bench, "long_run_memory", "the product", product_memory);
    long_run_memory(bench, "long_run_memory_printing", "a printing image", printing_memory);
    vcd_decode(bench, o);

    std::cout << fmt::format("corvale-bench: {}, {} passes, HCLK {}\n", o.elf, o.passes,
                             mhz(static_cast<double>(passes.hclk_hz)));
    // The table comes out before the JSON file is opened, so a path that cannot be written does
    // not cost the user the figures.
    print_table(std::cout, bench.rows());

    if (!o.json.empty()) {
        const Json doc = {{"elf", o.elf},
                          {"passes", o.passes},
                          {"hclk_hz", passes.hclk_hz},
                          {"figures", bench.figures()}};
        // A file that cannot be opened leaves the stream in a failed state through the write, so
        // the one test after it covers that case too.
        std::ofstream out(o.json);
        out << doc.dump(2) << '\n';
        if (!out) throw std::runtime_error(fmt::format("cannot write '{}'", o.json));
    }
    return 0;
}

}  // namespace
}  // namespace corvale::bench

// Parsing happens outside the try block because CLI11 handles its own errors; whatever the
// measurements throw becomes one line on stderr and exit status 1.
int main(int argc, char **argv) {
    corvale::bench::Options o;
    CLI::App app{
        "Corvale's figures: flash and RAM use, stack and heap, pass timing, the board's "
        "speed. Prints one table; --json writes the same figures."};
    app.add_option("elf", o.elf, "firmware image")->required();
    // The range check rejects a value before anything is run; both ends are allowed.
    app.add_option("--passes", o.passes, "passes to run for memory and period figures")
        ->check(CLI::Range(2u, 100000u));
    // The leading exclamation mark makes the flag store false, so speed stays true unless
    // --no-speed is given.
    app.add_flag("!--no-speed", o.speed, "skip the wall-clock speed runs");
    app.add_option("--speed-runs", o.speed_runs, "runs per speed figure (median)")
        ->check(CLI::Range(1u, 50u));
    app.add_option("--speed-seconds", o.speed_seconds, "virtual seconds per speed run")
        ->check(CLI::Range(0.01, 1000.0));
    app.add_option("--json", o.json, "also write the figures to this JSON file");
    app.add_option("--sim", o.sim, "corvale-sim, for the long-run memory and VCD figures");
    app.add_option("--printing-image", o.printing_image,
                   "an image that prints without end, for the long-run memory figure");
    // The macro returns from main by itself on a bad command line, and also after --help, with the
    // exit code CLI11 chooses.
    CLI11_PARSE(app, argc, argv);
    try {
        return corvale::bench::run(o);
    } catch (const std::exception &e) {
        std::cerr << "corvale-bench: " << e.what() << '\n';
        return 1;
    }
}
