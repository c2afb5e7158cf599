// The server's sources parse cpp-httplib and nlohmann/json once, beside the board's own headers.
#pragma once

#include "precompiled.h"

#include <httplib.h>
#include <nlohmann/json.hpp>
