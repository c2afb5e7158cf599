// Scenario files' analog columns: named in the header, one voltage per point, interpolated and
// held as the vector is, each value checked.
#include <gtest/gtest.h>

#include "devices/scenario.h"
#include "paths.h"

namespace corvale::sim {
namespace {

// Parses scenario text with voltage columns after x, y and z, then checks the column names, the
// voltages over time and the errors for bad input. The header decides which columns exist and in
// what order; analog_at takes that index and a time in seconds. Voltages are interpolated between
// points and held at both ends, and a malformed name or value makes parse throw ScenarioError
// instead of returning a scenario.
TEST(ScenarioAnalog, HeaderNamesTheColumnsAndEachPointGivesTheirVoltages) {
    const Scenario s = Scenario::parse(
        "time_s,x,y,z,PA0,analog:PC5\n"
        "0,0,0,1,0.5,3.3\n"
        "1,0,0,1,1.5,0\n");
    ASSERT_EQ(s.analog().size(), 2u);
    EXPECT_EQ(s.analog()[0].pin, "PA0");
    EXPECT_EQ(s.analog()[1].pin, "PC5");
    struct Case {
        double seconds, pa0, pc5;
    };
    // At 0.25 s PA0 is 0.5 + 0.25 * 1.0 = 0.75 V and PC5 is 3.3 * 0.75 = 2.475 V. Times -1 and 7
    // lie outside the points and take the end values.
    for (const Case &c : {Case{-1, 0.5, 3.3}, Case{0, 0.5, 3.3}, Case{0.25, 0.75, 2.475},
                          Case{0.5, 1.0, 1.65}, Case{1, 1.5, 0}, Case{7, 1.5, 0}}) {
        SCOPED_TRACE(c.seconds);
        EXPECT_DOUBLE_EQ(s.analog_at(0, c.seconds), c.pa0);
        EXPECT_DOUBLE_EQ(s.analog_at(1, c.seconds), c.pc5);
    }
    EXPECT_EQ(s.at(0.5).z, 1.0) << "the vector as before";
    EXPECT_TRUE(Scenario::parse("0,0,0,1\n").analog().empty()) << "no header, no columns";
    const Scenario example = Scenario::load(corvale::test::source_file("examples/analog.csv"));
    ASSERT_EQ(example.analog().size(), 1u);
    EXPECT_EQ(example.analog()[0].pin, "PA0");
}

TEST(ScenarioAnalog, BadColumnsAndVoltagesNameLineAndColumn) {
    struct Case {
        const char *text, *error;
    };
    // Positions are line and column, both from 1: the first extra header field follows 13
    // characters, hence 1:14.
    for (const Case &c : {
             Case{"time_s,x,y,z,PA8\n0,0,0,1,1\n",
                  "scenario:1:14: 'PA8' names no column (button, or an analog input"},
             Case{"time_s,x,y,z,analog:PD1\n0,0,0,1,1\n", "scenario:1:14: 'analog:PD1' names"},
             Case{"time_s,x,y,z,PA0\n0,0,0,1,3.7\n",
                  "scenario:2:9: PA0: 3.7 V is outside 0 to 3.6 V"},
             Case{"time_s,x,y,z,PA0\n0,0,0,1,-1\n", "scenario:2:9: PA0: -1 V is outside"},
             Case{"time_s,x,y,z,PA0\n0,0,0,1,nan\n", "scenario:2:9: 'nan' is not finite"},
             Case{"time_s,x,y,z,PA0\n0,0,0,1\n",
                  "scenario:2:8: expected 5 numbers (time_s,x,y,z,PA0), got 4"},
             Case{"time_s,x,y,z\n0,0,0,1,1,2\n", "scenario:2:11: expected 4 numbers"},
             Case{"time_s,x,y,z,button,PA0\n0,0,0,1,2,1\n", "scenario:2:9: button '2' is not 0"},
             Case{"time_s,x,y,z,PA0,button\n0,0,0,1,1\n",
                  "scenario:2:10: expected 6 numbers (time_s,x,y,z,PA0,button), got 5"},
         }) {
        SCOPED_TRACE(c.text);
        try {
            Scenario::parse(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const ScenarioError &e) {
            // The expected text need only be a prefix of the message, so several cases stop before
            // its end.
            EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what();
        }
    }
}

}  // namespace
}  // namespace corvale::sim
