// The headers most of the board's sources include, parsed once per build tree into a precompiled
// header (sim/CMakeLists.txt, fuzz/CMakeLists.txt); a source still includes what it uses.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
