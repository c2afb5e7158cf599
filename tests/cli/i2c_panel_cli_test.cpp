// corvale-sim --panel i2c end to end with tests/images/i2c_panel.elf (the probe's main uploading
// frames to the SSD1306 on I2C1): the JSON trace's I2C transfers, and sigrok-cli's I2C decoder
// reading the same addresses and bytes from the VCD's PB8_SCL and PB9_SDA.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "paths.h"
#include "run_process.h"
#include "sigrok.h"

namespace corvale::test {
namespace {

namespace fs = std::filesystem;

struct TraceBytes {
    std::vector<std::uint8_t> addresses, data;
    unsigned lines = 0;
};

// The I2C lines of a trace: each transfer's address and bytes, in order.
TraceBytes i2c_trace(const std::string &path) {
    std::ifstream in(path);
    const std::regex line_re(
        R"re(^\{"bus":"i2c","device":"SSD1306","address":"0x([0-9a-f]{2})","rw":"write","ack":true,"bytes":"([0-9a-f ]*)","acks":"a*","start_cycle":\d+,"end_cycle":(\d+|null,"unfinished":true)\}$)re");
    TraceBytes out;
    std::string line;
    while (std::getline(in, line)) {
        std::smatch m;
        EXPECT_TRUE(std::regex_match(line, m, line_re)) << line;
        if (m.empty()) continue;
        ++out.lines;
        out.addresses.push_back(static_cast<std::uint8_t>(std::stoul(m[1], nullptr, 16)));
        std::istringstream hex(m[2]);
        std::string pair;
        while (hex >> pair)
            out.data.push_back(static_cast<std::uint8_t>(std::stoul(pair, nullptr, 16)));
    }
    return out;
}

TEST(I2cPanelCli, TraceAndSigrokDecodeOfTheVcdAgree) {
    const fs::path dir = fs::temp_directory_path() / ("corvale-i2c-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string vcd = (dir / "bus.vcd").string(), trace = (dir / "bus.jsonl").string();
    const ProcessResult r = run_process({sim_exe(), "--headless", "--panel", "i2c", "--frames", "1",
                                         "--vcd", vcd, "--trace", trace, test_image("i2c_panel")});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE((r.out + r.err).find("no faults"), std::string::npos) << r.err;
    const TraceBytes t = i2c_trace(trace);
    EXPECT_EQ(t.lines, 2u);  // the set-up commands, then one frame (its STOP not yet sent)
    EXPECT_EQ(t.addresses, std::vector<std::uint8_t>(t.lines, 0x3C));
    ASSERT_EQ(t.data.size(), 13u + 1025u);
    EXPECT_EQ(t.data[13], 0x40);  // the frame's control byte: data follow
    const std::string decoder = "i2c:scl=PB8_SCL:sda=PB9_SDA";
    EXPECT_EQ(sigrok_decode(vcd, decoder, "i2c=address-write"), t.addresses);
    EXPECT_EQ(sigrok_decode(vcd, decoder, "i2c=data-write"), t.data);
    fs::remove_all(dir);
}

TEST(I2cPanelCli, AWiringOtherThanSpiOrI2cIsABadOption) {
    const ProcessResult r =
        run_process({sim_exe(), "--headless", "--sensor", "usb", test_image("i2c_panel")});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("--sensor"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace corvale::test
