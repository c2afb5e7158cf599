// --analog end to end: the adc_print image converts PA0 and prints the code on the console;
// bad values are refused in one line before the run.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "paths.h"
#include "run_process.h"

namespace corvale::test {
namespace {

// The options land between the fixed arguments and the image path, which goes last. The run covers
// 50 ms of virtual time, so a scenario step at 30 ms still falls inside it.
ProcessResult run_adc_print(const std::vector<std::string> &options) {
    std::vector<std::string> argv = {sim_exe(), "--headless", "--seconds", "0.05"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(test_image("adc_print"));
    return run_process(argv, 60);
}

TEST(CliAnalog, TheFirmwarePrintsTheCodeOfTheVoltageGiven) {
    struct Case {
        std::vector<std::string> options;
        double volts;
    };
    // With no option PA0 reads 0 V. The third case sets PA1 as well, which must not disturb PA0,
    // and uses both spellings of the option; in the fourth the later value for the same pin wins.
    for (const Case &c : {Case{{}, 0.0}, Case{{"--analog", "PA0=1.0"}, 1.0},
                          Case{{"--analog", "PA1=2", "--analog=PA0=2.75"}, 2.75},
                          Case{{"--analog", "PA0=1", "--analog", "PA0=3.6"}, 3.6}}) {
        // Full scale is 3.3 V, so 2.75 V gives 3412.5 and the tolerance of one code accepts either
        // neighbour. 3.6 V would give about 4467 and is capped at 4095.
        const double ideal = std::min(4095.0, c.volts / 3.3 * 4095);
        SCOPED_TRACE(c.volts);
        const ProcessResult r = run_adc_print(c.options);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        const std::size_t at = r.out.find("adc=");
        ASSERT_NE(at, std::string::npos) << r.out;
        const double code = std::stod(r.out.substr(at + 4));
        EXPECT_LE(std::abs(code - ideal), 1.0) << r.out.substr(at, 12);
    }
}

// A scenario's PA0 column: the code follows it over virtual time (0.5 V, then 3 V from 30 ms).
TEST(CliAnalog, AScenarioColumnDrivesThePinOverTime) {
    const std::string path = ::testing::TempDir() + "analog_scenario.csv";
    {
        // The inner scope closes the stream, so the rows are on disk before the simulator opens
        // the file.
        std::ofstream out(path);
        out << "time_s,x,y,z,PA0\n0,0,0,1,0.5\n0.02,0,0,1,0.5\n0.03,0,0,1,3.0\n";
    }
    const ProcessResult r = run_adc_print({"--scenario", path});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const std::size_t first = r.out.find("adc="), last = r.out.rfind("adc=");
    // Both searches give the same result when the code was printed once or not at all, so passing
    // this means two separate prints to compare: about 620 for 0.5 V and 3723 for 3 V.
    ASSERT_NE(first, last) << r.out;
    EXPECT_LE(std::abs(std::stod(r.out.substr(first + 4)) - 0.5 / 3.3 * 4095), 1.0) << r.out;
    EXPECT_LE(std::abs(std::stod(r.out.substr(last + 4)) - 3.0 / 3.3 * 4095), 1.0) << r.out;
}

TEST(CliAnalog, BadValuesAreRefusedInOneLine) {
    struct Case {
        const char *value;
        const char *words;
    };
    for (const Case &c : {Case{"PA8=1", "PA8 is not a pin with an ADC channel"},
                          Case{"PD0=1", "PD0 is not a pin with an ADC channel"},
                          Case{"PA0=nan", "PA0: the voltage is not a number"},
                          Case{"PA0=-0.5", "PA0: -0.5 V is outside 0 to 3.6 V"},
                          Case{"PC0=3.61", "PC0: 3.61 V is outside 0 to 3.6 V"},
                          Case{"PA0=inf", "PA0: inf V is outside 0 to 3.6 V"},
                          Case{"PA0=1.2V", "PA0: '1.2V' is not a voltage"},
                          Case{"PA0", "expected PIN=VOLTS"}, Case{"=1", "expected PIN=VOLTS"}}) {
        SCOPED_TRACE(c.value);
        const ProcessResult r = run_adc_print({"--analog", c.value});
        EXPECT_EQ(r.exit_code, 2);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(r.err.rfind(std::string("corvale-sim: error: --analog: ") + c.words, 0), 0u)
            << r.err;
        // The first newline must also be the last character. Empty output would pass here, since
        // npos equals 0 - 1, but the prefix check rejects it.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
}  // namespace corvale::test
