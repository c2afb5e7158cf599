// The session the board thread runs: the board with its input history (web/session.h).
#pragma once

#include "server/stand_in_session.h"

namespace corvale::sim::server {

using Session = StandInSession;

}  // namespace corvale::sim::server
