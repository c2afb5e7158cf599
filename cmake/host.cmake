# Host build: the virtual board library, its command line (corvale-sim) and every test.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

# The board comes in two variants: the plain one, and one under AddressSanitizer and
# UndefinedBehaviorSanitizer (targets *_asan, built by the target sanitizer-tests, not by `all`).
# Every test program is compiled once and linked against each; its own code is not instrumented.
set(CORVALE_BOARD_VARIANTS plain asan)
add_custom_target(sanitizer-tests)

# The suffix of a variant's target names: "" for the plain board, "_asan" for the other.
function(corvale_variant_suffix variant out)
    if(variant STREQUAL "plain")
        set(${out} "" PARENT_SCOPE)
    else()
        set(${out} "_${variant}" PARENT_SCOPE)
    endif()
endfunction()

# Compiles `target` as part of `variant`: the sanitized variant is instrumented, unoptimised (the
# checks, not speed, are its point), linked with the sanitizers' runtime, and built only for
# sanitizer-tests.
function(corvale_variant_target target variant)
    if(variant STREQUAL "plain")
        return()
    endif()
    set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
    target_compile_options(${target} PRIVATE -O0 -fsanitize=address,undefined
        -fno-omit-frame-pointer -fno-sanitize-recover=all)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
        target_link_options(${target} PRIVATE -fsanitize=address,undefined)
        add_dependencies(sanitizer-tests ${target})
    else()
        target_link_options(${target} INTERFACE -fsanitize=address,undefined)
    endif()
endfunction()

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
# The Python package, on the plain board only: an extension built with the sanitizers would need
# their runtime preloaded into an uninstrumented python.
add_subdirectory(${CMAKE_SOURCE_DIR}/sim/python ${CMAKE_BINARY_DIR}/python-build)

enable_testing()
include(GoogleTest)
add_subdirectory(${CMAKE_SOURCE_DIR}/tests ${CMAKE_BINARY_DIR}/tests)

# corvale-bench (after the tests, so it can tell its own test program where it is).
add_subdirectory(${CMAKE_SOURCE_DIR}/bench ${CMAKE_BINARY_DIR}/bench)

# The fuzz targets' regression cases and seed corpora, replayed as ordinary tests.
add_subdirectory(${CMAKE_SOURCE_DIR}/fuzz ${CMAKE_BINARY_DIR}/fuzz)
