#include "web/json.h"

namespace corvale::sim::web {}  // namespace corvale::sim::web
