// The peripheral side of the board: one uc_mmio_map per block of the chip table
// (chip/stm32f411.h: a model, or a stub that reports each access as not modelled), one for the
// System Control Space page (split between SysTick, the SCB and the debug block), and the
// bit-band aliases over SRAM and the peripheral blocks; the clock gates, the access log, the
// fast-forward of poll loops and the "stuck" watch. A gap of the map is left unmapped: Unicorn
// faults there, and the board makes that a precise BusFault, as on the chip.
//
// Fast-forward. At a register read, if the previous register access was a read by the same
// instruction of the same address that returned the same value, no store, FP or system
// instruction ran in between, and r0-r12, SP, LR and xPSR equal those at the previous visit,
// then the loop between the two visits is a fixed point: it will read the same value, P cycles
// and I instructions apart, until a timed model's state next changes. The board moves the clock
// over the largest whole number of such iterations that ends before that event (and before the
// cycle budget and the stuck deadline) and logs them as repeated reads: exactly what stepping
// would give. RCC is excluded: its ready flags count reads rather than time.
//
// Stuck. A run of identical reads with no output for BoardOptions::stuck_after_seconds_x1000
// stops the run, but a poll of a GPIO port's IDR never does: its pins follow what the outside
// drives (the button), which may change at any time.
#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>
#include <stdexcept>

#include "board/board_impl.h"
#include "board/register_names.h"
#include "periph/bus_lanes.h"

namespace corvale::sim {

namespace {

std::uint64_t read_callback(uc_engine *, std::uint64_t offset, unsigned size, void *user) {
    auto *r = static_cast<BoardCore::Region *>(user);
    return r->board->mmio_read(*r, r->base + static_cast<std::uint32_t>(offset), size);
}

void write_callback(uc_engine *, std::uint64_t offset, unsigned size, std::uint64_t value,
                    void *user) {
    auto *r = static_cast<BoardCore::Region *>(user);
    r->board->mmio_write(*r, r->base + static_cast<std::uint32_t>(offset), size,
                         static_cast<std::uint32_t>(value));
}

bool inside(const Peripheral &p, std::uint32_t address) {
    return address - p.base() < p.size();
}

// The rare outcomes of an access, out of the common path's way.
[[gnu::cold, gnu::noinline]] void report_unmodelled(BoardCore &b, const AccessContext &ctx,
                                                    std::uint32_t address, bool write) {
    b.sink({Diagnostic::Kind::NotModelled, ctx.pc, address & ~3u, ctx.cycle,
            fmt::format("{} of {}: no model implements it", write ? "write" : "read",
                        describe_address(address & ~3u))});
}

// The chip ignores an access to a block whose clock is off (writes are lost, reads give 0); the
// first one per block is reported.
[[gnu::cold, gnu::noinline]] void report_unclocked(BoardCore &b, const BoardCore::Region &region,
                                                   const AccessContext &ctx, std::uint32_t address,
                                                   bool write) {
    if (region.gate_reported || !region.row) return;
    region.gate_reported = true;
    const chip::Block &row = *region.row;
    b.sink({Diagnostic::Kind::GuestError, ctx.pc, address, ctx.cycle,
            fmt::format("{} {} while its clock is off (RCC {} {}): ignored",
                        write ? "write to" : "read of", register_name(address),
                        chip::enable_register_name(row.gate.reg), row.gate.name)});
}

[[gnu::cold, gnu::noinline]] void stop_if_not_modelled(BoardCore &b, std::uint64_t reports_before,
                                                       const AccessContext &ctx) {
    const Diagnostic *found = b.diagnostics.not_modelled_since(reports_before);
    if (!found) return;
    const std::string &what = found->message;
    const bool says_so = what.ends_with(": not modelled");  // a stub's report
    b.request_stop(StopReason::Kind::NotModelled, ctx.pc,
                   fmt::format("{}{} (pc 0x{:08x} in {})", says_so ? "" : "not modelled: ", what,
                               ctx.pc, b.image ? b.image->function_at(ctx.pc) : ""));
}

[[gnu::cold, gnu::noinline]] void stop_stuck(BoardCore &b, const AccessContext &ctx) {
    const std::uint32_t polled = b.watch.last_address();
    if (b.awaiting_input(polled)) {  // a wait for serial input the host may yet send
        b.watch.restart_streak(ctx.cycle);
        return;
    }
    const chip::Block *row = chip::block_at(polled);
    if (row && row->model == chip::Model::Gpio && word_offset(polled - row->base) == Gpio::IDR) {
        b.watch.restart_streak(ctx.cycle);  // waiting for the outside is not stuck
        return;
    }
    b.request_stop(
        StopReason::Kind::Stuck, ctx.pc,
        fmt::format("stuck in {} polling {} for {:.3f} s",
                    b.image ? b.image->function_at(ctx.pc) : "?", describe_address(polled),
                    b.seconds_at(ctx.cycle) - b.seconds_at(b.watch.streak_start())));
}

// The runs of adjacent blocks inside the peripheral bit-band region, whose alias words the board
// maps (a gap of the map has no alias either: both fault).
std::vector<chip::Range> peripheral_bit_band_runs() {
    std::vector<chip::Range> runs;
    for (const chip::Block &row : chip::blocks()) {
        if (!chip::kPeripheralBitBandRegion.holds(row.base, row.size)) continue;
        if (!runs.empty() && runs.back().end() == row.base) {
            runs.back().size += row.size;
        } else {
            runs.push_back({"", row.base, row.size});
        }
    }
    return runs;
}

}  // namespace

void BoardCore::map_peripherals() {
    auto map = [&](std::uint32_t base, std::uint32_t size, Peripheral *p, Region::Kind kind,
                   const chip::Block *row) {
        auto region = std::make_unique<Region>(Region{this, base, size, p});
        region->kind = kind;
        region->row = row;
        if (row && row->gate.present()) {
            region->gate_register = row->gate.reg;
            region->gate_bit = row->gate.bit;
            region->gate = parts.rcc().enable_register(region->gate_register);
            region->gate_mask = 1u << region->gate_bit;
        }
        region->fast_forward_ok = p != &parts.rcc();
        region->counts = row && row->kind == chip::Kind::Timer;
        region->timed_extra = p && timed.is_extra(p);
        Region &added = access.add(std::move(region));
        const uc_err err =
            uc_mmio_map(uc, base, size, &read_callback, &added, &write_callback, &added);
        if (err != UC_ERR_OK)
            throw std::runtime_error(
                fmt::format("unicorn: map registers at 0x{:08x}: {}", base, uc_strerror(err)));
    };
    // A search looks through the regions in this order: the blocks the product's firmware uses
    // first (its searches stay short), then the System Control Space, then the rest.
    static constexpr std::string_view kProductBlocks[] = {"RCC",    "GPIOA", "SPI1",
                                                          "USART2", "PWR",   "FLASH"};
    const auto first = [&](const chip::Block &row, Peripheral *p) {
        return p && std::find(std::begin(kProductBlocks), std::end(kProductBlocks), row.name) !=
                        std::end(kProductBlocks);
    };
    const chip::Block *scs = nullptr;
    for (const chip::Block &row : chip::blocks()) {
        if (row.kind == chip::Kind::Scs) scs = &row;
        Peripheral *p = models.of(row);
        if (first(row, p)) map(row.base, row.size, p, Region::Kind::Block, &row);
    }
    map(scs->base, scs->size, nullptr, Region::Kind::Scs, scs);
    for (const chip::Block &row : chip::blocks()) {
        if (row.model == chip::Model::InScs) continue;
        Peripheral *p = models.of(row);
        if (first(row, p)) continue;
        if (!p && row.model != chip::Model::None) {
            throw std::logic_error(fmt::format(
                "{} (0x{:08x}): the board built no model for its row", row.name, row.base));
        } else if (!p) {
            p = &models.stub(sink, row);
        }
        map(row.base, row.size, p, Region::Kind::Block, &row);
    }
    const std::span<const chip::Block> fixtures = models.fixtures();
    for (std::size_t i = 0; i < fixtures.size(); ++i)
        map(fixtures[i].base, fixtures[i].size, models.fixture_model(i), Region::Kind::Block,
            &fixtures[i]);
    map(chip::kSramBitBand.base, kRamSize * 32, nullptr, Region::Kind::SramBitBand, nullptr);
    for (const chip::Range &run : peripheral_bit_band_runs())
        map(chip::bit_band_alias(chip::kPeripheralBitBandRegion, chip::kPeripheralBitBand, run.base,
                                 0),
            run.size * 32, nullptr, Region::Kind::PeripheralBitBand, nullptr);
}

// The System Control Space's models; nullptr where it has none.
Peripheral *BoardCore::target(std::uint32_t address, bool &clocked, bool &fast_forward_ok) {
    clocked = true;
    fast_forward_ok = true;
    if (inside(parts.systick(), address)) return &parts.systick();
    if (inside(parts.scb(), address)) return &parts.scb();
    if (address - Scb::kBase - Scb::FPCCR < 12) return &parts.scb();  // FPCCR, FPCAR, FPDSCR
    if (inside(parts.nvic(), address) || address - Nvic::kBase - Nvic::STIR < 4)
        return &parts.nvic();
    if (inside(parts.debug_block(), address)) return &parts.debug_block();
    return nullptr;
}

void BoardCore::sync_models(Cycle now) {
    timed.sync_all(now);
    if (timed.has_extra()) refresh_extra_due();
}

std::array<std::uint32_t, 16> BoardCore::read_core_registers() const {
    if (live) {
        std::array<std::uint32_t, 16> values = live->r;
        values[15] = live->xpsr();
        return values;
    }
    std::array<std::uint32_t, 16> values{};
    std::array<void *, 16> pointers{};
    for (std::size_t i = 0; i < values.size(); ++i) pointers[i] = &values[i];
    uc_reg_read_batch(uc, const_cast<int *>(kCoreRegisterIds.data()), pointers.data(),
                      static_cast<int>(kCoreRegisterIds.size()));
    return values;
}

Cycle BoardCore::stuck_cycles() const {
    return watch.stuck_cycles(clock.hz());
}

void BoardCore::activity() {
    watch.activity(block ? tally.block_cycle() : tally.cycles());
}

std::uint32_t BoardCore::mmio_read(const Region &region, std::uint32_t address, unsigned size) {
    const std::uint32_t pc = current_pc(address, size, false);
    std::uint64_t instructions_at = 0;
    const AccessContext ctx = context_of(pc, &instructions_at);
    return mmio_read_at(region, ctx, instructions_at, address, size);
}

void BoardCore::mmio_write(const Region &region, std::uint32_t address, unsigned size,
                           std::uint32_t value) {
    const std::uint32_t pc = current_pc(address, size, true);
    std::uint64_t instructions_at = 0;
    const AccessContext ctx = context_of(pc, &instructions_at);
    mmio_write_at(region, ctx, instructions_at, address, size, value);
}

namespace {

// The common path of every access, inlined into mmio_read_at and mmio_write_at.

// sync_models' work for an access, in its order; but a model with nothing due by `now` is left
// alone: its sync would change nothing that can be seen (SysTick would only move the cycle its
// count is reckoned from). These are the models of `timed` (board.cpp), as fast_forward's limit.
inline void sync_due(BoardCore &b, Cycle now) {
    if (b.parts.systick().next_event() <= now) b.parts.systick().sync(now);
    b.parts.spi().sync(now);
    b.parts.usart2().sync(now);
    if (b.timed.extra_due() <= now) [[unlikely]]
        b.sync_extra(now);
}

// The model behind the access, whether its clock is on, and whether fast-forward may apply.
inline Peripheral *target_of(BoardCore &b, const BoardCore::Region &region, std::uint32_t address,
                             bool &clocked, bool &fast_forward_ok) {
    Peripheral *p = region.peripheral;
    if (!p) [[unlikely]]
        return b.target(address, clocked, fast_forward_ok);
    clocked = !region.gate || (*region.gate & region.gate_mask) != 0;
    fast_forward_ok = region.fast_forward_ok;
    return p;
}

// Where the instruction at `pc` (the one that made the access) ends.
inline std::uint32_t after_instruction(BoardCore &b, std::uint32_t pc) {
    const Insn *in = b.decoder->at(pc);
    return in ? pc + in->size : pc;
}

// A read unlike the last access (most reads): a new streak starts, and no loop is seen yet.
inline void new_streak(BoardCore &b, const Access &a, std::uint64_t instructions_at) {
    b.watch.read_anew(a, instructions_at);
    if (b.block && !b.live) b.effects_from = after_instruction(b, a.pc);
}

// Stops the run for a strict-mode "not modelled" finding or a stuck poll loop.
inline void check_after_access(BoardCore &b, std::uint64_t reports_before,
                               const AccessContext &ctx) {
    if (b.diagnostics.reports() != reports_before && b.options.strict) [[unlikely]]
        stop_if_not_modelled(b, reports_before, ctx);
    if (b.watch.stuck(ctx.cycle, b.clock.hz())) [[unlikely]]
        stop_stuck(b, ctx);
}

}  // namespace

std::uint32_t BoardCore::mmio_read_at(const Region &region, const AccessContext &ctx,
                                      std::uint64_t instructions_at, std::uint32_t address,
                                      unsigned size) {
    const std::uint32_t pc = ctx.pc;
    sync_due(*this, ctx.cycle);
    bool clocked = true, fast_forward_ok = true;
    Peripheral *p = target_of(*this, region, address, clocked, fast_forward_ok);
    const std::uint64_t before = diagnostics.reports();
    std::uint32_t value = 0;
    if (!p) [[unlikely]] {
        if (region.kind != Region::Kind::Scs)
            return bit_band_read(region, ctx, instructions_at, address, size);
        report_unmodelled(*this, ctx, address, false);
    } else if (clocked) {
        value = p->read(address - (region.peripheral ? region.base : p->base()), size, ctx);
        if (region.timed_extra) [[unlikely]]
            refresh_extra_due();
    } else {
        report_unclocked(*this, region, ctx, address, false);
    }
    const Access made{ctx.cycle, pc, address, static_cast<std::uint8_t>(size), false, value};
    access.record(made);

    if (watch.read_again(pc, address)) {
        fast_forward(region, made, instructions_at,
                     fast_forward_ok && diagnostics.reports() == before);
    } else {
        new_streak(*this, made, instructions_at);
    }
    check_after_access(*this, before, ctx);
    return value;
}

void BoardCore::mmio_write_at(const Region &region, const AccessContext &ctx,
                              std::uint64_t instructions_at, std::uint32_t address, unsigned size,
                              std::uint32_t value) {
    const std::uint32_t pc = ctx.pc;
    sync_due(*this, ctx.cycle);
    bool clocked = true, fast_forward_ok = true;
    Peripheral *p = target_of(*this, region, address, clocked, fast_forward_ok);
    const std::uint64_t before = diagnostics.reports();
    if (!p) [[unlikely]] {
        if (region.kind != Region::Kind::Scs) {
            bit_band_write(region, ctx, instructions_at, address, size, value);
            return;
        }
        report_unmodelled(*this, ctx, address, true);
    } else if (clocked) {
        p->write(address - (region.peripheral ? region.base : p->base()), size, value, ctx);
        if (region.timed_extra) [[unlikely]]
            refresh_extra_due();
    } else {
        report_unclocked(*this, region, ctx, address, true);
    }
    if (region.kind == Region::Kind::Scs) [[unlikely]] {
        // The System Control Space: what may be taken, and when, is to be looked at again.
        set_exception_due(0);
        const std::uint32_t cpacr = parts.scb().cpacr();
        fp_enabled = ((cpacr >> 20) & 3u) != 0 && ((cpacr >> 22) & 3u) != 0;
        update_traps();
    }
    const Access made{ctx.cycle, pc, address, static_cast<std::uint8_t>(size), true, value};
    access.record(made);
    watch.wrote(made, instructions_at);
    // The board's own runs track stores as they happen.
    if (block && !live) {
        effects_from = after_instruction(*this, pc);
    }
    check_after_access(*this, before, ctx);
}

namespace {

// What an access of `size` bytes to a bit-band alias word reaches (ARMv7-M A3.7.1): the access of
// the same size in the bit-band region that holds the bit, and the bit's place in it.
struct BitBandAccess {
    std::uint32_t address;
    unsigned bit;
};
BitBandAccess bit_band_access(const BoardCore::Region &alias, std::uint32_t address,
                              unsigned size) {
    const bool ram = alias.kind == BoardCore::Region::Kind::SramBitBand;
    const chip::BitBandTarget t =
        ram ? chip::bit_band_target(chip::kSramBitBandRegion, chip::kSramBitBand, address)
            : chip::bit_band_target(chip::kPeripheralBitBandRegion, chip::kPeripheralBitBand,
                                    address);
    const std::uint32_t at = t.byte & ~(size - 1u);
    return {at, (t.byte - at) * 8 + t.bit};
}

}  // namespace

std::uint32_t BoardCore::bit_band_read(const Region &alias, const AccessContext &ctx,
                                       std::uint64_t instructions_at, std::uint32_t address,
                                       unsigned size) {
    const BitBandAccess a = bit_band_access(alias, address, size);
    std::uint32_t word = 0;
    if (alias.kind == Region::Kind::SramBitBand) {
        std::memcpy(&word, ram.data() + (a.address - kRamBase), size);
    } else {
        const Region *target = access.search(a.address, size);
        if (!target) return 0;  // the aliases are mapped over blocks only
        word = mmio_read_at(*target, ctx, instructions_at, a.address, size);
    }
    return (word >> a.bit) & 1u;
}

void BoardCore::bit_band_write(const Region &alias, const AccessContext &ctx,
                               std::uint64_t instructions_at, std::uint32_t address, unsigned size,
                               std::uint32_t value) {
    const BitBandAccess a = bit_band_access(alias, address, size);
    const std::uint32_t mask = 1u << a.bit;
    if (alias.kind == Region::Kind::SramBitBand) {
        std::uint32_t word = 0;
        std::uint8_t *at = ram.data() + (a.address - kRamBase);
        std::memcpy(&word, at, size);
        word = (value & 1u) ? word | mask : word & ~mask;
        std::memcpy(at, &word, size);
        watch.side_effect();
        return;
    }
    // A read-modify-write of the register, as the bus does it: the read's side effects happen.
    const Region *target = access.search(a.address, size);
    if (!target) return;
    const std::uint32_t word = mmio_read_at(*target, ctx, instructions_at, a.address, size);
    if (request.stopping()) return;  // a strict run stopped at the read
    mmio_write_at(*target, ctx, instructions_at, a.address, size,
                  (value & 1u) ? word | mask : word & ~mask);
}

Cycle BoardCore::count_changes_at(const Region &region, const Access &a) {
    return region.peripheral->read_changes_at(a.address - region.base, a.cycle);
}

void BoardCore::fast_forward(const Region &region, const Access &a, std::uint64_t instructions_at,
                             bool allowed) {
    // Stores, FP or system instructions between the previous access and this one.
    constexpr std::uint16_t kEffects = Insn::kStore | Insn::kFp | Insn::kSystem;
    if (!watch.same_read(a)) {
        new_streak(*this, a, instructions_at);
        return;
    }
    bool dirty = watch.side_effects();
    if (!dirty && block && !live && (block->flags & kEffects) != 0) {
        const int found = block->any(effects_from, a.pc, kEffects, step_hint);
        dirty = found > 0 || (found < 0 && decoder->any(effects_from, a.pc, kEffects));
    }
    const PollWatch::Gap gap = watch.repeated(a, instructions_at);
    const bool candidate = options.fast_forward && allowed && !dirty && gap.period > 0;
    // The board's own runs track stores as they happen.
    if (block && !live) {
        effects_from = after_instruction(*this, a.pc);
    }
    if (!candidate) {
        watch.no_fixed_point();
        return;
    }
    if (!watch.fixed_point(read_core_registers())) return;

    // Reads j = 1..n come at a.cycle + j * period; each must come before the next event, the
    // budget's end and the stuck deadline (stepping stops at the first read past it).
    Cycle limit = std::min({schedule.limit(), parts.systick().next_event(),
                            parts.spi().next_event(), parts.usart2().next_event()});
    limit = std::min(limit, timed.extra_due());
    if (region.counts) [[unlikely]]  // a count holds its value only until its next tick
        limit = std::min(limit, count_changes_at(region, a));
    const Cycle streak_start = watch.streak_start(), deadline = streak_start + stuck_cycles();
    if (deadline >= streak_start) limit = std::min(limit, deadline + 1);
    if (limit <= a.cycle + gap.period) return;
    const std::uint64_t n = (limit - 1 - a.cycle) / gap.period;
    if (n == 0) return;
    Access next = a;
    next.cycle = a.cycle + gap.period;
    access.record_reads(next, n, gap.period);
    tally.skip(n * gap.period, n * gap.steps);
    watch.skip(n, gap);
}

}  // namespace corvale::sim
