/*
 * Finds an embedded file by exact request path and picks a Content-Type by suffix.
 */
#include "server/assets.h"

namespace corvale::sim::server {

// The whole string must match, so "/index.html?x" finds nothing: a query has to be cut off before
// the call.
const Asset *find_asset(std::string_view path) {
    if (path == "/") path = "/index.html";
    for (const Asset &asset : assets())
        if (path == asset.path) return &asset;
    return nullptr;
}

const char *content_type(std::string_view path) {
    struct Type {
        std::string_view extension;
        const char *type;
    };
    static constexpr Type kTypes[] = {
        {".html", "text/html; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".json", "application/json"},
    };
    // The comparison is case-sensitive: "/logo.PNG" falls through to text/plain.
    for (const Type &t : kTypes)
        if (path.size() >= t.extension.size() && path.ends_with(t.extension)) return t.type;
    return "text/plain; charset=utf-8";
}

}  // namespace corvale::sim::server
