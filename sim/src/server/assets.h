// The page corvale-sim --web serves: the files of sim/web, embedded at build time
// (cmake/embed_files.cmake), so the program needs nothing beside it at run time.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace corvale::sim::server {

struct Asset {
    const char *path;  // "/index.html"
    const unsigned char *bytes;
    std::size_t size;
};

const std::vector<Asset> &assets();

// The asset served at a request path ("/" is "/index.html"); nullptr for any other path.
const Asset *find_asset(std::string_view path);
// The Content-Type of a path by its extension (text/plain for one not known).
const char *content_type(std::string_view path);

}  // namespace corvale::sim::server
