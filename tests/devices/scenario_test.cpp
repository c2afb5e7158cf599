// Scenario files: what parses, how it interpolates, and a clear one-line error for the rest.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "devices/scenario.h"

namespace corvale::sim {
namespace {

// Feeds text to Scenario::parse and files to Scenario::load, then checks the points, the values
// between them and the error messages. A successful parse yields at least one point, in file
// order, with times that do not decrease; two points may share a time to form a step, three may
// not. The at method interpolates between those points and holds the end values, while button
// changes are kept apart as steps. Bad input ends in a ScenarioError whose one-line message starts
// with the name given to parse or load.
TEST(ScenarioParse, AcceptsHeaderCommentsBlanksAndSpacing) {
    const auto s = Scenario::parse(
        "time_s, x, y, z\r\n"
        "# a board lying flat, then tipped\n"
        "\n"
        "  0 , 0, 0, 1   # flat\r\n"
        "0.5,+1e-1,-0.25,.5\n"
        "2,1,0,0");  // no final newline
    // Header, comment and blank line yield no points, which leaves three. The rows also cover CRLF
    // endings, a trailing comment, signs, an exponent and a number without a leading zero.
    ASSERT_EQ(s.points().size(), 3u);
    EXPECT_EQ(s.points()[0].seconds, 0.0);
    EXPECT_EQ(s.points()[0].g, (Vec3{0, 0, 1}));
    EXPECT_EQ(s.points()[1].seconds, 0.5);
    EXPECT_EQ(s.points()[1].g, (Vec3{0.1, -0.25, 0.5}));
    EXPECT_EQ(s.points()[2].g, (Vec3{1, 0, 0}));
}

// The button column: a step, not interpolated; a line without it keeps the button as it was,
// and a repeated state is no change.
TEST(ScenarioParse, ButtonColumnGivesTheChangesOfTheButton) {
    const Scenario s = Scenario::parse(
        "time_s,x,y,z,button\n0,0,0,1,0\n0.5,0,0,1,1\n0.6,0,0,1\n0.7,0,0,1,1\n0.8,1,0,0,0\n"
        "1,0,0,1,1\n");
    // The 0 at time zero matches the starting state and is no change. The row at 0.6 has no button
    // field and the one at 0.7 repeats the press, so the next entry is the release at 0.8.
    const std::vector<std::pair<double, bool>> expected = {{0.5, true}, {0.8, false}, {1.0, true}};
    std::vector<std::pair<double, bool>> got;
    for (const ButtonChange &c : s.button_changes()) got.emplace_back(c.seconds, c.pressed);
    EXPECT_EQ(got, expected);
    // 0.9 is halfway between x = 1 at 0.8 and x = 0 at 1.0.
    EXPECT_DOUBLE_EQ(s.at(0.9).x, 0.5) << "the acceleration still interpolates";
    EXPECT_TRUE(Scenario::parse("0,0,0,1\n1,0,0,1\n").button_changes().empty());
}

// Two lines at one time are a step: exactly at that time and after it the second holds; any
// time before it, however close, still runs toward the first (a recorded tilt relies on this).
TEST(ScenarioInterpolate, RepeatedTimeIsAnExactStep) {
    const auto s = Scenario::parse("0,0,0,1\n0.25,0,0,1\n0.25,1,0,0\n1,1,0,0\n1,0,1,0\n");
    // The largest double below 0.25, the closest a query can come to the step without reaching it.
    const double just_before = std::nextafter(0.25, 0.0);
    struct Case {
        double t;
        Vec3 expected;
    };
    // Both ends of each segment between steps hold the same vector, so the exact result there also
    // shows that blending equal values adds no rounding error.
    const Case cases[] = {{0.1, {0, 0, 1}},
                          {just_before, {0, 0, 1}},
                          {0.25, {1, 0, 0}},
                          {0.5, {1, 0, 0}},
                          {std::nextafter(1.0, 0.0), {1, 0, 0}},
                          {1.0, {0, 1, 0}},
                          {7.0, {0, 1, 0}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(s.at(c.t), c.expected);  // exactly, not nearly: a sample must not move
    }
    // A step at time 0 holds from 0 on.
    EXPECT_EQ(Scenario::parse("0,0,0,1\n0,0,1,0\n").at(0.0), (Vec3{0, 1, 0}));
}

TEST(ScenarioInterpolate, LinearBetweenPointsHeldAtEnds) {
    // The spans differ, 2 s and then 1 s, so a fraction not divided by the span length would show.
    // At 1.5 s the fraction is 0.25, which gives 0.5, -0.5 and 0.75.
    const auto s = Scenario::parse("1,0,0,1\n3,2,-2,0\n4,2,-2,1\n");
    struct Case {
        double t;
        Vec3 expected;
    };
    const Case cases[] = {
        {-5.0, {0, 0, 1}},        {0.0, {0, 0, 1}},    {1.0, {0, 0, 1}},
        {1.5, {0.5, -0.5, 0.75}}, {2.0, {1, -1, 0.5}}, {3.0, {2, -2, 0}},
        {3.25, {2, -2, 0.25}},    {4.0, {2, -2, 1}},   {1e9, {2, -2, 1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.t);
        const Vec3 v = s.at(c.t);
        EXPECT_DOUBLE_EQ(v.x, c.expected.x);
        EXPECT_DOUBLE_EQ(v.y, c.expected.y);
        EXPECT_DOUBLE_EQ(v.z, c.expected.z);
    }
    // NaN compares false with any time, so it fits neither end nor a segment; the first point is
    // the required answer.
    EXPECT_EQ(s.at(std::nan("")), (Vec3{0, 0, 1}));
    EXPECT_EQ(Scenario::parse("7,1,2,3").at(0.0), (Vec3{1, 2, 3}));  // a single point holds
}

// Input text and the complete message it must produce. Unlike a prefix check, a change of wording
// in the parser has to be repeated here.
struct ErrorCase {
    const char *text;
    const char *message;
};

class ScenarioErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ScenarioErrorTest, NamesFileAndLine) {
    try {
        Scenario::parse(GetParam().text, "scenario.csv");
        FAIL() << "parsed";
    } catch (const ScenarioError &e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Errors, ScenarioErrorTest,
    ::testing::Values(
        ErrorCase{
            "t,x,y,z\n0,0,0,1\n# note\n\n1,0,0\n",
            "scenario.csv:5:6: expected 4 numbers (time_s,x,y,z) and an optional button, got 3"},
        ErrorCase{
            "0,0,0,1,0,1\n",
            "scenario.csv:1:11: expected 4 numbers (time_s,x,y,z) and an optional button, got 6"},
        ErrorCase{"0,0,0,1,2\n", "scenario.csv:1:9: button '2' is not 0 or 1"},
        ErrorCase{"0,0,0,1,0.5\n", "scenario.csv:1:9: button '0.5' is not 0 or 1"},
        ErrorCase{"0,0,0,1\n1.5,0,0,1\n1.2,0,0,1\n",
                  "scenario.csv:3:1: time goes backwards (1.2 after 1.5)"},
        ErrorCase{"0,0,0,1\n0.5,0,0,1\n0.5,1,1,1\n0.5,0,0,1\n",
                  "scenario.csv:4:1: time repeats a second time (0.5); two lines at one time "
                  "make a step, three mean nothing"},
        ErrorCase{"0,0,abc,1\n", "scenario.csv:1:5: 'abc' is not a number"},
        ErrorCase{"0,0,0,1\n1,0,0,1,\n", "scenario.csv:2:9: '' is not a number"},
        ErrorCase{"0,0,,1\n", "scenario.csv:1:5: '' is not a number"},
        ErrorCase{"0,0,0,1\ntime,x,y,z\n", "scenario.csv:2:1: 'time' is not a number"},
        ErrorCase{"0,0,1 2,1\n", "scenario.csv:1:5: '1 2' is not a number"},
        ErrorCase{"0,0x10,0,1\n", "scenario.csv:1:3: '0x10' is not a number"},
        ErrorCase{"0,nan,0,1\n", "scenario.csv:1:3: 'nan' is not finite"},
        ErrorCase{"0,0,-inf,1\n", "scenario.csv:1:5: '-inf' is not finite"},
        ErrorCase{"0,0,0,1e999\n", "scenario.csv:1:7: '1e999' is out of range"},
        ErrorCase{"-0.5,0,0,1\n", "scenario.csv:1:1: time is negative (-0.5)"},
        ErrorCase{"0,\x01\xff,0,1\n",
                  "scenario.csv:1:3: '?"
                  "?' is not a number"},
        ErrorCase{"0,0,0,aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n",
                  "scenario.csv:1:7: 'aaaaaaaaaaaaaaaaaaaaaaaa...' is not a number"},
        ErrorCase{"O.5,0,0,1\n1,0,0,1\n", "scenario.csv:1:1: 'O.5' is not a number"},
        ErrorCase{
            "time_s,x,y\n0,0,0,1\n",
            "scenario.csv:1:11: expected 4 numbers (time_s,x,y,z) and an optional button, got 3"},
        ErrorCase{
            "time_s;x;y;z\n0;0;0;1\n",
            "scenario.csv:1:7: fields are separated by ';'; a scenario separates them by ','"},
        ErrorCase{
            "0\t0\t0\t1\n",
            "scenario.csv:1:2: fields are separated by tabs; a scenario separates them by ','"},
        ErrorCase{
            "  0 0 0 1\n",
            "scenario.csv:1:4: fields are separated by spaces; a scenario separates them by ','"},
        ErrorCase{"", "scenario.csv: no samples"},
        ErrorCase{"# nothing\n\n   \n", "scenario.csv: no samples"},
        ErrorCase{"time_s,x,y,z\n", "scenario.csv: no samples"}));

// The first row is data unless all its four or five fields are names; a byte-order mark is no part
// of it.
TEST(ScenarioParse, FirstRowIsDataUnlessItNamesTheColumns) {
    struct Case {
        const char *text;
        std::size_t points;
    };
    // A count of 2 means the first row was taken as data, 1 that it was a header. The byte-order
    // mark before "0,0,0,1" is a separate literal because a hex escape would otherwise swallow the
    // digit 0.
    const Case cases[] = {{"0,0,0,1\n1,1,0,0\n", 2},
                          {"\xEF\xBB\xBF"
                           "0,0,0,1\n1,1,0,0\n",
                           2},
                          {"\xEF\xBB\xBFtime_s,x,y,z\n0,0,0,1\n", 1},
                          {"t,ax,ay,az\n0,0,0,1\n", 1},
                          {"time_s,x,y,z,button\n0,0,0,1,1\n", 1},
                          {"# header follows\ntime_s , x , y , z\n0,0,0,1\n", 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto s = Scenario::parse(c.text);
        ASSERT_EQ(s.points().size(), c.points);
        // The second data row holds a different vector, so losing the first row would show here
        // too.
        EXPECT_EQ(s.points()[0].g, (Vec3{0, 0, 1}));
    }
}

TEST(ScenarioParse, SurvivesMangledInput) {
    // Deterministic mutations of a valid file: each result is a scenario or a one-line error.
    const std::string valid = "time_s,x,y,z\n0,0,0,1\n0.25,0.5,-0.5,0.7\n# c\n1,1e-3,2,-3\n";
    const char alphabet[] = "0123456789.,-+eE#\n\r \tnaif\x00\xff,";
    std::uint32_t state = 12345;
    // Fixed seed and wrapping arithmetic: the same 3000 inputs on each run.
    const auto next = [&state] { return state = state * 1664525u + 1013904223u; };
    unsigned parsed = 0, rejected = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string text = valid;
        const unsigned edits = 1 + next() % 6;
        for (unsigned e = 0; e < edits; ++e) {
            // The position may equal the length, where an insert appends. Erasing or overwriting
            // there has no character to act on, hence the checks in the other two cases.
            const std::size_t pos = next() % (text.size() + 1);
            // The alphabet contains a zero byte, so its length comes from sizeof, less one for the
            // terminator, and not from a string function that would stop early.
            const char c = alphabet[next() % (sizeof alphabet - 1)];
            switch (next() % 3) {
                case 0:
                    text.insert(pos, 1, c);
                    break;
                case 1:
                    if (pos < text.size()) text.erase(pos, 1);
                    break;
                default:
                    if (pos < text.size()) text[pos] = c;
                    break;
            }
        }
        try {
            const auto s = Scenario::parse(text, "m.csv");
            ASSERT_FALSE(s.points().empty());
            const auto &p = s.points();
            for (std::size_t k = 1; k < p.size(); ++k) {
                ASSERT_LE(p[k - 1].seconds, p[k].seconds);
                // Times are already in order, so comparing two places back is enough to rule out
                // three equal ones.
                if (k >= 2) {
                    ASSERT_LT(p[k - 2].seconds, p[k].seconds) << "three at one time";
                }
            }
            ++parsed;
        } catch (const ScenarioError &e) {
            // Another exception type is not caught here and fails the test, so mangled input must
            // end in ScenarioError or a usable scenario.
            const std::string what = e.what();
            ASSERT_EQ(what.find('\n'), std::string::npos) << what;
            ASSERT_EQ(what.rfind("m.csv", 0), 0u) << what;
            ++rejected;
        }
    }
    // Both outcomes must have occurred, otherwise half of the checks above never ran.
    EXPECT_GT(parsed, 0u);
    EXPECT_GT(rejected, 0u);
}

TEST(ScenarioLoad, ReadsFileAndNamesItInErrors) {
    const std::string path = ::testing::TempDir() + "corvale_scenario_test.csv";
    {
        // The inner block closes the stream, which flushes the text to disk before load opens the
        // file.
        std::ofstream out(path);
        out << "0,0,0,1\n1,0,0\n";
    }
    try {
        Scenario::load(path);
        FAIL() << "loaded";
    } catch (const ScenarioError &e) {
        EXPECT_EQ(std::string(e.what()),
                  path + ":2:6: expected 4 numbers (time_s,x,y,z) and an optional button, got 3");
    }
    {
        // Opening for output truncates, so the faulty text from before is gone.
        std::ofstream out(path);
        out << "0,0,0,1\n1,1,0,0\n";
    }
    EXPECT_EQ(Scenario::load(path).at(0.5), (Vec3{0.5, 0, 0.5}));
    // Removing the file cleans up and also sets up the missing-file case that follows.
    std::remove(path.c_str());
    // The macro checks the exception type but not its text, so the inner handler compares the
    // message and throws again for the macro to see.
    EXPECT_THROW(
        {
            try {
                Scenario::load(path);
            } catch (const ScenarioError &e) {
                EXPECT_EQ(std::string(e.what()),
                          path + ": cannot open (No such file or directory)");
                throw;
            }
        },
        ScenarioError);
    // On Linux a directory can be opened for reading and fails at the read itself, so checking the
    // open alone would not be enough.
    EXPECT_THROW(Scenario::load(::testing::TempDir()), ScenarioError);  // a directory
}

}  // namespace
}  // namespace corvale::sim
