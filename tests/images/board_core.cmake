# The board-core test image, assembled: exact instruction sequences for tests/board.
corvale_image(board_core SOURCES ${CMAKE_CURRENT_LIST_DIR}/board_core.S
    LINKER_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/board_core.ld)
set_target_properties(board_core PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
target_link_options(board_core PRIVATE -nostartfiles -nostdlib)

# The chip-map test image (tests/board/chip_map_test.cpp): loads and stores at any address.
corvale_image(chip_probe SOURCES ${CMAKE_CURRENT_LIST_DIR}/chip_probe.S
    LINKER_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/board_core.ld)
set_target_properties(chip_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
target_link_options(chip_probe PRIVATE -nostartfiles -nostdlib)
