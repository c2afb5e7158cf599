// Who may talk to the board: the server listens on 127.0.0.1 only, and a request must name the
// server itself as its Host (127.0.0.1:PORT or localhost:PORT), so that a page of another site
// that resolves its own name to 127.0.0.1 (DNS rebinding) is refused; and a request that carries
// an Origin must come from the server's own page, so that another site's page in the same
// browser cannot drive the board.
#pragma once

#include <string_view>

namespace corvale::sim::server {

bool host_allowed(std::string_view host, unsigned port);
bool origin_allowed(std::string_view origin, unsigned port);  // a present Origin header

}  // namespace corvale::sim::server
