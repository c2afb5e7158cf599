// The virtual board: a Cortex-M4 (Unicorn) running a firmware ELF against models of the
// STM32F411's peripherals and of the devices on its SPI bus. Tests and corvale-sim share this API.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corvale/sim/model.h"

namespace corvale::sim {

class Mpu9250;
class Ssd1306;
class SpiBus;
class I2cBus;

struct BoardOptions {
    std::uint64_t hse_hz = 8'000'000;                   // the board's crystal
    std::optional<unsigned> hse_ready_after_reads = 1;  // HSERDY from the Nth CR read; none: absent
    bool fast_forward = true;                           // skip poll loops the clock governs
    // Hot flash code of plain instructions runs in the board's own engine, not Unicorn (the
    // result is the same: off, Unicorn runs everything, for telling the two apart).
    bool run_hot_code = true;
    bool sensor_present = true;  // false: MISO floats high (0xFF)
    bool panel_present = true;
    // Where the devices are wired: false on SPI1 (the product's board), true on I2C1 (PB8 SCL,
    // PB9 SDA, pulled up on the modules): the SSD1306 at 0x3C, the MPU9250 at 0x68.
    bool panel_on_i2c = false;
    bool sensor_on_i2c = false;
    std::uint32_t console_baud = 115200;  // the rate the console expects
    bool strict = true;  // true: a "not modelled" access stops the run (tests); false: warns (CLI)
    Cycle stuck_after_seconds_x1000 = 1000;  // "stuck" after this many ms of virtual time
    // Most entries the access log keeps (the oldest half goes when full); 0 keeps none, which
    // long command-line runs want: the log grows by about 60 000 entries a virtual second.
    std::size_t access_log_capacity = static_cast<std::size_t>(-1);
    // A file holding the whole flash (512 KB) as a previous run left it: when it exists,
    // load_elf() puts it over the ELF's flash contents (the ELF itself is never changed); a file
    // of another size is an error (std::runtime_error). Board::flash() gives what to write back.
    std::string flash_image;
};

// One peripheral register access, at the accessing instruction's PC and start cycle. Identical
// consecutive reads (same PC, address, value, equal spacing) are kept as one entry with a count.
struct Access {
    Cycle cycle;
    std::uint32_t pc;
    std::uint32_t address;
    std::uint8_t size;
    bool write;
    std::uint32_t value;
    std::uint32_t repeat = 1;  // how many identical reads this entry stands for
    Cycle period = 0;          // cycles between them when repeat > 1
};

// Why a run stopped.
struct StopReason {
    enum class Kind {
        Reached,        // the address, symbol or condition asked for
        Budget,         // the cycle budget ran out
        Parked,         // the processor branches to itself (a handler, LoopForever, _exit)
        Fault,          // an error the board cannot continue from (double fault, bad vector...)
        Stuck,          // polling the same register with no output for too long
        StackOverflow,  // the stack pointer went below the heap's break or its reserved limit
        NotModelled,    // strict mode: an access no model implements
    };
    Kind kind = Kind::Reached;
    std::uint32_t pc = 0;
    std::string exception;  // "HardFault", "SVCall", ... or empty in thread mode
    std::string function;   // the function the PC lies in
    std::string message;    // the whole report, one line in words
};

// What ended a debug run (Board::debug_run).
struct DebugStop {
    enum class Kind {
        Breakpoint,  // the instruction at pc has a breakpoint; it has not run
        Step,        // the one instruction asked for has run
        Watchpoint,  // the instruction at pc is about to access a watched range; it has not run
        Halted,      // request_halt()
        Board,       // the board stopped by itself (fault, parked, stuck...): see reason
    };
    enum class Watch { Write, Read, Access };
    Kind kind = Kind::Step;
    std::uint32_t pc = 0;
    Watch watch = Watch::Write;      // Watchpoint: the kind that matched...
    std::uint32_t data_address = 0;  // ... and the first watched byte the access touches
    StopReason reason;               // Board
};

// A symbol of the loaded image: functions without the Thumb bit; size as the ELF gives it (0 when
// it gives none).
struct SymbolInfo {
    std::uint32_t address = 0;
    std::uint32_t size = 0;
    bool function = false;
};

struct CallResult {
    std::uint32_t r0 = 0;
    float s0 = 0.0f;
    StopReason stop;
};

class Board {
  public:
    explicit Board(BoardOptions options = {});
    ~Board();
    Board(const Board &) = delete;
    Board &operator=(const Board &) = delete;

    // Load an ELF and reset. A bad file throws ElfError (board/elf_image.h, a std::runtime_error
    // with a one-line message) whose kind() says Missing, NotArm, Malformed or DoesNotFit.
    void load_elf(const std::string &path);
    void reset();  // SP from word 0, PC from word 1, every model at its reset values

    // Runs end at the first of: the address (or symbol, or condition, checked at each block
    // start), the budget in cycles (at the first block boundary at or past it), a parked
    // processor, a fault the board cannot continue from, a stuck poll loop, a stack overflow or
    // (strict) an unmodelled access. Reaching an address means the PC is there, not yet run.
    StopReason run_until_symbol(const std::string &symbol, Cycle budget);
    StopReason run_until_address(std::uint32_t address, Cycle budget);
    StopReason run_for(Cycle cycles);
    StopReason run_until(const std::function<bool()> &condition, Cycle budget);

    // Call a function of the image per the AAPCS: integer arguments in r0-r3, float arguments
    // in s0-s15; returns through a trap address. The image must have reached main (or been set
    // up by the caller) so that its data and the FPU are ready.
    CallResult call(const std::string &function, std::initializer_list<std::uint32_t> args = {},
                    std::initializer_list<float> float_args = {}, Cycle budget = 50'000'000);
    // The same with arguments known only at run time (throws std::invalid_argument for more
    // than 4 integer or 16 float arguments).
    CallResult call(const std::string &function, const std::vector<std::uint32_t> &args,
                    const std::vector<float> &float_args, Cycle budget);

    // Memory and symbols. Flash and RAM are read and written directly (a flash write re-decodes
    // the code); a peripheral register goes straight to its model, as a debugger access would:
    // past the clock gate, not in the access log, read side effects included. Anything else
    // throws std::out_of_range. Symbols: global and local, C++ names demangled, functions
    // without the Thumb bit.
    std::uint32_t symbol(const std::string &name) const;  // throws if absent
    std::optional<std::uint32_t> find_symbol(const std::string &name) const;
    std::optional<SymbolInfo> find_symbol_info(const std::string &name) const;
    std::string function_at(std::uint32_t address) const;
    std::vector<std::uint8_t> read_memory(std::uint32_t address, std::size_t size) const;
    const std::vector<std::uint8_t> &flash() const;  // the whole flash, as programmed
    void write_memory(std::uint32_t address, const std::vector<std::uint8_t> &bytes);
    std::uint32_t read_u32(std::uint32_t address) const;
    void write_u32(std::uint32_t address, std::uint32_t value);
    std::uint32_t reg(int unicorn_reg) const;
    void set_reg(int unicorn_reg, std::uint32_t value);

    // Time.
    Cycle cycles() const;
    double seconds() const;  // virtual time, following clock changes
    // The virtual time of a cycle, as seconds() would give it there: a cycle past the current
    // one at the clock as it runs now.
    double seconds_at(Cycle cycle) const;
    std::uint64_t hclk_hz() const;  // current processor clock
    std::uint64_t instructions() const;
    // Register reads that fast-forward skipped over (they are in the access log and the counts
    // above as if stepped); 0 when BoardOptions::fast_forward is off.
    std::uint64_t fast_forwarded_reads() const;
    // Blocks the board ran itself instead of Unicorn (BoardOptions::run_hot_code); they too are
    // in the counts above.
    std::uint64_t hot_blocks() const;

    // Observation.
    const std::vector<Access> &access_log() const;
    void clear_access_log();
    // What USART2 sent: the last kConsoleTail bytes at least (up to twice that), every byte of a
    // shorter output; console_total() counts them all. Hook on_serial to see every byte.
    static constexpr std::size_t kConsoleTail = 64 * 1024;
    const std::string &console() const;
    const std::vector<SerialByte> &console_bytes() const;  // the same bytes as console()
    std::uint64_t console_total() const;
    const PinBus &pins() const;  // every port's pins, by id (model.h)
    // A pin's level by name ("PC13"), and what the outside drives on it (std::nullopt: nothing,
    // so its pulls decide), from the current cycle on; std::invalid_argument for a name the chip
    // has no pin of.
    PinLevel pin(const std::string &name) const;
    void drive_pin(const std::string &name, std::optional<PinLevel> level);
    // The Nucleo-F411RE around the chip: the blue user button B1 pulls PC13 to ground while
    // pressed (the board's pull-up holds it high otherwise); the green LED LD2 is lit while PA5
    // is high.
    void press_button(bool pressed);
    bool button_pressed() const;
    bool led_on() const;
    Mpu9250 &sensor();
    Ssd1306 &panel();
    SpiBus &spi_bus();
    I2cBus &i2c_bus();  // I2C1's, where the devices are with panel_on_i2c/sensor_on_i2c
    const std::vector<Diagnostic> &diagnostics() const;
    std::uint32_t heap_break() const;  // _sbrk's break as the image holds it, 0 before use
    std::uint32_t lowest_stack_pointer() const;
    std::uint64_t panel_uploads() const;  // frames: full-screen uploads the panel received

    // Serial input: bytes for the RX pin of USART1, 2 or 6 (std::out_of_range for another),
    // sent from now on at the console's rate (BoardOptions::console_baud), one 8N1 frame after
    // another, while that USART's receiver is on (UE and RE); until then they wait.
    void uart_input(unsigned number, const std::vector<std::uint8_t> &bytes);
    bool uart_receiving(unsigned number) const;  // UE and RE are set
    // Receiving, and the firmware has looked for input: read DR, enabled a receive interrupt, or
    // polled SR with TXE set (what a firmware that sets RE but only sends never does).
    bool uart_listening(unsigned number) const;
    std::size_t uart_input_waiting(unsigned number) const;  // bytes not yet arrived
    // Whether more input may come (a terminal, a pipe): while it may, a firmware asleep waiting
    // for a receive interrupt, or polling a USART that listens, is waiting, not stuck. Closed
    // from the start.
    void set_uart_input_open(unsigned number, bool open);

    // Debugging (the GDB server drives these). While debugging is on, a per-instruction hook
    // checks the break- and watchpoints, the step and the halt request, at some cost in speed;
    // turning it off clears every point. Watchpoints cover RAM only (false elsewhere, and when
    // removing one that is not set). The instruction a debug run starts from never stops it on
    // a point, unless the run goes on (`going_on`) from one its `budget` of cycles ended (kind
    // Board, reason Budget).
    void set_debugging(bool on);
    void set_breakpoint(std::uint32_t address, bool on);
    bool set_watchpoint(DebugStop::Watch kind, std::uint32_t address, std::uint32_t length,
                        bool on);
    DebugStop debug_run(bool step, Cycle budget = kNever, bool going_on = false);  // step: one
    void request_halt();  // from any thread: the debug run under way, or the next
    void cancel_halt();   // withdraws a request no run has taken

    // Hooks for views (terminal, VCD, trace, PNG); called as things happen.
    void on_serial(SerialSink sink);                 // USART2's bytes
    void on_uart(unsigned number, SerialSink sink);  // USART1, 2 or 6 (std::out_of_range else)
    void on_pin(PinBus::Listener listener);
    void on_frame(std::function<void()> listener);  // after each completed panel upload

    // Analog inputs of ADC1: the voltage on a pin with an ADC channel (PA0-PA7, PB0-PB1,
    // PC0-PC5), 0 to 3.6 V (VREF+ is 3.3 V: above it the code is full scale), from now on; or
    // over virtual time (seconds since reset) instead. Throws std::invalid_argument for another
    // pin or a voltage out of range or not a number. 0 V on every pin from the start.
    void set_analog(const std::string &pin, double volts);
    void set_analog(const std::string &pin, std::function<double(double seconds)> volts);
    void set_temperature(double celsius);  // the die's, for the sensor on channel 18 (25 degC)

    const BoardOptions &options() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace corvale::sim
