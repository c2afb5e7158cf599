// Decoding a VCD file with the real sigrok-cli, so the waveforms are checked by an independent
// reader rather than by our own writer's idea of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvale::test {

// `decoder`: sigrok's -P argument (e.g. "spi:clk=PA5_SCK:mosi=PA7_MOSI:cs=PA1_CS_OLED");
// `output`: its -B argument (e.g. "spi=mosi"): the decoded bytes are returned. Throws
// std::runtime_error with sigrok's message when it fails.
// The file is imported as it is, at the sample rate its timescale gives.
std::vector<std::uint8_t> sigrok_decode(const std::string &vcd_path, const std::string &decoder,
                                        const std::string &output);

}  // namespace corvale::test
