// Panel pictures: written with libpng, read back with libpng.
#include <gtest/gtest.h>

#include <filesystem>

#include "screen_reader.h"
#include "view/png.h"

namespace corvale::sim {
namespace {

namespace fs = std::filesystem;

// Each process works in its own directory, named after its process id, so test programs running
// side by side do not overwrite each other's pictures. Tests within one process reuse the name,
// which works because TearDown removes the directory and its contents before the next SetUp.
class PngTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("corvale-png-" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string &name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

// Corners and one lone pixel: a flipped or shifted picture puts them elsewhere.
PanelImage fixture() {
    PanelImage image;
    for (auto [x, y] : std::initializer_list<std::pair<unsigned, unsigned>>{
             {0, 0}, {127, 0}, {0, 63}, {127, 63}, {5, 13}}) {
        // Pixels are stored row by row, so (5, 13) is element 13 * 128 + 5 = 1669.
        image.lit[y * PanelImage::kWidth + x] = true;
    }
    return image;
}

TEST_F(PngTest, LitPixelsShowInOledColourBetweenDarkGaps) {
    const PngStyle style;
    write_png(path("panel.png"), fixture(), style);
    const auto picture = corvale::test::read_png(path("panel.png"));
    ASSERT_EQ(picture.width, 128 * style.scale);
    ASSERT_EQ(picture.height, 64 * style.scale);

    const std::array<std::uint8_t, 3> lit{style.lit.r, style.lit.g, style.lit.b};
    const std::array<std::uint8_t, 3> dark{style.dark.r, style.dark.g, style.dark.b};
    const std::array<std::uint8_t, 3> grid{style.grid.r, style.grid.g, style.grid.b};
    const unsigned s = style.scale;
    // Panel pixel (x, y) becomes a square of s by s picture pixels starting at (x * s, y * s).
    // Offsets 0 to s - 2 carry the pixel's colour and offset s - 1 is the gap, so these four
    // samples pin down both edges of the square.
    EXPECT_EQ(picture.at(5 * s, 13 * s), lit);
    EXPECT_EQ(picture.at(5 * s + s - 2, 13 * s + s - 2), lit);
    EXPECT_EQ(picture.at(5 * s + s - 1, 13 * s), grid) << "gap column right of the pixel";
    EXPECT_EQ(picture.at(5 * s, 13 * s + s - 1), grid) << "gap row below the pixel";
    EXPECT_EQ(picture.at(6 * s, 13 * s), dark);
    EXPECT_EQ(picture.at(5 * s, 12 * s), dark);
    EXPECT_EQ(picture.at(127 * s, 63 * s), lit);
}

TEST_F(PngTest, PictureReadsBackAsTheSamePanelAtEveryScale) {
    for (unsigned scale : {1u, 2u, 4u, 6u}) {
        SCOPED_TRACE(scale);
        PngStyle style;
        style.scale = scale;
        // At scale 1 a gap would take the only picture pixel there is, so it is turned off.
        style.gap = scale > 1 ? 1 : 0;
        write_png(path("scaled.png"), fixture(), style);
        EXPECT_EQ(corvale::test::read_panel_png(path("scaled.png"), style).lit, fixture().lit);
    }
}

TEST_F(PngTest, WriteFailuresAreOneLineErrorsNamingTheFile) {
    // The first two targets cannot be opened as a file. /dev/full opens normally and fails only
    // when data reaches it, so it covers errors at write or flush time.
    for (const std::string &target :
         {path("missing/dir/panel.png"), dir_.string(), std::string("/dev/full")}) {
        SCOPED_TRACE(target);
        try {
            write_png(target, fixture());
            ADD_FAILURE() << "no error";
        } catch (const OutputError &e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(target), std::string::npos) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
}

TEST(PngNameTest, FrameNumberGoesBeforeTheExtension) {
    struct Case {
        const char *path;
        std::uint64_t frame;
        const char *expected;
    };
    // Numbers are padded to six digits and longer ones are kept whole. A dot in a directory name
    // such as run.1, or one that starts the file name, does not begin an extension.
    for (const Case &c : {Case{"panel.png", 12, "panel-000012.png"},
                          Case{"out/run.1/panel.png", 3, "out/run.1/panel-000003.png"},
                          Case{"out/run.1/panel", 3, "out/run.1/panel-000003"},
                          Case{".hidden", 1234567, ".hidden-1234567"}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(numbered_path(c.path, c.frame), c.expected);
    }
}

}  // namespace
}  // namespace corvale::sim
