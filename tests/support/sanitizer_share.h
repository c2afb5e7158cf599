// How many of `n` random programs a differential test runs: all of them in the plain tree; a
// tenth in the sanitizer tree, which looks for the engines' memory faults (the first programs
// reach the same code as the rest) and runs each about thirty times slower.
#pragma once

#include <cstddef>

namespace corvale::test {

constexpr std::size_t sanitizer_share(std::size_t n) {
#ifdef CORVALE_SANITIZER_TREE
    return n / 10 ? n / 10 : 1;
#else
    return n;
#endif
}

}  // namespace corvale::test
