# The board-core test image, assembled: exact instruction sequences for tests/board.
corvale_image(board_core SOURCES ${CMAKE_CURRENT_LIST_DIR}/board_core.S
    LINKER_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/board_core.ld)
set_target_properties(board_core PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
target_link_options(board_core PRIVATE -nostartfiles -nostdlib)

# The exception-model test image (tests/exceptions, tests/hotcode): vectors for every interrupt.
corvale_image(exception_probe SOURCES ${CMAKE_CURRENT_LIST_DIR}/exception_probe.S
    LINKER_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/board_core.ld)
set_target_properties(exception_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
target_link_options(exception_probe PRIVATE -nostartfiles -nostdlib)

# The chip-map test image (tests/board/chip_map_test.cpp): loads and stores at any address.
corvale_image(chip_probe SOURCES ${CMAKE_CURRENT_LIST_DIR}/chip_probe.S
    LINKER_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/board_core.ld)
set_target_properties(chip_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
target_link_options(chip_probe PRIVATE -nostartfiles -nostdlib)
