# The user firmwares (tests/userfw): each a small program against the register layer, with the
# interrupt-driven console where it prints.
set(CORVALE_USER_CONSOLE ${CMAKE_CURRENT_LIST_DIR}/irq_console.cpp)

# The uptime printer on six clock set-ups: 0 HSI 16 MHz, 1 HSE PLL 100 MHz (APB1 /2),
# 2 HSI PLL 84 MHz (APB1 /4, APB2 /2), 3 HSE PLL 96 MHz (APB1 /4, APB2 /2, TIMPRE), 4 HSE in
# bypass with AHB /2 (4 MHz), 5 as 1 with the wait states set too late.
foreach(clock 0 1 2 3 4 5)
    corvale_test_image(uptime_clock${clock}
        SOURCES ${CORVALE_RUNTIME_SOURCES} ${CORVALE_USER_CONSOLE}
                ${CMAKE_CURRENT_LIST_DIR}/uptime_clock.cpp)
    target_compile_definitions(uptime_clock${clock} PRIVATE UPTIME_CLOCK=${clock})
endforeach()

# TIM2 PWM on LD2 with its duty stepping, TIM3/TIM4/TIM2 update interrupts in priority groups,
# TIM5 input capture on PA0.
corvale_test_image(timer_irqs SOURCES ${CORVALE_RUNTIME_SOURCES} ${CMAKE_CURRENT_LIST_DIR}/timer_irqs.cpp)

# B1 on PC13 through EXTI15_10 with a SysTick debounce, toggling LD2.
corvale_test_image(button_led SOURCES ${CORVALE_RUNTIME_SOURCES} ${CMAKE_CURRENT_LIST_DIR}/button_led.cpp)

# A line-editing command shell on USART2's receive interrupt, with the IWDG refreshed from TIM10
# and starved on command, and the reset flags printed.
corvale_test_image(shell SOURCES ${CORVALE_RUNTIME_SOURCES} ${CORVALE_USER_CONSOLE} ${CMAKE_CURRENT_LIST_DIR}/shell.cpp)
# The same at 9600 baud, a rate the console does not send at.
corvale_test_image(shell_9600 SOURCES ${CORVALE_RUNTIME_SOURCES} ${CORVALE_USER_CONSOLE} ${CMAKE_CURRENT_LIST_DIR}/shell.cpp)
target_compile_definitions(shell_9600 PRIVATE USER_CONSOLE_BAUD=9600)

# The low-power blinker: 0 sleep-on-exit, 1 WFI under PRIMASK, 2 Stop mode.
foreach(mode 0 1 2)
    corvale_test_image(sleep_blink${mode}
        SOURCES ${CORVALE_RUNTIME_SOURCES} ${CMAKE_CURRENT_LIST_DIR}/sleep_blink.cpp)
    target_compile_definitions(sleep_blink${mode} PRIVATE SLEEP_BLINK=${mode})
endforeach()

# The blinker whose waits poll a timer: 0 TIM2's count, 1 TIM11's update flag, 2 SysTick's VAL.
foreach(mode 0 1 2)
    corvale_test_image(poll_delay${mode}
        SOURCES ${CORVALE_RUNTIME_SOURCES} ${CMAKE_CURRENT_LIST_DIR}/poll_delay.cpp)
    target_compile_definitions(poll_delay${mode} PRIVATE POLL_DELAY=${mode})
endforeach()

# A preemptive scheduler: three unprivileged threads on the PSP switched in PendSV from SysTick,
# SVC calls, the FP registers saved by hand and by lazy stacking.
corvale_test_image(scheduler SOURCES ${CORVALE_RUNTIME_SOURCES} ${CORVALE_USER_CONSOLE}
    ${CMAKE_CURRENT_LIST_DIR}/scheduler.cpp)

# Fault handlers that record CFSR, HFSR, BFAR and the stacked frame, and step over the fault.
corvale_test_image(fault_report SOURCES ${CORVALE_RUNTIME_SOURCES} ${CORVALE_USER_CONSOLE}
    ${CMAKE_CURRENT_LIST_DIR}/fault_report.cpp)

# Interrupt latency, tail-chaining, nesting, BASEPRI, PRIMASK, priority groups, a vector table
# in RAM and SYSRESETREQ, timed with DWT's cycle counter.
corvale_test_image(irq_latency SOURCES ${CORVALE_RUNTIME_SOURCES} ${CORVALE_USER_CONSOLE}
    ${CMAKE_CURRENT_LIST_DIR}/irq_latency.cpp)

# newlib's printf of floats and doubles, libm, 64-bit arithmetic, setjmp/longjmp, the heap.
corvale_test_image(libc_tour SOURCES ${CORVALE_RUNTIME_SOURCES} ${CORVALE_USER_CONSOLE}
    ${CMAKE_CURRENT_LIST_DIR}/libc_tour.cpp)
target_link_options(libc_tour PRIVATE -Wl,--undefined=_scanf_float)
target_link_libraries(libc_tour PRIVATE m)

# ADC1 scanning three pins, VREFINT and the sensor by DMA2 in circular mode; reports on USART2 by
# DMA1 stream 6, reception by DMA1 stream 5 with IDLE.
corvale_test_image(adc_dma_console SOURCES ${CORVALE_RUNTIME_SOURCES} ${CMAKE_CURRENT_LIST_DIR}/adc_dma_console.cpp)

# The panel's set-up and double-buffered frames by SPI1_TX DMA with the core in WFI, then the
# sensor read full duplex by DMA in 8- and 16-bit frames.
corvale_test_image(panel_dma SOURCES ${CORVALE_RUNTIME_SOURCES} ${CORVALE_USER_CONSOLE} ${CMAKE_CURRENT_LIST_DIR}/panel_dma.cpp)

# I2C1 by its event and error interrupts with the panel and the sensor on I2C: 0 standard mode,
# 1 fast mode DUTY 0, 2 fast mode DUTY 1.
foreach(speed 0 1 2)
    corvale_test_image(i2c_irq${speed}
        SOURCES ${CORVALE_RUNTIME_SOURCES} ${CORVALE_USER_CONSOLE} ${CMAKE_CURRENT_LIST_DIR}/i2c_irq.cpp)
    target_compile_definitions(i2c_irq${speed} PRIVATE I2C_SPEED=${speed})
endforeach()

# SPI1 by its interrupt: the panel from TXE with the overruns cleared in the error interrupt,
# the sensor from RXNE.
corvale_test_image(spi_irq SOURCES ${CORVALE_RUNTIME_SOURCES} ${CORVALE_USER_CONSOLE} ${CMAKE_CURRENT_LIST_DIR}/spi_irq.cpp)
