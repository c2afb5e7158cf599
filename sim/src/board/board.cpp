// The Board API: builds the models and wires them together, loads images, resets, and offers
// runs, calls, memory, symbols and observation to the tests and the command line.
#include "corvale/sim/board.h"

#include <fmt/format.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>
#include <stdexcept>

#include "board/board_impl.h"
#include "board/register_names.h"
#include "devices/nucleo.h"

namespace corvale::sim {

// Construction goes in stages whose order matters: first the callbacks of the fixed parts, then
// the models made from the chip table's rows, then the I2C and timer wiring, and at the end the
// decoder and the CPU. The callbacks capture this, so the object must stay at one address while
// the parts can call them.
BoardCore::BoardCore(BoardOptions opts, std::span<const chip::Block> fixture_rows)
    : options(opts),
      sink([this](const Diagnostic &d) { diagnostics.record(d); }),
      clock(Rcc::kHsiHz),
      models(fixture_rows),
      flash(kFlashSize, 0xFF),
      ram(kRamSize, 0),
      parts(
          sink, options, models, exceptions, flash, [this](Cycle c) { return seconds_at(c); },
          [this](const SerialByte &byte) {
              activity();
              listeners.console_byte(byte);
          }) {
    access.set_log_capacity(options.access_log_capacity);
    parts.rcc().on_clock_change = [this](Cycle at) {
        // The watchdog is rescaled before clock.change because it needs the old rate, which
        // clock.hz() still gives here, beside the new one. rows_taken() keeps an early clock
        // change from reaching the watchdog and the regulator check.
        if (parts.rows_taken()) parts.iwdg().rescale(at, clock.hz(), parts.rcc().hclk_hz());
        clock.change(at, parts.rcc().hclk_hz());
        if (parts.rows_taken()) check_regulator(at);
        const std::uint64_t hz = parts.rcc().hclk_hz();
        // The wait states are judged against the new rate. The change has been made already, and a
        // latency that is too low adds a diagnostic without undoing it.
        if (parts.flash_interface().latency() < FlashInterface::min_latency(hz)) {
            diagnostics.record(Diagnostic{Diagnostic::Kind::GuestError, reg(UC_ARM_REG_PC),
                                          FlashInterface::kBase + FlashInterface::ACR, at,
                                          "FLASH " + parts.flash_interface().latency_problem(hz)});
        }
    };
    // A 1 written to an RSTR bit resets the blocks whose RCC enable bit has the same place.
    parts.rcc().on_block_reset = [this](std::uint32_t reg, unsigned bit, Cycle) {
        // kEnableFromReset leads from the reset register to the enable register that a row's gate
        // names. Regions without a row, a model or a gate are passed over, and the loop goes on
        // after a match, so regions sharing the gate are all reset.
        for (const auto &region : access.regions())
            if (region->row && region->peripheral && region->row->gate.present() &&
                region->row->gate.reg == reg + kEnableFromReset && region->row->gate.bit == bit)
                region->peripheral->reset();
    };
    parts.panel().on_frame = [this] {
        activity();
        listeners.frame();
    };
    // Cycle 0 is never later than the current cycle, so the exception check becomes due at once
    // instead of at a cycle worked out earlier. Other callbacks below use the same means.
    exceptions.on_change = [this] { set_exception_due(0); };
    // SysTick keeps its wraps until they are looked at: they become the exception's pending bit.
    exceptions.sample = [this](Cycle now) {
        // The wrap is cleared in the model as it is handed to exceptions, so that the next sample
        // does not enter the same wrap again.
        if (parts.systick().interrupt_pending(now)) {
            parts.systick().clear_pending();
            exceptions.set_pending(kSysTick);
        }
        // The timed models are synced only once their due cycle is reached; a sample before that
        // costs one compare.
        if (timed.extra_due() <= now) sync_extra(now);
    };
    parts.scb().on_reset_request = [this](Cycle) {
        if (request.none()) request.system_reset();
    };
    // The board's own engine runs with CCR's UNALIGN_TRP as it was when it started.
    parts.scb().on_ccr_write = [this] {
        // The write may have changed what has to be checked, so checks_needed is asked again. A
        // request that is already waiting is kept rather than replaced by the hand-back.
        checks_active = checks_needed();
        if (live && request.none()) request.hand_back();
    };

    parts.flash_interface().on_interrupt = [this](bool high) {
        parts.nvic().set_line(FlashInterface::kIrq, high);
    };
    parts.flash_interface().on_bus_error = [this] {
        if (!live && !block) return;  // a debugger's or test's own access: no processor fault
        imprecise_bus_error = "FLASH KEYR written with a wrong key";
        set_exception_due(0);
    };
    parts.flash_interface().on_memory_change = [this](std::uint32_t offset, std::uint32_t size) {
        stale.changed(offset, size);
        set_exception_due(0);  // the next block boundary hands back to the run loop, which
                               // refreshes the code before Unicorn goes on
    };
    parts.debug_block().on_trace_enable = [this](bool on, Cycle at) {
        parts.dwt().set_trace_enabled(on, at);
    };
    auto schedule = [this] {
        refresh_extra_due();
        set_exception_due(0);
    };
    parts.flash_interface().on_schedule = schedule;
    timed.set_named(
        {&parts.systick(), &parts.spi(), &parts.usart2()});  // the access path syncs these
    timed.add_interrupt_source(parts.usart2());
    parts.usart2().on_line = [this, irq = parts.usart2().port().irq](bool high) {
        parts.nvic().set_line(irq, high);
    };
    parts.usart2().on_schedule = [this] {
        refresh_extra_due();
        interrupt_may_come(parts.usart2());
    };
    add_timed(parts.flash_interface(), false);
    make_spi_wiring();
    make_dma_ports();
    // wiring_for copies raw pointers out of apb1_view, floating_miso and dma_bus, so those must be
    // set by now. wire_timers has to come later, since it takes its timers from the models made
    // here.
    make_row_models();
    wire_i2c();
    // EXTI wakes WFE with its events.
    parts.exti().on_event = [this](Cycle) { sleep.set_event(); };
    wire_timers();
    parts.rcc().on_bus_clock_change = [this](Cycle at) {
        timers.bus_clock_changed(at);
        parts.wwdg().bus_clock_changed(at);
    };
    // The decoder gets plain pointers into flash and ram, so neither vector may be resized or
    // replaced afterwards. load, load_flash_image and reset rewrite them in place for that reason.
    decoder = std::make_unique<Decoder>(flash.data(), kFlashSize, ram.data(), kRamSize);
    open_cpu();
}

// Collects what a row's model may use of the board. Several callbacks hold row by reference, so
// the row must outlive the model, and the pointers are handed over as they stand at this moment.
chip::Wiring BoardCore::wiring_for(const chip::Block &row) {
    chip::Wiring w;
    w.sink = sink;
    w.clocks = &parts.rcc();
    w.row = &row;
    // A line other rows of the chip table list too (TIM1's, with TIM9-TIM11) is high while any
    // of them holds it high (line_holders).
    const std::uint64_t holder = line_holder(row);
    w.line = [this, &row, holder](unsigned n, bool high) {
        const unsigned irq = row.irqs.line[n];
        if (holder) {
            // Each sharing row owns one bit of the line's word, and the NVIC sees whether any bit
            // is set. With holders 0b101, the row with bit 0b001 going low leaves 0b100 and the
            // line stays high; it falls when the last bit goes. A row whose holder is 0 passes its
            // level straight through.
            std::uint64_t &holders = line_holders[irq];
            holders = high ? holders | holder : holders & ~holder;
            high = holders != 0;
        }
        parts.nvic().set_line(irq, high);
    };
    w.timed = [this](Peripheral &model, bool drives_interrupts) {
        add_timed(model, drives_interrupts);
    };
    w.schedule = [this] {
        refresh_extra_due();
        set_exception_due(0);
    };
    w.interrupt_source = [this](Peripheral &source) { timed.add_interrupt_source(source); };
    w.interrupt_may_come = [this](const Peripheral &source) {
        refresh_extra_due();
        interrupt_may_come(source);
    };
    if (row.kind == chip::Kind::Usart) {  // "USART6": port 6
        // The digits after the five letters of "USART" are the port number, so the chip table's
        // names must keep that form.
        const auto number = static_cast<unsigned>(std::strtoul(row.name + 5, nullptr, 10));
        w.serial_out = [this, number](const SerialByte &byte) {
            activity();
            listeners.port_byte(number, byte);
        };
        w.serial_baud = options.console_baud;
    }
    w.system_reset = [this, &row](Cycle at, std::string why) {
        // The first watchdog to ask is kept, with its cycle and reason, until system_reset or
        // reset_models clears it. A second one before then changes nothing.
        if (!watchdog_reset) watchdog_reset = WatchdogReset{row.name, at, std::move(why)};
    };
    w.pins = &parts.ports();
    w.apb1_clocks = apb1_view.get();
    w.floating_miso = floating_miso.get();
    w.recheck = [this] { set_exception_due(0); };
    w.analog = &analog;
    w.dma_bus = dma_bus.get();
    w.dma_request = [this](const char *name) { return dma_request(name); };
    if (row.kind == chip::Kind::I2c)  // "I2C3": the third bus
        w.i2c_bus = &i2c_buses.at(static_cast<std::size_t>(row.name[3] - '1'));
    w.pll_locked = [this] { return parts.rcc().pll_locked(); };
    return w;
}

// Returns the row's own bit when at least one of its interrupt lines also stands in another row of
// the chip table, and 0 when none does. Rows are told apart by address, so a row that is not an
// element of the table itself also gets 0. The row at index 5 gets 1 << 5, which is 32.
std::uint64_t BoardCore::line_holder(const chip::Block &row) {
    const std::span<const chip::Block> table = chip::blocks();
    if (table.size() > 64) throw std::logic_error("more rows in the chip table than holder bits");
    bool shared = false;
    std::size_t index = table.size();
    for (std::size_t n = 0; n < table.size(); ++n) {
        const chip::Block &other = table[n];
        // The row's lines would match themselves and make it look shared, so it is passed over
        // after its index is noted.
        if (&other == &row) {
            index = n;
            continue;
        }
        for (unsigned i = 0; i < row.irqs.count; ++i)
            for (unsigned k = 0; k < other.irqs.count; ++k)
                shared = shared || row.irqs.line[i] == other.irqs.line[k];
    }
    return shared && index < table.size() ? std::uint64_t{1} << index : 0;
}

void BoardCore::make_row_models() {
    models.make([this](const chip::Block &row) { return wiring_for(row); });
    parts.take_row_models(models, sink, exceptions);
}

void BoardCore::wire_i2c() {
    // The devices hang on PB8 and PB9: I2C1 reaches them when both are its AF4 pins.
    parts.i2c(0).lines_reach_bus = [this](std::string &problem) {
        const Gpio &port = parts.ports().port_of(I2c::kSclPin);
        // Mode 2 is the alternate-function setting. Both pins must pass, so one that fails clears
        // the flag for the pair. Push-pull pins only fill in problem: the result is routed alone,
        // and the lines still count as reaching the bus.
        bool routed = true, open_drain = true;
        for (unsigned pin : {I2c::kSclPin, I2c::kSdaPin}) {
            const unsigned n = pin % kPinsPerPort;
            routed = routed && port.mode(n) == 2 && port.alternate(n) == 4;
            open_drain = open_drain && port.open_drain(n);
        }
        if (!routed) {
            problem = "START with PB8/PB9 not both in AF4 (I2C1): the devices there see nothing";
        } else if (!open_drain) {
            problem = "PB8/PB9 push-pull: I2C lines must be open-drain (OTYPER)";
        }
        return routed;
    };
    I2cBus &bus = i2c_buses[0];
    // An adapter is attached only for a module that is both present and set to I2C. The bus is
    // given a raw pointer, and panel_i2c keeps the adapter alive behind it; the sensor below is
    // handled the same way.
    if (options.panel_on_i2c && options.panel_present) {
        panel_i2c = std::make_unique<Ssd1306I2c>(parts.panel());
        bus.attach(Ssd1306I2c::kAddress, panel_i2c.get());
        parts.panel().on_misuse = [this](const std::string &what) {
            sink({Diagnostic::Kind::GuestError, 0, 0, tally.cycles(), what});
        };
    }
    if (options.sensor_on_i2c && options.sensor_present) {
        sensor_i2c = std::make_unique<Mpu9250I2c>(parts.sensor());
        bus.attach(Mpu9250I2c::kAddress, sensor_i2c.get());
    }
    if (options.panel_on_i2c || options.sensor_on_i2c) {
        // The modules' pull-ups hold both lines high while nothing pulls them low.
        for (unsigned pin : {I2c::kSclPin, I2c::kSdaPin})
            parts.ports().port_of(pin).set_external_pull(pin % kPinsPerPort, PinLevel::High, 0);
    }
}

void BoardCore::add_timed(Peripheral &model, bool drives_interrupts) {
    // The model must be in timed before refresh_extra_due runs, or its next event would not be
    // counted.
    timed.add(model, drives_interrupts);
    access.mark_timed_extra(model);  // when wired after the map is made
    refresh_extra_due();
}

void BoardCore::wire_timers() {
    for (const chip::Block &row : chip::blocks())
        if (row.kind == chip::Kind::Timer) timers.add(*models.own<Timer>(row.name));
    // Input capture hears the pins' edges, from the first capture channel on (a firmware that
    // never captures pays nothing per edge).
    timers.on_first_capture = [this] {
        // The subscription is not taken back here, so the first test ends the work early while no
        // timer captures. The due cycle is refreshed once, after the capturing timers have heard
        // the edge, because a capture may change when the next event comes.
        parts.ports().subscribe([this](unsigned pin, PinLevel level, Cycle cycle) {
            if (!timers.captures()) return;
            for (const auto &t : timers.timers())
                if (t->captures()) t->pin_changed(pin, level, cycle);
            refresh_extra_due();
        });
    };
}

BoardCore::~BoardCore() {
    if (uc) uc_close(uc);
}

std::string BoardCore::where(std::uint32_t pc) const {
    const std::string function = image ? image->function_at(pc) : "";
    return fmt::format("{} (pc 0x{:08x})", function.empty() ? "unknown code" : function, pc);
}

// The order matters. The ELF is read before flash is touched, so an exception there leaves the
// previous image whole. A flash image file then goes over what the ELF put in flash, cached code
// is dropped, and reset() comes last because it takes SP and PC from the new flash and the RAM
// segments from the new image.
void BoardCore::load(const std::string &path) {
    const std::vector<MemoryRegion> map = {{"flash", kFlashBase, kFlashSize},
                                           {"RAM", kRamBase, kRamSize}};
    ElfImage loaded = ElfImage::load(path, map);
    std::fill(flash.begin(), flash.end(), 0xFF);  // erased flash
    for (const auto &segment : loaded.segments()) {
        // The unsigned subtraction makes one compare do for the range test, as an address below
        // RAM wraps to a large number. Segments for RAM are left to reset(), which clears RAM and
        // would wipe them if they were copied here.
        if (segment.bytes.empty() || segment.paddr - kRamBase < kRamSize) continue;
        std::memcpy(flash.data() + (segment.paddr - kFlashBase), segment.bytes.data(),
                    segment.bytes.size());
    }
    if (!options.flash_image.empty()) load_flash_image(options.flash_image);
    image = std::move(loaded);
    // These are looked up once per load. Without the first symbol heap_break returns 0; the heap's
    // floor falls back from _end to _ebss.
    heap_end_symbol = image->find("__sbrk_heap_end");
    heap_floor_symbol = image->find("_end");
    if (!heap_floor_symbol) heap_floor_symbol = image->find("_ebss");
    // call()'s return address: the highest free halfword of flash.
    trap = kFlashBase + kFlashSize - 2;
    while (trap > kFlashBase && image->occupied(trap, 2)) trap -= 0x100;
    decoder->clear();
    // Translations of the previous image's code are stale (a flush of all would cost seconds).
    // Unicorn fills TLB entries to find them: with the fast RAM write path active, so that the
    // RAM pages among them do not keep the slow store path.
    {
        const RamWritePath::Active fast_stores(*ram_writes);
        // Flash is visible both at 0 and at kFlashBase, so its translations are removed at both
        // addresses.
        uc_ctl_remove_cache(uc, 0, kFlashSize);
        uc_ctl_remove_cache(uc, kFlashBase, kFlashBase + kFlashSize);
        uc_ctl_remove_cache(uc, kRamBase, kRamBase + kRamSize);
    }
    reset();
}

// Replaces the whole of flash, including the code load() has just copied from the ELF, while the
// symbols still come from the ELF.
void BoardCore::load_flash_image(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return;  // none yet: the first run starts from the ELF
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    // The size must match exactly: a shorter file would leave the ELF's bytes at the end of flash,
    // and a longer one would not fit.
    if (bytes.size() != kFlashSize)
        throw std::runtime_error(fmt::format("{}: a flash image holds {} bytes, this one {}", path,
                                             kFlashSize, bytes.size()));
    // Into the one buffer Unicorn, the decoder and the flash interface all read.
    std::memcpy(flash.data(), bytes.data(), kFlashSize);
}

// Starts afresh as at power-on: unlike system_reset it also clears RAM, the sensor and panel, the
// logs and the cycle count. RAM has to be cleared before the image's segments are copied into it.
void BoardCore::reset() {
    std::fill(ram.begin(), ram.end(), 0);
    if (image) {
        for (const auto &segment : image->segments()) {
            if (!segment.bytes.empty() && segment.paddr - kRamBase < kRamSize)
                std::memcpy(ram.data() + (segment.paddr - kRamBase), segment.bytes.data(),
                            segment.bytes.size());
        }
    }
    reset_models();
    checks_active = checks_needed();
    access.forget_gate_reports();
    parts.sensor().reset();
    parts.panel().reset();
    clock.reset(Rcc::kHsiHz);
    // The logs are cleared after the models' resets, so that nothing those report stays in the new
    // run. tally must be reset before reset_processor, which passes tally.cycles() to watch.
    diagnostics.clear();
    access.clear_log();
    listeners.clear();
    tally.reset();
    sleep.reset();
    reset_processor();
}

// Resets the chip in the middle of a run: the cycle count goes on, and the listeners, diagnostics
// and access log are kept.
void BoardCore::system_reset() {
    // The reset pulse drives NRST low whatever its source (RM0383 6.1.2), so PINRSTF is set too.
    std::uint32_t cause = Rcc::kCsrPinRstf | Rcc::kCsrSftRstf;
    // This must come before reset_models, which clears watchdog_reset, and before reset_processor,
    // which overwrites the PC reported here. A watchdog's flag takes the place of the software
    // reset flag: IWDG sets PINRSTF and IWDGRSTF, the other one PINRSTF and WWDGRSTF.
    if (watchdog_reset) {
        const WatchdogReset &w = *watchdog_reset;
        const bool independent = std::string_view(w.block) == "IWDG";
        cause = Rcc::kCsrPinRstf | (independent ? Rcc::kCsrIwdgRstf : Rcc::kCsrWwdgRstf);
        const std::uint32_t pc = reg(UC_ARM_REG_PC);
        diagnostics.record(Diagnostic{Diagnostic::Kind::Info, pc,
                                      independent ? Iwdg::kBase : Wwdg::kBase, w.at,
                                      fmt::format("{} watchdog reset at {:.6f} s in {}: {}",
                                                  w.block, seconds_at(w.at), where(pc), w.why)});
        watchdog_reset.reset();
    }
    // The devices outside the chip keep their power, and RAM its contents.
    const std::uint32_t flags = parts.rcc().reset_flags();
    reset_models();
    checks_active = checks_needed();
    parts.rcc().set_reset_flags(flags | cause);
    // HCLK goes back to HSI from the current cycle on. This is change and not reset, because the
    // cycle count is not starting over.
    clock.change(tally.cycles(), Rcc::kHsiHz);
    reset_processor();
}

void BoardCore::check_regulator(Cycle at) {
    // RM0383 5.1.3: the regulator's scale bounds HCLK once the PLL runs (VOS applies then).
    const std::uint64_t hz = parts.rcc().hclk_hz(), max = parts.pwr().max_hclk_hz();
    if (!parts.rcc().pll_locked() || hz <= max) return;
    // The scale is 4 less VOS: VOS 3 is scale 1, VOS 2 is scale 2 and VOS 1 is scale 3. The max
    // treats VOS 0 as 1, so it is reported as scale 3.
    diagnostics.record(Diagnostic{
        Diagnostic::Kind::GuestError, reg(UC_ARM_REG_PC), Pwr::kBase + Pwr::CR, at,
        fmt::format("PWR HCLK {} MHz exceeds regulator scale {} (VOS {}), which allows {} MHz",
                    hz / 1'000'000, 4 - std::max(parts.pwr().vos(), 1u), parts.pwr().vos(),
                    max / 1'000'000)});
}

// An event come nearer is to be met at its own block boundary.
void BoardCore::sync_extra(Cycle now) {
    if (timed.sync_extra(now)) set_exception_due(0);
    if (watchdog_reset) set_exception_due(0);
}

void BoardCore::refresh_extra_due() {
    if (timed.refresh()) set_exception_due(0);
}

// Serves both kinds of reset, so the sensor and panel are not reset here; reset() does that
// itself. The due cycle is worked out again after reset_made, because the row models' resets may
// have dropped or moved events.
void BoardCore::reset_models() {
    for (Peripheral *p : std::initializer_list<Peripheral *>{
             &parts.rcc(), &parts.spi(), &parts.usart2(), &parts.systick(), &parts.scb(),
             &parts.flash_interface(), &parts.debug_block()})
        p->reset();  // the SCB's resets the exception state and so the NVIC
    parts.ports().reset();
    parts.exti().reset();  // after the ports, whose reset may have made edges
    refresh_extra_due();
    watchdog_reset.reset();
    imprecise_bus_error.clear();
    models.reset_made();
    refresh_extra_due();
}

// Flash must hold its final contents and tally its final count by now, since the vector table is
// read from the one and watch starts from the other.
void BoardCore::reset_processor() {
    block = nullptr;
    handed_over_from = nullptr;
    // An odd address, which no Thumb instruction can have, so it matches none.
    no_interpret_at = 0xFFFF'FFFF;
    request.clear();
    current_exception = kThread;
    exception_cause.clear();
    set_exception_due(0);
    sleep.reset_processor();
    watch.reset(tally.cycles());

    // The processor: registers cleared, thread mode, SP and PC from the vector table at 0.
    for (int r = UC_ARM_REG_R0; r <= UC_ARM_REG_R12; ++r) set_reg(r, 0);
    set_reg(UC_ARM_REG_LR, 0xFFFF'FFFF);
    set_reg(UC_ARM_REG_PRIMASK, 0);
    set_reg(UC_ARM_REG_FAULTMASK, 0);
    set_reg(UC_ARM_REG_BASEPRI, 0);
    // Bit 24 of xPSR is the T bit, Thumb state, the only one a Cortex-M executes in.
    set_reg(UC_ARM_REG_XPSR, 1u << 24);
    set_reg(UC_ARM_REG_IPSR, 0);
    set_reg(UC_ARM_REG_CONTROL, 0);
    std::uint32_t sp = 0, pc = 0;
    // The first word of flash is the initial SP, the second the reset vector. A vector of
    // 0x08000101 sets PC to 0x08000100 and leaves T set; 0x08000100 gives the same PC but sets
    // reset_in_arm_state.
    std::memcpy(&sp, flash.data(), 4);
    std::memcpy(&pc, flash.data() + 4, 4);
    set_reg(UC_ARM_REG_SP, sp & ~3u);
    set_reg(UC_ARM_REG_PC, pc & ~1u);
    // EPSR.T takes bit 0 of the reset vector: with it clear, the first instruction takes an
    // INVSTATE UsageFault (escalated to HardFault, as no fault is enabled at reset).
    reset_in_arm_state = (pc & 1u) == 0;
    if (reset_in_arm_state) set_reg(UC_ARM_REG_XPSR, 0);
    lowest_sp = sp;
    fp_enabled = false;  // CPACR resets to no access
    update_traps();
}

// --- the public API ---

Board::Board(BoardOptions options) : impl_(std::make_unique<Impl>(options)) {}
Board::~Board() = default;

void Board::load_elf(const std::string &path) {
    impl_->load(path);
}
void Board::reset() {
    impl_->reset();
}

StopReason Board::run_until_symbol(const std::string &name, Cycle budget) {
    // symbol() throws for an unknown name, so nothing has run by then.
    return impl_->run(budget, symbol(name), nullptr);
}
StopReason Board::run_until_address(std::uint32_t address, Cycle budget) {
    // Bit 0 only marks Thumb code in a function pointer: 0x08000101 means a stop at 0x08000100.
    return impl_->run(budget, address & ~1u, nullptr);
}
StopReason Board::run_for(Cycle cycles) {
    return impl_->run(cycles, std::nullopt, nullptr);
}
StopReason Board::run_until(const std::function<bool()> &condition, Cycle budget) {
    // The condition is tried before running, so one that already holds uses no cycles.
    if (condition()) {
        const std::uint32_t pc = reg(UC_ARM_REG_PC);
        return StopReason{StopReason::Kind::Reached, pc, exception_name(impl_->current_exception),
                          function_at(pc), "condition met"};
    }
    return impl_->run(budget, std::nullopt, &condition);
}

CallResult Board::call(const std::string &function, std::initializer_list<std::uint32_t> args,
                       std::initializer_list<float> float_args, Cycle budget) {
    return call(function, std::vector<std::uint32_t>(args), std::vector<float>(float_args), budget);
}

// Calls a guest function by placing the arguments in registers, pointing LR at a trap address in
// flash and running until PC gets there. Nothing is put on the stack, hence the limits on the
// arguments. Too many arguments or an unknown name throw before a register is changed. Memory the
// function writes and the cycles it takes are not undone.
CallResult Board::call(const std::string &function, const std::vector<std::uint32_t> &args,
                       const std::vector<float> &float_args, Cycle budget) {
    if (args.size() > 4)
        throw std::invalid_argument("Board::call: at most 4 integer arguments (r0-r3)");
    if (float_args.size() > 16)
        throw std::invalid_argument("Board::call: at most 16 float arguments (s0-s15)");
    BoardCore &b = *impl_;
    const std::uint32_t entry = symbol(function);
    // Everything the call changes in the processor is put back afterwards.
    const auto saved = b.read_core_registers();
    const std::uint32_t saved_pc = reg(UC_ARM_REG_PC);
    const unsigned saved_exception = b.current_exception;

    // Counting up works because Unicorn's ids are consecutive for R0 to R3 and for S0 to S15.
    int r = UC_ARM_REG_R0;
    for (std::uint32_t a : args) set_reg(r++, a);
    int s = UC_ARM_REG_S0;
    for (float f : float_args) {
        std::uint32_t bits = 0;
        // The bits go over unchanged, without conversion to an integer: 1.0f becomes 0x3F800000.
        std::memcpy(&bits, &f, 4);
        set_reg(s++, bits);
    }
    set_reg(UC_ARM_REG_SP, saved[13] & ~7u);  // AAPCS: 8-byte aligned at a public interface
    // Bit 0 keeps the processor in Thumb state when the function returns through LR; run() is
    // given the trap without it, as PC holds it.
    set_reg(UC_ARM_REG_LR, b.trap | 1u);
    set_reg(UC_ARM_REG_PC, entry);
    CallResult result;
    result.stop = b.run(budget, b.trap, nullptr);
    // Both results are read before the registers are put back. They are read after every kind of
    // stop, so they are the function's return values only when stop.kind is Reached.
    result.r0 = reg(UC_ARM_REG_R0);
    const std::uint32_t s0 = reg(UC_ARM_REG_S0);
    std::memcpy(&result.s0, &s0, 4);
    // After any other stop nothing is put back, and the registers still show where the function
    // was. ids follows the order of saved: SP is at index 13, LR at 14, and xPSR at 15 is written
    // apart.
    if (result.stop.kind == StopReason::Kind::Reached) {
        static const int ids[] = {UC_ARM_REG_R0,  UC_ARM_REG_R1, UC_ARM_REG_R2,  UC_ARM_REG_R3,
                                  UC_ARM_REG_R4,  UC_ARM_REG_R5, UC_ARM_REG_R6,  UC_ARM_REG_R7,
                                  UC_ARM_REG_R8,  UC_ARM_REG_R9, UC_ARM_REG_R10, UC_ARM_REG_R11,
                                  UC_ARM_REG_R12, UC_ARM_REG_SP, UC_ARM_REG_LR};
        for (std::size_t i = 0; i < std::size(ids); ++i) set_reg(ids[i], saved[i]);
        set_reg(UC_ARM_REG_XPSR, saved[15]);
        set_reg(UC_ARM_REG_PC, saved_pc);
        b.current_exception = saved_exception;
        b.exceptions.set_current(saved_exception);
        b.watch.forget();
    }
    return result;
}

std::uint32_t Board::symbol(const std::string &name) const {
    const auto address = find_symbol(name);
    if (!address) throw std::runtime_error(fmt::format("the image has no symbol {}", name));
    return *address;
}

std::optional<std::uint32_t> Board::find_symbol(const std::string &name) const {
    return impl_->image ? impl_->image->find(name) : std::nullopt;
}

std::optional<SymbolInfo> Board::find_symbol_info(const std::string &name) const {
    const ElfImage::Symbol *s = impl_->image ? impl_->image->lookup(name) : nullptr;
    if (!s) return std::nullopt;
    return SymbolInfo{s->address, s->size, s->function};
}

std::string Board::function_at(std::uint32_t address) const {
    return impl_->image ? impl_->image->function_at(address) : std::string();
}

// Flash and RAM are read and written directly. A peripheral register is accessed the way a
// debugger would: straight to its model (side effects of reads included), past the clock gate,
// and not entered in the access log.
bool BoardCore::host_access(std::uint32_t address, unsigned size, bool write,
                            std::uint32_t &value) {
    // search() leaves the one-entry cache alone, so a look from the host does not displace the
    // region that the guest's accesses are finding.
    const Region *region = access.search(address, size);
    if (!region) return false;
    Peripheral *p = region->peripheral;
    if (region->kind == Region::Kind::Scs) {
        // target() needs somewhere to put both flags, but neither affects a host access.
        bool clocked = true, fast_forward_ok = true;
        p = target(address, clocked, fast_forward_ok);
    } else if (!p) {  // a bit-band alias: its bit, the same way
        const chip::BitBandTarget t =
            region->kind == Region::Kind::SramBitBand
                ? chip::bit_band_target(chip::kSramBitBandRegion, chip::kSramBitBand, address)
                : chip::bit_band_target(chip::kPeripheralBitBandRegion, chip::kPeripheralBitBand,
                                        address);
        if (region->kind == Region::Kind::SramBitBand) {
            // An SRAM alias is settled on the byte in ram itself. After a write, value is set to
            // the bit as it now stands.
            std::uint8_t &byte = ram[t.byte - kRamBase];
            if (write)
                byte = static_cast<std::uint8_t>((value & 1u) ? byte | 1u << t.bit
                                                              : byte & ~(1u << t.bit));
            value = (byte >> t.bit) & 1u;
            return true;
        }
        // A peripheral bit is reached through its whole word by calling this function again, so a
        // write reads the register first, with the side effects of that read. Bit 5 of byte 2 is
        // bit 2 * 8 + 5 = 21 of the word.
        std::uint32_t word = 0;
        const std::uint32_t at = t.byte & ~3u, bit = (t.byte & 3u) * 8 + t.bit;
        if (!host_access(at, 4, false, word)) return false;
        if (write) {
            word = (value & 1u) ? word | 1u << bit : word & ~(1u << bit);
            return host_access(at, 4, true, word);
        }
        value = (word >> bit) & 1u;
        return true;
    }
    if (!p) return false;
    const AccessContext ctx{reg(UC_ARM_REG_PC), block ? tally.block_cycle() : tally.cycles()};
    // The models are brought to the cycle of the access first, so that it meets their state as of
    // now. The access may in turn move an event or raise an interrupt, hence the two calls after
    // it.
    sync_models(ctx.cycle);
    if (write) {
        p->write(address - p->base(), size, value, ctx);
    } else {
        value = p->read(address - p->base(), size, ctx);
    }
    refresh_extra_due();
    interrupt_may_come(*p);
    return true;
}

const std::vector<std::uint8_t> &Board::flash() const {
    return impl_->flash;
}

std::vector<std::uint8_t> Board::read_memory(std::uint32_t address, std::size_t size) const {
    std::vector<std::uint8_t> bytes(size);
    if (size == 0) return bytes;
    // Unicorn's answer counts only for an address in RAM or in flash, at either of flash's two
    // places; other addresses go to the models below.
    if (uc_mem_read(impl_->uc, address, bytes.data(), size) == UC_ERR_OK &&
        (address - kFlashBase < kFlashSize || address - kRamBase < kRamSize ||
         address < kFlashSize)) {
        return bytes;
    }
    // Registers are read as words where the address is aligned and four bytes are left, and
    // otherwise as bytes. Six bytes from an address ending in 2 become bytes at 2 and 3 and a word
    // at 4. One refused access throws for the whole range.
    for (std::size_t i = 0; i < size;) {
        const std::uint32_t at = address + static_cast<std::uint32_t>(i);
        const unsigned width = (at % 4 == 0 && size - i >= 4) ? 4 : 1;
        std::uint32_t value = 0;
        if (!impl_->host_access(at, width, false, value))
            throw std::out_of_range(
                fmt::format("cannot read {} bytes at 0x{:08x}: not in flash, RAM or a "
                            "modelled register",
                            size, address));
        std::memcpy(bytes.data() + i, &value, width);
        i += width;
    }
    return bytes;
}

void Board::write_memory(std::uint32_t address, const std::vector<std::uint8_t> &bytes) {
    if (bytes.empty()) return;
    BoardCore &b = *impl_;
    const std::size_t n = bytes.size();
    // The test compares n with the room left instead of adding it to the address, which could
    // wrap. Four bytes starting two before the end fail it, as 4 <= 2 is false, and go on to the
    // last branch.
    if (address - kFlashBase < kFlashSize && n <= kFlashSize - (address - kFlashBase)) {
        std::memcpy(b.flash.data() + (address - kFlashBase), bytes.data(), n);
        b.decoder->clear();  // code may have changed
        b.handed_over_from = nullptr;
    } else if (address - kRamBase < kRamSize && n <= kRamSize - (address - kRamBase)) {
        std::memcpy(b.ram.data() + (address - kRamBase), bytes.data(), n);
    } else {
        // The widths are chosen as in read_memory. When an address is refused, what was written
        // before it stays written.
        for (std::size_t i = 0; i < n;) {
            const std::uint32_t at = address + static_cast<std::uint32_t>(i);
            const unsigned width = (at % 4 == 0 && n - i >= 4) ? 4 : 1;
            std::uint32_t value = 0;
            std::memcpy(&value, bytes.data() + i, width);
            if (!b.host_access(at, width, true, value))
                throw std::out_of_range(
                    fmt::format("cannot write {} bytes at 0x{:08x}: not in flash, RAM or a "
                                "modelled register",
                                n, address));
            i += width;
        }
        return;
    }
    const RamWritePath::Active fast_stores(*b.ram_writes);
    // The copy above went past Unicorn, which may still hold translations of the old bytes in this
    // range.
    uc_ctl_remove_cache(b.uc, address, address + n);
}

std::uint32_t Board::read_u32(std::uint32_t address) const {
    const auto bytes = read_memory(address, 4);
    std::uint32_t v = 0;
    // Copying in memory order gives the guest's value on a little-endian host.
    std::memcpy(&v, bytes.data(), 4);
    return v;
}

void Board::write_u32(std::uint32_t address, std::uint32_t value) {
    std::vector<std::uint8_t> bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    write_memory(address, bytes);
}

std::uint32_t Board::reg(int unicorn_reg) const {
    return impl_->reg(unicorn_reg);
}
void Board::set_reg(int unicorn_reg, std::uint32_t value) {
    impl_->set_reg(unicorn_reg, value);
}

Cycle Board::cycles() const {
    // This is the same choice as in host_access, so a callback that asks for the time during a
    // block gets the cycle its own register access would carry.
    return impl_->block ? impl_->tally.block_cycle() : impl_->tally.cycles();
}
double Board::seconds() const {
    return impl_->seconds_at(cycles());
}
double Board::seconds_at(Cycle cycle) const {
    return impl_->seconds_at(cycle);
}
std::uint64_t Board::hclk_hz() const {
    return impl_->clock.hz();
}
std::uint64_t Board::instructions() const {
    return impl_->tally.instructions();
}
std::uint64_t Board::fast_forwarded_reads() const {
    return impl_->watch.skipped_reads();
}
std::uint64_t Board::hot_blocks() const {
    return impl_->tally.interpreted_blocks();
}

const std::vector<Access> &Board::access_log() const {
    return impl_->access.log();
}
void Board::clear_access_log() {
    impl_->access.clear_log();
}
const std::string &Board::console() const {
    return impl_->listeners.console().text();
}
std::uint64_t Board::console_total() const {
    return impl_->listeners.console().total();
}
const std::vector<SerialByte> &Board::console_bytes() const {
    return impl_->listeners.console().bytes();
}
const PinBus &Board::pins() const {
    return impl_->parts.ports();
}

namespace {
unsigned pin_named(const std::string &name) {
    // An unknown name throws here, so pin() and drive_pin() can use the number without a check.
    const auto id = pin_by_name(name);
    if (!id) throw std::invalid_argument("the STM32F411RE has no pin " + name);
    return *id;
}
}  // namespace

PinLevel Board::pin(const std::string &name) const {
    return impl_->parts.ports().level(pin_named(name));
}
void Board::drive_pin(const std::string &name, std::optional<PinLevel> level) {
    const unsigned id = pin_named(name);
    Gpio &port = impl_->parts.ports().port_of(id);
    // No level means release: the outside stops driving the pin, which is not the same as driving
    // it low.
    if (level) {
        port.set_input(id % kPinsPerPort, *level, impl_->tally.cycles());
    } else {
        port.release_input(id % kPinsPerPort, impl_->tally.cycles());
    }
}
void Board::press_button(bool pressed) {
    impl_->button = pressed;
    // A pressed button pulls its pin low; a released one drives nothing, rather than driving the
    // pin high.
    drive_pin(pin_name(nucleo::kButtonPin),
              pressed ? std::optional<PinLevel>(PinLevel::Low) : std::nullopt);
}
bool Board::button_pressed() const {
    return impl_->button;
}
bool Board::led_on() const {
    return impl_->parts.ports().level(nucleo::kLedPin) == PinLevel::High;
}
Mpu9250 &Board::sensor() {
    return impl_->parts.sensor();
}
Ssd1306 &Board::panel() {
    return impl_->parts.panel();
}
SpiBus &Board::spi_bus() {
    return impl_->parts.spi_bus();
}
I2cBus &Board::i2c_bus() {
    return impl_->i2c_buses[0];
}
const std::vector<Diagnostic> &Board::diagnostics() const {
    return impl_->diagnostics.entries();
}

std::uint32_t Board::heap_break() const {
    // The symbol gives the address of a guest variable, and the word stored there is the break.
    // The result is 0 when that symbol was not found.
    if (!impl_->heap_end_symbol) return 0;
    return read_u32(*impl_->heap_end_symbol);
}
std::uint32_t Board::lowest_stack_pointer() const {
    return impl_->lowest_sp;
}
std::uint64_t Board::panel_uploads() const {
    return impl_->listeners.frames();
}

void Board::on_serial(SerialSink sink) {
    impl_->listeners.add_console(std::move(sink));
}
void Board::on_uart(unsigned number, SerialSink sink) {
    impl_->parts.usart_number(number);  // throws for a USART the chip does not have
    // USART2 is the console, so its listener has to join the console's list and not the list of
    // numbered ports.
    if (number == 2) {
        on_serial(std::move(sink));
    } else {
        impl_->listeners.add_port(number, std::move(sink));
    }
}

void Board::uart_input(unsigned number, const std::vector<std::uint8_t> &bytes) {
    // The number is looked up before the empty check, so a USART the chip lacks is refused even
    // when there is nothing to send.
    Usart &port = impl_->parts.usart_number(number);
    if (bytes.empty()) return;
    port.receive(bytes, impl_->tally.cycles());
    // The new input may give the port an earlier event or an interrupt, so a due cycle worked out
    // before it is out of date.
    impl_->refresh_extra_due();
    impl_->interrupt_may_come(port);
}
void Board::set_uart_input_open(unsigned number, bool open) {
    impl_->parts.usart_number(number).set_input_open(open);
}
bool Board::uart_receiving(unsigned number) const {
    return impl_->parts.usart_number(number).receiving();
}
bool Board::uart_listening(unsigned number) const {
    return impl_->parts.usart_number(number).listening();
}
std::size_t Board::uart_input_waiting(unsigned number) const {
    return impl_->parts.usart_number(number).input_waiting();
}

void Board::on_pin(PinBus::Listener listener) {
    impl_->parts.ports().subscribe(std::move(listener));
}
void Board::on_frame(std::function<void()> listener) {
    impl_->listeners.add_frame(std::move(listener));
}

void Board::set_analog(const std::string &pin, double volts) {
    const std::string error = analog_input_error(pin, volts);
    if (!error.empty()) throw std::invalid_argument(error);
    // The check above has accepted the pin, which is why the channel is dereferenced without a
    // test. Setting a fixed voltage removes a function set for the channel earlier.
    const unsigned channel = *adc_channel(pin);
    impl_->analog.volts[channel] = volts;
    impl_->analog.scripted[channel] = nullptr;
}

void Board::set_analog(const std::string &pin, std::function<double(double seconds)> volts) {
    // The voltages are not known yet, so the check is made with 0.0 and is about the pin; what the
    // function returns later is not checked here.
    const std::string error = analog_input_error(pin, 0.0);
    if (!error.empty()) throw std::invalid_argument(error);
    BoardCore &b = *impl_;
    // The caller's function takes seconds, while the script is asked by cycle, so the time is
    // converted on each call. Holding b by reference works because the core owns analog and with
    // it this script.
    b.analog.scripted[*adc_channel(pin)] = [&b, volts = std::move(volts)](Cycle at) {
        return volts(b.seconds_at(at));
    };
}

void Board::set_temperature(double celsius) {
    impl_->analog.temperature_c = celsius;
}

const BoardOptions &Board::options() const {
    return impl_->options;
}

}  // namespace corvale::sim
