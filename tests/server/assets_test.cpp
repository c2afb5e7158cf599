// The page's files as corvale-sim carries them: the same bytes as sim/web, and nothing else.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "server/assets.h"

namespace corvale::sim::server {
namespace {

// Checks both directions: each file on disk must be found with identical contents, and the final
// count exposes an embedded asset that has no file in the folder.
TEST(WebAssets, EveryFileOfTheWebFolderIsEmbeddedAsItIs) {
    const std::filesystem::path dir = std::filesystem::path(CORVALE_SOURCE_DIR) / "sim/web";
    std::size_t files = 0;
    for (const auto &entry : std::filesystem::directory_iterator(dir)) {
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        const Asset *asset = find_asset("/" + entry.path().filename().string());
        // Stops the test on a miss, because the next line dereferences the pointer.
        ASSERT_NE(asset, nullptr);
        // The explicit size keeps a zero byte from ending the comparison early, as it would with a
        // plain C string.
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(asset->bytes), asset->size), bytes);
        ++files;
    }
    EXPECT_EQ(files, assets().size());
    // Pointers are compared, so both paths must lead to the same entry, not to two equal copies.
    EXPECT_EQ(find_asset("/"), find_asset("/index.html"));
}

TEST(WebAssets, NoOtherPathIsAnAsset) {
    // Lookup is by exact path: a missing, doubled or trailing slash, a dot segment or another
    // letter case each miss.
    for (const char *path : {"", "index.html", "/../sim/web/index.html", "/web/index.html",
                             "//index.html", "/index.html/", "/INDEX.HTML"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(find_asset(path), nullptr);
    }
}

TEST(WebAssets, ContentTypesFollowTheExtension) {
    EXPECT_STREQ(content_type("/app.js"), "text/javascript; charset=utf-8");
    EXPECT_STREQ(content_type("/style.css"), "text/css; charset=utf-8");
    EXPECT_STREQ(content_type("/index.html"), "text/html; charset=utf-8");
    // Without an extension the type falls back to plain text.
    EXPECT_STREQ(content_type("/notes"), "text/plain; charset=utf-8");
}

}  // namespace
}  // namespace corvale::sim::server
