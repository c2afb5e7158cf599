// Which Host and Origin headers reach the board: the server's own names only.
#include <gtest/gtest.h>

#include "server/guard.h"

namespace corvale::sim::server {
namespace {

struct HeaderCase {
    const char *value;
    bool allowed;
};

TEST(WebGuard, HostMustNameTheServerItself) {
    const HeaderCase cases[] = {
        {"127.0.0.1:8411", true},
        {"localhost:8411", true},
        {"LocalHost:8411", true},  // host names compare without case
        {"127.0.0.1", false},      // the port is part of the server's name
        {"127.0.0.1:80", false},
        {"127.0.0.1:84110", false},
        {"evil.example:8411", false},  // a rebound name resolving to 127.0.0.1
        {"127.0.0.1.evil.example:8411", false},
        {"localhost:8411.evil.example", false},
        {"[::1]:8411", false},  // not bound there
        {"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(host_allowed(c.value, 8411), c.allowed);
    }
}

TEST(WebGuard, OriginMustBeTheServersOwnPage) {
    const HeaderCase cases[] = {
        {"http://127.0.0.1:8411", true},
        {"http://localhost:8411", true},
        {"HTTP://LOCALHOST:8411", true},
        {"https://127.0.0.1:8411", false},  // another scheme is another origin
        {"http://127.0.0.1:8412", false},
        {"http://127.0.0.1", false},
        {"http://evil.example", false},
        {"null", false},                    // sandboxed frames and files
        {"http://127.0.0.1:8411/", false},  // an origin has no path
        {"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(origin_allowed(c.value, 8411), c.allowed);
    }
}

}  // namespace
}  // namespace corvale::sim::server
