/*
 * Builds the peripheral and device models the board reaches by name, in two stages. The
 * constructor makes those that others are wired to, clock control and GPIO ports first, and places
 * the memory-mapped ones among the rows. Once the rows' own models exist, take_row_models() looks
 * up the rest by block name and builds EXTI, which needs models from both stages.
 */
#include "board/board_models.h"

#include <fmt/format.h>

#include <stdexcept>
#include <string_view>
#include <utility>

#include "devices/nucleo.h"

namespace corvale::sim {

BoardModels::BoardModels(const DiagnosticSink &sink, const BoardOptions &options, RowModels &rows,
                         ExceptionState &exceptions, std::vector<std::uint8_t> &flash,
                         std::function<double(Cycle)> seconds_at,
                         std::function<void(const SerialByte &)> console) {
    // Made first because the SPI, USART2, SysTick and flash interface below are all handed this
    // model.
    rcc_ = rows.place(std::make_unique<Rcc>(sink, options.hse_hz, options.hse_ready_after_reads));
    ports_ = std::make_unique<GpioPorts>(sink);
    // port(n) may be null for a number in the range; such numbers place nothing.
    for (unsigned n = 0; n < kPorts; ++n)
        if (Gpio *port = ports_->port(n)) rows.place(*port);
    // The Nucleo's pull-up on the user button's line: PC13 reads high until B1 is pressed.
    ports_->port_of(nucleo::kButtonPin)
        .set_external_pull(nucleo::kButtonPin % kPinsPerPort, PinLevel::High, 0);
    spi_bus_ = std::make_unique<SpiBus>(*ports_, sink);
    sensor_ = std::make_unique<Mpu9250>(std::move(seconds_at));
    panel_ = std::make_unique<Ssd1306>();
    // The sensor model exists whatever the options say; the SPI bus gets nullptr when it is absent
    // or sits on I2C, so present with sensor_on_i2c set also means nullptr here.
    spi_bus_->attach_sensor(options.sensor_present && !options.sensor_on_i2c ? sensor_.get()
                                                                             : nullptr);
    spi_bus_->attach_panel(options.panel_present && !options.panel_on_i2c ? panel_.get() : nullptr);
    spi_ = rows.place(std::make_unique<Spi>(sink, *rcc_, *spi_bus_));
    usart2_ =
        rows.place(std::make_unique<Usart>(sink, *rcc_, std::move(console), options.console_baud));
    systick_ = std::make_unique<SysTickTimer>(sink, *rcc_);
    nvic_ = std::make_unique<Nvic>(sink, exceptions);
    scb_ = std::make_unique<Scb>(sink, exceptions);
    flash_interface_ = rows.place(std::make_unique<FlashInterface>(sink, rcc_.get(), flash));
    debug_block_ = std::make_unique<DebugBlock>(sink);
}

void BoardModels::take_row_models(RowModels &rows, const DiagnosticSink &sink,
                                  ExceptionState &exceptions) {
    adc_ = rows.own<Adc>("ADC1");
    iwdg_ = rows.own<Iwdg>("IWDG");
    wwdg_ = rows.own<Wwdg>("WWDG");
    usart1_ = rows.own<Usart>("USART1");
    usart6_ = rows.own<Usart>("USART6");
    pwr_ = rows.own<Pwr>("PWR");
    dwt_ = rows.own<Dwt>("DWT");
    syscfg_ = rows.own<Syscfg>("SYSCFG");
    for (std::size_t n = 0; n < kI2cs; ++n)
        i2c_[n] = rows.own<I2c>(std::array{"I2C1", "I2C2", "I2C3"}[n]);
    // Has to follow the SYSCFG look-up above, since syscfg_ is dereferenced here.
    exti_ = rows.place(std::make_unique<Exti>(sink, *syscfg_, *ports_, exceptions));
}

// USART1 and USART6 can be asked for only after take_row_models(); USART2 is there from
// construction. Other numbers throw.
Usart &BoardModels::usart_number(unsigned n) const {
    switch (n) {  // (asked often, by the command line's view: no search)
        case 1:
            return *usart1_;
        case 2:
            return *usart2_;
        case 6:
            return *usart6_;
        default:
            throw std::out_of_range(
                fmt::format("the F411 has USART1, USART2 and USART6, no USART{}", n));
    }
}

}  // namespace corvale::sim
