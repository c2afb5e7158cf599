// How many of `n` random programs a differential test runs: all of them against the plain board;
// a tenth against the sanitized board, which looks for the engines' memory faults (the first
// programs reach the same code as the rest) and runs each about thirty times slower.
#pragma once

#include <cstddef>

// Defined by the sanitizers' runtime, which only the sanitized board's programs link.
extern "C" void __asan_init() __attribute__((weak));

namespace corvale::test {

inline bool sanitized_board() {
    return __asan_init != nullptr;
}

inline std::size_t sanitizer_share(std::size_t n) {
    if (!sanitized_board()) return n;
    return n / 10 ? n / 10 : 1;
}

}  // namespace corvale::test
