# Host build: the virtual board library, its command line (corvale-sim) and every test.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

option(CORVALE_SANITIZE "Build the host side under AddressSanitizer and UBSan" OFF)
if(CORVALE_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=address,undefined)
endif()

include(${CMAKE_SOURCE_DIR}/cmake/linker.cmake)

find_package(PkgConfig REQUIRED)
pkg_check_modules(UNICORN REQUIRED IMPORTED_TARGET unicorn)
pkg_check_modules(LIBELF REQUIRED IMPORTED_TARGET libelf)
pkg_check_modules(CAPSTONE REQUIRED IMPORTED_TARGET capstone)
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)
find_package(CLI11 CONFIG QUIET)
find_package(fmt REQUIRED)
find_package(GTest REQUIRED)

set(CORVALE_BUILD_DIR ${CMAKE_SOURCE_DIR}/build CACHE PATH "Where the firmware deliverables are")
set(CORVALE_TEST_IMAGES_DIR ${CMAKE_SOURCE_DIR}/build/firmware/test-images CACHE PATH
    "Where the firmware test images are")

add_subdirectory(${CMAKE_SOURCE_DIR}/sim ${CMAKE_BINARY_DIR}/sim)
# The Python package, in the plain tree only: an extension built with the sanitizers would need
# their runtime preloaded into an uninstrumented python.
if(NOT CORVALE_SANITIZE)
    add_subdirectory(${CMAKE_SOURCE_DIR}/sim/python ${CMAKE_BINARY_DIR}/python-build)
endif()

enable_testing()
include(GoogleTest)
add_subdirectory(${CMAKE_SOURCE_DIR}/tests ${CMAKE_BINARY_DIR}/tests)

# corvale-bench (after the tests, so it can tell its own test program where it is).
add_subdirectory(${CMAKE_SOURCE_DIR}/bench ${CMAKE_BINARY_DIR}/bench)

# The fuzz targets' regression cases and seed corpora, replayed as ordinary tests.
add_subdirectory(${CMAKE_SOURCE_DIR}/fuzz ${CMAKE_BINARY_DIR}/fuzz)
