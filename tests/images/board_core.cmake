# Assembled test images: exact instruction sequences with their own vectors, linked bare
# (no start-up code, no library) by board_core.ld.
function(corvale_bare_image name)
    corvale_image(${name} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${name}.S
        LINKER_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/board_core.ld)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    target_link_options(${name} PRIVATE -nostartfiles -nostdlib)
endfunction()

corvale_bare_image(board_core)       # tests/board
corvale_bare_image(exception_probe)  # tests/exceptions, tests/hotcode: vectors for every interrupt
corvale_bare_image(chip_probe)       # tests/board/chip_map_test.cpp: loads and stores anywhere
corvale_bare_image(stray_writer)     # tests/soak/memory_test.cpp: an unmodelled register for ever
corvale_bare_image(ports_probe)      # tests/ports, tests/cli: the button on EXTI13 toggles LD2
corvale_bare_image(timer_probe)      # tests/timers, tests/hotcode: one handler for every timer
corvale_bare_image(pwm_tim2)         # tests/timers: PWM on PA3 from reset, for the VCD
corvale_bare_image(blink_tim2)       # tests/timers, the bench: LD2 blinks from TIM2 asleep
corvale_bare_image(adc_probe)        # tests/adc: the ADC interrupt's handler, conversion probes
corvale_bare_image(dma_probe)      # tests/dma: DMA2 copies and SPI1 uploads by DMA
