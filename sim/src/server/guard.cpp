/*
 * Checks Host and Origin values, in lower case, against the two exact spellings of the server's
 * own address.
 */
#include "server/guard.h"

#include <string>

#include <fmt/format.h>

namespace corvale::sim::server {

namespace {

// Host names compare without regard to case (RFC 3986 3.2.2).
std::string lower(std::string_view text) {
    std::string out(text);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

// The port must be there: for 8080, "LOCALHOST:8080" passes and "localhost" does not.
bool host_allowed(std::string_view host, unsigned port) {
    const std::string h = lower(host);
    return h == fmt::format("127.0.0.1:{}", port) || h == fmt::format("localhost:{}", port);
}

// An empty origin or "null" is refused.
bool origin_allowed(std::string_view origin, unsigned port) {
    const std::string o = lower(origin);
    return o == fmt::format("http://127.0.0.1:{}", port) ||
           o == fmt::format("http://localhost:{}", port);
}

}  // namespace corvale::sim::server
