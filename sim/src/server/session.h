// The session the board thread runs: the board with its input history (web/session.h).
#pragma once

#include "web/session.h"

namespace corvale::sim::server {

using Session = web::Session;

}  // namespace corvale::sim::server
