// The STM32F411's register blocks as data: every block of RM0383's memory map (section 2.3,
// Table 1) and the Cortex-M4's private ones, each with its base and size, the model behind it
// (none: the board maps a stub that reports each access as not modelled), its RCC clock enable
// (6.3.9-6.3.12), its interrupt lines (the vector table, Table 37) and whether its model is
// timed. The board maps, gates and names blocks from this table alone. A model built by its row's
// factory wires itself from what the board gives it (chip/wiring.h): adding one is its own file
// and a row.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "chip/memory_map.h"
#include "chip/wiring.h"
#include "corvale/sim/model.h"

namespace corvale::sim::chip {

// The kind of block, which decides its register names (chip/register_maps.cpp).
enum class Kind : std::uint8_t {
    Timer,
    Rtc,
    Wwdg,
    Iwdg,
    Spi,  // SPI/I2S and the I2S extensions
    Usart,
    I2c,
    Pwr,
    Adc,
    Sdio,
    Syscfg,
    Exti,
    Gpio,
    Crc,
    Rcc,
    Flash,
    Dma,
    OtgFs,
    Itm,
    Dwt,
    Fpb,
    Scs,  // split further by the board: SysTick, NVIC, SCB, the debug block
    SysTick,
    Nvic,
    Scb,
    Debug,  // core debug registers DHCSR..DEMCR
    Tpiu,
    Dbgmcu,
    Signature,  // OTP, its lock bytes and the device signature
};

// The model behind a block: one the board wires up itself, one the row's factory builds and
// wires (Own), or None: a stub.
enum class Model : std::uint8_t {
    None,
    Own,
    Rcc,
    Gpio,  // one model per port, by its base
    Spi,
    Usart,
    Exti,
    FlashInterface,
    InScs,  // inside the System Control Space, which the board splits itself
};

// A row's factory builds its model and wires it (chip/wiring.h).
using Factory = std::unique_ptr<Peripheral> (*)(const Wiring &);

// An RCC enable bit: `reg` the offset of AHB1ENR (0x30), AHB2ENR, APB1ENR or APB2ENR, `bit` its
// bit; bit 32 means the block has no gate of its own.
struct Gate {
    std::uint32_t reg = 0;
    unsigned bit = 32;
    const char *name = nullptr;  // "SPI1EN"
    constexpr bool present() const { return bit < 32; }
};

struct IrqLines {
    std::uint8_t count = 0;
    std::array<std::uint8_t, 8> line{};
};

struct Block {
    const char *name;
    std::uint32_t base, size;
    Kind kind;
    Model model;
    Gate gate;
    IrqLines irqs;
    bool timed;
    Factory make = nullptr;  // Model::Own: builds and wires the model
    constexpr bool holds(std::uint32_t address) const { return address - base < size; }
};

// Every block, by address.
std::span<const Block> blocks();
// The block at `address`; inside the System Control Space the sub-block (SysTick, SCB...) if one
// holds it, else the SCS itself. nullptr in a gap of the map.
const Block *block_at(std::uint32_t address);
// "AHB1ENR" for 0x30 and so on; "" for any other offset.
const char *enable_register_name(std::uint32_t reg);

// The F411's interrupt lines (Table 37): 86 of them, some reserved.
inline constexpr unsigned kIrqLines = 86;
// "USART2" for 38; "" for a reserved line or one past the last.
const char *irq_name(unsigned line);

}  // namespace corvale::sim::chip
