# Firmware build: corvale.elf (+ .bin, .hex), the main and core objects, the test images.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXECUTABLE_SUFFIX ".elf")

set(CORVALE_DELIVERY_DIR ${CMAKE_SOURCE_DIR}/build CACHE PATH "Where the deliverables are copied")
set(CORVALE_LINKER_SCRIPT ${CMAKE_SOURCE_DIR}/STM32F411RETX_FLASH.ld)

# Flags every firmware translation unit gets.
add_library(corvale_fw_options INTERFACE)
target_compile_options(corvale_fw_options INTERFACE
    -mcpu=cortex-m4 -mthumb -mfpu=fpv4-sp-d16 -mfloat-abi=hard
    -ffunction-sections -fdata-sections
    -Wall -Wextra -Werror
    -g3
    $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti -fno-threadsafe-statics -fno-use-cxa-atexit>)
target_include_directories(corvale_fw_options INTERFACE
    ${CMAKE_SOURCE_DIR}/Inc
    ${CMAKE_SOURCE_DIR}/Drivers/CMSIS/Include
    ${CMAKE_SOURCE_DIR}/Drivers/CMSIS/Device/ST/STM32F4xx/Include)
target_compile_definitions(corvale_fw_options INTERFACE STM32F411xE)
target_link_options(corvale_fw_options INTERFACE
    -mcpu=cortex-m4 -mthumb -mfpu=fpv4-sp-d16 -mfloat-abi=hard
    --specs=nano.specs -u _printf_float
    -Wl,--gc-sections -Wl,--no-warn-rwx-segments)

# The run-time support every image needs (start-up, system calls, heap, delay).
set(CORVALE_RUNTIME_SOURCES
    Startup/startup_stm32f411retx.cpp
    Src/sys_init.cpp
    Src/syscalls.cpp
    Src/sysmem.cpp
    Src/delay.cpp)
set(CORVALE_DRIVER_SOURCES
    Src/uart.cpp
    Src/spi.cpp
    Src/MPU9250.cpp
    Src/oled.cpp
    Src/fonts.cpp)
list(TRANSFORM CORVALE_RUNTIME_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/)
list(TRANSFORM CORVALE_DRIVER_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/)

# corvale_image(NAME SOURCES... [LINKER_SCRIPT file]): a linked image with map file and size report.
function(corvale_image name)
    cmake_parse_arguments(IMG "" "LINKER_SCRIPT" "SOURCES" ${ARGN})
    if(NOT IMG_LINKER_SCRIPT)
        set(IMG_LINKER_SCRIPT ${CORVALE_LINKER_SCRIPT})
    endif()
    add_executable(${name} ${IMG_SOURCES})
    target_link_libraries(${name} PRIVATE corvale_fw_options)
    target_link_options(${name} PRIVATE -T${IMG_LINKER_SCRIPT}
        -Wl,-Map=$<TARGET_FILE_DIR:${name}>/${name}.map -Wl,--cref)
    set_target_properties(${name} PROPERTIES LINK_DEPENDS ${IMG_LINKER_SCRIPT})
endfunction()

# The application object, a deliverable of its own.
add_library(corvale_main OBJECT ${CMAKE_SOURCE_DIR}/Src/main.cpp)
target_link_libraries(corvale_main PRIVATE corvale_fw_options)

# The clock configuration object: stands alone, never linked into corvale.
add_library(corvale_core OBJECT ${CMAKE_SOURCE_DIR}/Src/core.cpp)
target_link_libraries(corvale_core PRIVATE corvale_fw_options)

corvale_image(corvale SOURCES ${CORVALE_RUNTIME_SOURCES} ${CORVALE_DRIVER_SOURCES}
    $<TARGET_OBJECTS:corvale_main>)

add_custom_command(TARGET corvale POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} -O binary $<TARGET_FILE:corvale> ${CORVALE_DELIVERY_DIR}/corvale.bin
    COMMAND ${CMAKE_OBJCOPY} -O ihex $<TARGET_FILE:corvale> ${CORVALE_DELIVERY_DIR}/corvale.hex
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:corvale> ${CORVALE_DELIVERY_DIR}/corvale.elf
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE_DIR:corvale>/corvale.map ${CORVALE_DELIVERY_DIR}/corvale.map
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_OBJECTS:corvale_main> ${CORVALE_DELIVERY_DIR}/main.o
    COMMAND ${CMAKE_SIZE} -A -x $<TARGET_FILE:corvale>
    COMMAND ${CMAKE_SIZE} $<TARGET_FILE:corvale>
    COMMAND_EXPAND_LISTS
    VERBATIM)

add_custom_target(core_object ALL
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_OBJECTS:corvale_core> ${CORVALE_DELIVERY_DIR}/core.o
    DEPENDS corvale_core $<TARGET_OBJECTS:corvale_core>
    COMMAND_EXPAND_LISTS
    VERBATIM)

# Small images for tests that need something the product image does not contain.
if(EXISTS ${CMAKE_SOURCE_DIR}/tests/images/CMakeLists.txt)
    add_subdirectory(${CMAKE_SOURCE_DIR}/tests/images ${CMAKE_BINARY_DIR}/test-images)
endif()
