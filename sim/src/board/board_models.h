// The models the board reaches by name: those it builds itself (RCC, the GPIO ports, the SPI1 bus
// and its devices, SPI1, USART2, the core's SysTick, NVIC, SCB, FLASH's interface, the debug
// block, EXTI) and those their rows' factories make that it wires further (ADC1, the watchdogs,
// PWR, DWT, SYSCFG, USART1 and USART6, I2C1-I2C3). The board wires their callbacks; the
// accessors are inline, so the access path's loads stay what they were.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "board/row_models.h"
#include "corvale/sim/board.h"
#include "devices/mpu9250.h"
#include "devices/spi_bus.h"
#include "devices/ssd1306.h"
#include "periph/adc.h"
#include "periph/debug_block.h"
#include "periph/dwt.h"
#include "periph/exception_state.h"
#include "periph/exti.h"
#include "periph/flash_interface.h"
#include "periph/gpio.h"
#include "periph/gpio_ports.h"
#include "periph/i2c.h"
#include "periph/iwdg.h"
#include "periph/nvic.h"
#include "periph/pwr.h"
#include "periph/rcc.h"
#include "periph/scb.h"
#include "periph/spi.h"
#include "periph/syscfg.h"
#include "periph/systick.h"
#include "periph/usart.h"
#include "periph/wwdg.h"

namespace corvale::sim {

class BoardModels {
  public:
    // Builds the board's own models, placing those a row holds in `rows`; the sensor and the
    // panel join SPI1's bus when `options` put them there. `seconds_at`: virtual time for the
    // sensor's motion; `console`: USART2's bytes out.
    BoardModels(const DiagnosticSink &sink, const BoardOptions &options, RowModels &rows,
                ExceptionState &exceptions, std::vector<std::uint8_t> &flash,
                std::function<double(Cycle)> seconds_at,
                std::function<void(const SerialByte &)> console);
    // After the rows' factories have made theirs: the ones the board wires, and EXTI, which
    // follows SYSCFG's selection of pins (placed in `rows`).
    void take_row_models(RowModels &rows, const DiagnosticSink &sink, ExceptionState &exceptions);
    bool rows_taken() const { return syscfg_ != nullptr; }

    Rcc &rcc() const { return *rcc_; }
    GpioPorts &ports() const { return *ports_; }
    SpiBus &spi_bus() const { return *spi_bus_; }
    Mpu9250 &sensor() const { return *sensor_; }
    Ssd1306 &panel() const { return *panel_; }
    Spi &spi() const { return *spi_; }          // SPI1
    Usart &usart2() const { return *usart2_; }  // the console
    Usart &usart_number(unsigned n) const;      // 1, 2 or 6; throws std::out_of_range otherwise
    std::array<Usart *, 3> usarts() const { return {usart2_.get(), usart1_, usart6_}; }
    SysTickTimer &systick() const { return *systick_; }
    Nvic &nvic() const { return *nvic_; }
    Scb &scb() const { return *scb_; }
    FlashInterface &flash_interface() const { return *flash_interface_; }
    DebugBlock &debug_block() const { return *debug_block_; }
    Exti &exti() const { return *exti_; }
    Adc &adc() const { return *adc_; }
    Iwdg &iwdg() const { return *iwdg_; }
    Wwdg &wwdg() const { return *wwdg_; }
    Pwr &pwr() const { return *pwr_; }
    Dwt &dwt() const { return *dwt_; }
    Syscfg &syscfg() const { return *syscfg_; }
    static constexpr std::size_t kI2cs = 3;
    I2c &i2c(std::size_t n) const { return *i2c_.at(n); }  // I2C1-I2C3 as 0-2
    const std::array<I2c *, kI2cs> &i2cs() const { return i2c_; }

  private:
    std::unique_ptr<Rcc> rcc_;
    std::unique_ptr<GpioPorts> ports_;
    std::unique_ptr<SpiBus> spi_bus_;
    std::unique_ptr<Mpu9250> sensor_;
    std::unique_ptr<Ssd1306> panel_;
    std::unique_ptr<Spi> spi_;
    std::unique_ptr<Usart> usart2_;
    std::unique_ptr<SysTickTimer> systick_;
    std::unique_ptr<Nvic> nvic_;
    std::unique_ptr<Scb> scb_;
    std::unique_ptr<FlashInterface> flash_interface_;
    std::unique_ptr<DebugBlock> debug_block_;
    std::unique_ptr<Exti> exti_;
    // Made by their rows' factories, owned by RowModels.
    Adc *adc_ = nullptr;
    Iwdg *iwdg_ = nullptr;
    Wwdg *wwdg_ = nullptr;
    Pwr *pwr_ = nullptr;
    Dwt *dwt_ = nullptr;
    Syscfg *syscfg_ = nullptr;
    Usart *usart1_ = nullptr, *usart6_ = nullptr;
    std::array<I2c *, kI2cs> i2c_{};
};

}  // namespace corvale::sim
