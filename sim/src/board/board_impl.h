// The board's insides, shared by the files of src/board and src/cpu that implement it:
//   board/board.cpp         the public API, models and wiring, memory and symbols
//   board/bus.cpp           peripheral dispatch, clock gates, access log, fast-forward, "stuck"
//   board/debug.cpp         break- and watchpoints, steps and halts for a debugger
//   board/flash_stores.cpp  stores to flash handed to the flash interface; stale code dropped
//   board/dma_ports.cpp     the DMA controllers' ports into memory and registers
//   board/spis.cpp          what SPI2-SPI5 are wired to; SPI1-SPI5 by their rows
//   cpu/run.cpp             Unicorn set-up, hooks, the run loop and its dispatcher between the
//                           engines (cpu/engine.h), cycle accounting, the block boundary's checks
//   cpu/unicorn_engine.cpp  a pass on Unicorn, and the faults Unicorn stops on
//   cpu/exceptions.cpp      exception entry, return and tail-chaining, faults, sleep, reports
//   cpu/interpret.cpp       hot flash code run by the board's own engine instead of Unicorn
//   cpu/usage_faults.cpp    the UsageFaults Unicorn does not raise (alignment, division by zero)
//   cpu/fixed_to_float.cpp  VCVT from fixed-point to float, which Unicorn rounds wrongly
//   cpu/stack_pointer.cpp   SP's bits 1:0, which Unicorn keeps: MSR MSP/PSP, other writes
// and the parts it holds, each a class of its own: the register regions and the access log
// (board/access_path.h), the models by their chip-table rows (board/row_models.h), the models it
// reaches by name (board/board_models.h), the timed models' schedule (board/timed_models.h), the
// diagnostics (board/diagnostics.h), what the board sends out and who hears it (board/listeners.h),
// the flash code programming made stale (board/stale_code.h), the poll loops' and stuck watch
// (board/poll_watch.h), why the engine's pass ends (cpu/run_request.h), the cycles and instructions
// run (cpu/block_tally.h), the block boundary's schedule (cpu/boundary_schedule.h) and the core's
// sleep (cpu/sleep_state.h).
#pragma once

#include <unicorn/unicorn.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "chip/memory_map.h"
#include "chip/stm32f411.h"
#include "board/access_path.h"
#include "board/board_models.h"
#include "board/debug.h"
#include "board/diagnostics.h"
#include "cpu/block_tally.h"
#include "cpu/boundary_schedule.h"
#include "cpu/decoder.h"
#include "cpu/engine.h"
#include "cpu/sleep_state.h"
#include "board/elf_image.h"
#include "board/listeners.h"
#include "board/poll_watch.h"
#include "board/region_map.h"
#include "board/row_models.h"
#include "board/stale_code.h"
#include "board/timed_models.h"
#include "cpu/ram_write_path.h"
#include "cpu/run_request.h"
#include "board/virtual_clock.h"
#include "corvale/sim/board.h"
#include "devices/i2c_bus.h"
#include "devices/mpu9250.h"
#include "devices/mpu9250_i2c.h"
#include "devices/spi_bus.h"
#include "devices/ssd1306.h"
#include "devices/ssd1306_i2c.h"
#include "periph/adc.h"
#include "periph/debug_block.h"
#include "periph/dma.h"
#include "periph/dwt.h"
#include "periph/flash_interface.h"
#include "periph/exception_state.h"
#include "periph/exti.h"
#include "periph/gpio.h"
#include "periph/gpio_ports.h"
#include "periph/i2c.h"
#include "periph/iwdg.h"
#include "periph/nvic.h"
#include "periph/pwr.h"
#include "periph/rcc.h"
#include "periph/scb.h"
#include "periph/spi.h"
#include "periph/stub.h"
#include "periph/syscfg.h"
#include "periph/systick.h"
#include "periph/timer.h"
#include "periph/timer_group.h"
#include "periph/usart.h"
#include "periph/wwdg.h"

namespace corvale::sim {

inline constexpr std::uint32_t kFlashBase = chip::kFlash.base, kFlashSize = chip::kFlash.size;
inline constexpr std::uint32_t kRamBase = chip::kSram.base, kRamSize = chip::kSram.size;
inline constexpr std::uint32_t kCcrUnalignTrp = 1u << 3, kCcrDiv0Trp = 1u << 4;  // SCB CCR

// Unicorn's ids of r0-r12, SP, LR and xPSR (what read_core_registers returns, in that order),
// and of S0-S31.
inline constexpr std::array<int, 16> kCoreRegisterIds = {
    UC_ARM_REG_R0,  UC_ARM_REG_R1, UC_ARM_REG_R2, UC_ARM_REG_R3,  UC_ARM_REG_R4,  UC_ARM_REG_R5,
    UC_ARM_REG_R6,  UC_ARM_REG_R7, UC_ARM_REG_R8, UC_ARM_REG_R9,  UC_ARM_REG_R10, UC_ARM_REG_R11,
    UC_ARM_REG_R12, UC_ARM_REG_SP, UC_ARM_REG_LR, UC_ARM_REG_XPSR};
inline constexpr std::array<int, 32> kFpRegisterIds = [] {
    std::array<int, 32> ids{};
    for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = UC_ARM_REG_S0 + static_cast<int>(i);
    return ids;
}();

// Exception numbers (ARMv7-M B1.5.2) as the exception state names them; 0 is thread mode.
using enum ExceptionState::Number;
inline constexpr unsigned kThread = 0;
std::string exception_name(unsigned number);  // "HardFault", "IRQ38"; "" for thread mode

struct BoardCore {
    // `fixture_rows`: blocks a test adds in gaps of the chip's map, each built by its factory
    // and mapped after the chip's own (std::logic_error for one that is not in a gap).
    explicit BoardCore(BoardOptions options, std::span<const chip::Block> fixture_rows = {});
    ~BoardCore();
    BoardCore(const BoardCore &) = delete;
    BoardCore &operator=(const BoardCore &) = delete;

    // --- models and wiring (board.cpp) ---
    BoardOptions options;
    Diagnostics diagnostics;
    DiagnosticSink sink;
    VirtualClock clock;
    // I2C1-I2C3, each on a bus of its own: the board's devices sit on I2C1's (PB8/PB9) when
    // options.panel_on_i2c or sensor_on_i2c put them there. A master joins the timed models at
    // its first transfer, so a firmware that never uses one pays nothing for it.
    std::array<I2cBus, 3> i2c_buses;
    std::unique_ptr<Ssd1306I2c> panel_i2c;
    std::unique_ptr<Mpu9250I2c> sensor_i2c;
    void wire_i2c();
    ExceptionState exceptions;
    AnalogInputs analog;  // what the board puts on ADC1's inputs
    // A watchdog ran out: the system reset it asks for, taken at the next block boundary.
    struct WatchdogReset {
        const char *block;
        Cycle at;
        std::string why;
    };
    std::optional<WatchdogReset> watchdog_reset;
    void check_regulator(Cycle at);  // HCLK against PWR's regulator scale, after a change
    // RCC's reset registers sit 0x20 below the enable registers of the same blocks (6.3.5-12).
    static constexpr std::uint32_t kEnableFromReset = Rcc::AHB1ENR - Rcc::AHB1RSTR;
    // Flash programming (board/flash_stores.cpp): a store to flash that Unicorn refused (the
    // mapping is read-only) goes to the flash interface; the bytes it changed make decoded and
    // translated code there stale until the run loop next starts Unicorn.
    bool store_to_flash(std::uint32_t pc);
    void refresh_flash_code();
    StaleCode stale;              // flash changed under decoded and translated code
    bool stepping_store = false;  // Unicorn runs the one store again: the block hook stands by
    // A register write answered with a bus error (FLASH's wrong key): an imprecise BusFault,
    // taken at the next block boundary (RM0383 3.5.1; ARMv7-M B3.2.15 IMPRECISERR).
    std::string imprecise_bus_error;
    // DMA1 and DMA2, and their bus ports into the board's memory and registers
    // (board/dma_ports.cpp).
    std::unique_ptr<DmaBus> dma_bus;
    void make_dma_ports();
    // The request a model makes, by its name ("SPI2_TX"); nullptr for none.
    DmaRequest *dma_request(std::string_view name);
    // What SPI2-SPI5, built by their rows, are wired to (board/spis.cpp).
    std::unique_ptr<SpiPeer> floating_miso;
    std::unique_ptr<ClockTree> apb1_view;
    void make_spi_wiring();
    Spi *spi_at(std::uint32_t base);        // SPI1-SPI5 by base; nullptr for none
    Spi *spi_named(std::string_view name);  // by "SPI2"; nullptr for none
    // Every row's model, and the stubs and fixtures' models (board/row_models.h).
    RowModels models;
    // What a row's factory is given to wire its model into this board.
    chip::Wiring wiring_for(const chip::Block &row);
    // Every row with a factory: its model, made and wired.
    void make_row_models();
    // TIM1-TIM5, TIM9-TIM11, built by their rows; each one of timed_extra.
    TimerGroup timers;
    void wire_timers();
    // A line several rows of the chip table list (TIM1's, with TIM9-TIM11) is high while any of
    // them holds it: the rows holding each line high, a bit per row.
    std::array<std::uint64_t, chip::kIrqLines> line_holders{};
    // The row's bit there; 0 for a row that shares no line, or is not the chip table's.
    static std::uint64_t line_holder(const chip::Block &row);
    TimedModels timed;
    // Wires a timed model into the clock (timed_models.h).
    void add_timed(Peripheral &model, bool drives_interrupts);
    void sync_extra(Cycle now);  // the extra timed models with an event due by `now`
    void refresh_extra_due();    // after anything that may move their next events
    void sync_interrupt_sources(Cycle now) {
        timed.sync_interrupt_sources(now);
        refresh_extra_due();
    }
    // A USART whose receiver is on waits for input from outside the chip, which may come at any
    // time: waiting for it (asleep with RXNEIE set, or polling its registers) is not stuck.
    // `address`: only the USART holding it; none: any.
    bool awaiting_input(std::optional<std::uint32_t> address = std::nullopt) const {
        for (const Usart *u : parts.usarts())
            if ((!address || *address - u->base() < u->size()) && u->awaits_input(!address))
                return true;
        return false;
    }
    // After an access or input that may bring an interrupt source's next interrupt nearer.
    void interrupt_may_come(const Peripheral &source) {
        const Cycle at = source.next_interrupt();
        if (at < schedule.exception_due()) set_exception_due(at);
    }

    Listeners listeners;  // the console, the other serial ports and the panel's frames
    bool button = false;  // B1 held down

    std::optional<ElfImage> image;
    std::vector<std::uint8_t> flash, ram;
    BoardModels parts;       // the models the board reaches by name (board/board_models.h)
    std::uint32_t trap = 0;  // return address of call()
    std::optional<std::uint32_t> heap_end_symbol, heap_floor_symbol;

    void load(const std::string &path);
    void load_flash_image(const std::string &path);  // BoardOptions::flash_image, if it exists
    void reset();
    // AIRCR.SYSRESETREQ or a watchdog (watchdog_reset): the chip restarts, RCC_CSR tells why;
    // RAM and time run on.
    void system_reset();
    void reset_models();
    void reset_processor();
    double seconds_at(Cycle cycle) const { return clock.seconds_at(cycle); }
    std::string where(std::uint32_t pc) const;  // "main (pc 0x08000123)"

    // --- CPU and run loop (cpu/run.cpp) ---
    uc_engine *uc = nullptr;
    UnicornEngine unicorn_engine{*this};
    HotEngine hot_engine{*this};
    // The engine for the pass after `last`'s; nullptr: the run loop looks at the request.
    Engine *dispatch(const Engine &last) {
        // Unicorn's pass ended at a hot block: the board's engine runs from it.
        if (&last == &unicorn_engine && request.kind() == Request::Interpret) {
            request.clear();
            return &hot_engine;
        }
        return nullptr;
    }
    std::unique_ptr<Decoder> decoder;
    bool fp_enabled = false;  // CPACR grants CP10 and CP11
    // Lets stores to RAM skip Unicorn's code-change check where no code is.
    std::unique_ptr<RamWritePath> ram_writes;

    BlockTally tally;                // cycles and instructions run (cpu/block_tally.h)
    const Block *block = nullptr;    // the block running now (its cost not yet committed)
    std::uint32_t search_from = 0;   // where in the block the next data access is looked for
    std::uint32_t effects_from = 0;  // first instruction of the block not yet checked for stores
    std::size_t step_hint = 0;       // where in block->steps the last look-up ended

    // Why the current pass should end, set by hooks and checks (cpu/run_request.h).
    using Request = RunRequest::Kind;
    using PendingFault = RunRequest::Fault;
    RunRequest request;
    std::optional<std::uint32_t> stopped_at;  // a hook stopped Unicorn before this instruction
    struct BadAccess {
        bool valid = false;
        uc_mem_type type{};
        std::uint32_t address = 0;
        unsigned size = 0;
        std::uint32_t value = 0;  // of a write
    } bad_access;

    const std::function<bool()> *condition = nullptr;
    void end_condition() {  // the run stops: its condition is asked no more
        condition = nullptr;
        schedule.stop_asking();
    }
    std::optional<std::uint32_t> condition_pc;  // while a condition is asked: the block's address
    unsigned current_exception = 0;
    std::uint32_t lowest_sp = 0xFFFF'FFFF;

    void open_cpu();
    void map_memory();
    StopReason run(Cycle budget, std::optional<std::uint32_t> until,
                   const std::function<bool()> *condition);
    void on_block(std::uint32_t address, std::uint32_t size);
    // The checks at every block boundary, for Unicorn's block hook and the board's own runs
    // alike (a stop request, the budget, an exception to take, an idle loop, an instruction the
    // board performs itself, the run condition): true when the run must stop before `next`,
    // the block at `address`, with `request` saying why.
    // `runnable`: the board's own run, whose blocks hold none of the instructions trap_at()
    // looks for (its FP transfers check the FP state themselves).
    template <bool runnable = false>
    bool boundary(std::uint32_t address, const Block &next) {
        // Inlined: at most blocks none of the checks applies. A stop request is looked at by
        // the callers, before.
        if (tally.cycles() < schedule.check_at() && (runnable || (next.flags & trap_flags) == 0))
            [[likely]]
            return false;
        return boundary_checks(address, next);
    }
    bool boundary_checks(std::uint32_t address, const Block &next);
    bool trap_at(std::uint32_t address, const Block &next);
    // For an instruction the board runs itself at a block's start: whether ITSTATE lets it run
    // (always, outside an IT block; the decode of a block Unicorn starts inside one knows
    // nothing of it); ITSTATE moves past it.
    bool passes_it_state();
    // --- SP's bits 1:0 (stack_pointer.cpp) ---
    // MSR MSP/PSP at `at`, a block's start.
    void write_stack_pointer(std::uint32_t at, const Insn &in);
    std::unordered_set<std::uint32_t> sp_aligned_at;  // addresses with an alignment hook
    // Hooks the instruction after each Insn::kSpAlign one of the block; true if it added any.
    bool arm_stack_alignment(const Block &b);
    void align_stack_pointer();  // SP's bits 1:0 cleared
    bool idle_loop(std::uint32_t address, const Block &next);
    void on_interrupt(std::uint32_t intno);
    void on_bad_access(uc_mem_type type, std::uint32_t address, unsigned size, std::uint32_t value);
    void settle();  // commit the interrupted block after uc_emu_start
    std::uint32_t current_pc(std::uint32_t address, unsigned size, bool write);
    AccessContext context_of(std::uint32_t pc, std::uint64_t *instructions_at = nullptr);
    void request_stop(StopReason::Kind kind, std::uint32_t pc, std::string message);
    void check_stack();
    void imprecise_bus_fault(std::uint32_t at);
    std::uint32_t reg(int id) const;
    void set_reg(int id, std::uint32_t value);

    // --- peripherals (board/bus.cpp) ---
    using Region = sim::Region;
    AccessPath access;  // the regions, their look-up's cache and the access log
    PollWatch watch{options.stuck_after_seconds_x1000};  // the poll loops and the stuck watch

    void map_peripherals();
    // An access to a bit-band alias: one bit of RAM, or of a register through its region.
    std::uint32_t bit_band_read(const Region &alias, const AccessContext &ctx,
                                std::uint64_t instructions_at, std::uint32_t address,
                                unsigned size);
    void bit_band_write(const Region &alias, const AccessContext &ctx,
                        std::uint64_t instructions_at, std::uint32_t address, unsigned size,
                        std::uint32_t value);
    // A debugger-style access to a peripheral register; false if no model is there.
    bool host_access(std::uint32_t address, unsigned size, bool write, std::uint32_t &value);
    std::uint32_t mmio_read(const Region &region, std::uint32_t address, unsigned size);
    void mmio_write(const Region &region, std::uint32_t address, unsigned size,
                    std::uint32_t value);
    // The same, by the instruction and at the cycle and instruction count `ctx` gives.
    std::uint32_t mmio_read_at(const Region &region, const AccessContext &ctx,
                               std::uint64_t instructions_at, std::uint32_t address, unsigned size);
    void mmio_write_at(const Region &region, const AccessContext &ctx,
                       std::uint64_t instructions_at, std::uint32_t address, unsigned size,
                       std::uint32_t value);
    Peripheral *target(std::uint32_t address, bool &clocked, bool &fast_forward_ok);
    void sync_models(Cycle now);
    void fast_forward(const Region &region, const Access &access, std::uint64_t instructions_at,
                      bool allowed);
    // When the register `a` read next changes by itself (Peripheral::read_changes_at); kept
    // out of line, off fast_forward's own path.
    [[gnu::noinline]] Cycle count_changes_at(const Region &region, const Access &a);
    std::array<std::uint32_t, 16> read_core_registers() const;
    Cycle stuck_cycles() const;
    void activity();  // a console byte or a panel frame: not stuck

    // --- hot code run by the board (cpu/interpret.cpp) ---
    struct Cpu {  // the registers while the board runs code itself
        std::array<std::uint32_t, 16> r{};
        bool n = false, z = false, c = false, v = false;
        std::uint32_t xpsr_rest = 0;  // xPSR without the flags
        // The FP registers, read from Unicorn at the first FP transfer (and written back only
        // if changed).
        std::array<std::uint32_t, 32> s{};
        bool fp_loaded = false, fp_dirty = false;
        std::uint32_t xpsr() const {
            return xpsr_rest | std::uint32_t{n} << 31 | std::uint32_t{z} << 30 |
                   std::uint32_t{c} << 29 | std::uint32_t{v} << 28;
        }
    };
    Cpu *live = nullptr;                          // set while it does
    const Block *handed_over_from = nullptr;      // the block run last before Unicorn took over,
    std::uint32_t handed_over_to = 0;             // and where Unicorn went on
    std::uint32_t no_interpret_at = 0xFFFF'FFFF;  // a block to leave to Unicorn once
    bool interpret_ok = false;                    // this run may (no stop address)
    bool may_interpret(const Block &next) const;
    void interpret(const Block &first);

    // --- UsageFaults Unicorn does not raise (usage_faults.cpp) ---
    std::unordered_set<std::uint32_t> checked_at;  // instructions with a check hook
    std::uint16_t checks_needed() const;           // the Insn::kChecked kinds CCR asks for
    // checks_needed() since CCR last changed
    std::uint16_t checks_active = Insn::kAligned | Insn::kSpAlign;
    // Hooks the block's instructions of those kinds; true if it added any (Unicorn must then
    // translate the block again).
    bool arm_checks(const Block &b, std::uint16_t kinds);
    void on_check(std::uint32_t pc);  // before a checked instruction runs on Unicorn
    // The UsageFault INVSTATE if EPSR.T is clear at `pc` (an ARM-state branch target or reset
    // vector), which Unicorn reports as an undefined instruction; false if T is set.
    bool invalid_state_fault(std::uint32_t pc);
    bool reset_in_arm_state = false;  // until the first run: Unicorn starts in Thumb state

    // --- VCVT fixed-point to float, run by the board (fixed_to_float.cpp) ---
    // At a block holding one while FPSCR does not round to nearest: runs it if the block starts
    // with it, else cuts the block before it. True if it set a request.
    bool convert_fixed_to_float(std::uint32_t address);

    // --- debugging (board/debug.cpp) ---
    std::unique_ptr<BoardDebug> debug;
    void set_debugging(bool on);
    DebugStop debug_run(bool step, Cycle budget, bool going_on);
    void on_debug_step(std::uint32_t pc);  // before each instruction while debugging is on
    std::optional<DebugStop> debug_check(std::uint32_t pc);  // should the run stop before pc?
    bool needs_split(std::uint32_t pc);  // an IT block at pc a stop may fall into
    void go_through(std::uint32_t start, std::uint32_t from, unsigned count);

    // --- exceptions and reports (cpu/exceptions.cpp) ---
    BoundarySchedule schedule;
    void set_exception_due(Cycle due) { schedule.set_exception_due(due); }
    // Instruction flags for which a block is looked at closer (trap_at(), a branch to itself).
    std::uint16_t trap_flags =
        Insn::kSleep | Insn::kMask | Insn::kStackMsr | Insn::kFp | Insn::kSelfLoop;
    SleepState sleep;
    void update_traps();
    int execution_priority(bool ignore_primask = false) const;
    // Takes the pending exception of highest priority if it may preempt, before `address`.
    bool exception_check(std::uint32_t address);
    // When the core would be woken: the first cycle an exception that may preempt (PRIMASK
    // aside, for WFI) is or becomes pending; with `any`, any exception becoming pending.
    Cycle wake_cycle(bool ignore_primask, bool any);
    void sleep_hint(std::uint32_t at);  // WFI, WFE or SEV at `at`
    void sleep_on();                    // on to the wake-up, within the budget
    // `thumb`: EPSR.T in the stacked xPSR (clear only for an INVSTATE fault).
    bool enter_exception(unsigned number, std::uint32_t return_address, const std::string &cause,
                         bool thumb = true);
    // A synchronous exception (SVC, a fault): taken if enabled and it may preempt, else
    // escalated to HardFault (HFSR.FORCED), else lockup.
    void take_synchronous(unsigned number, std::uint32_t return_address, std::string cause,
                          bool enabled = true, bool thumb = true);
    void take_fault(PendingFault f);  // escalate by priority and SHCSR, then enter
    void exception_return(std::uint32_t exc_return);
    void chain_exception(unsigned number, std::uint32_t exc_return, const std::string &cause);
    std::optional<std::uint32_t> read_vector(unsigned number, std::uint32_t pc,
                                             const std::string &cause);
    void pop_frame(std::uint32_t exc_return);
    void leave_unprivileged_thread();
    void preserve_fp_state();     // lazy stacking: the FP registers into the reserved frame
    std::string exception_cause;  // why the current exception was entered, for reports
    StopReason parked_report(std::uint32_t pc);
};

// The engines' registers, inline: the board's reg() reads them often.
inline std::uint32_t UnicornEngine::reg(int id) const {
    std::uint32_t v = 0;
    uc_reg_read(b_.uc, id, &v);
    return v;
}

inline std::uint32_t HotEngine::reg(int id) const {
    const BoardCore::Cpu *live = b_.live;
    if (id >= UC_ARM_REG_R0 && id <= UC_ARM_REG_R12)
        return live->r[static_cast<std::size_t>(id - UC_ARM_REG_R0)];
    if (id == UC_ARM_REG_SP) return live->r[13];
    if (id == UC_ARM_REG_LR) return live->r[14];
    if (id == UC_ARM_REG_XPSR) return live->xpsr();
    if (id == UC_ARM_REG_PC) return live->r[15];
    return b_.unicorn_engine.reg(id);  // the rest stays Unicorn's while the board runs
}

// Board's pimpl is the core itself.
struct Board::Impl : BoardCore {
    using BoardCore::BoardCore;
};

}  // namespace corvale::sim
