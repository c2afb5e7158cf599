/*
 * Turns what the virtual board reports into test outcomes. Booting and calling raise an exception
 * with the board's message when a run stops for another reason, so a test does not go on from the
 * wrong place, while the upload check returns a gtest result naming the bracket that differs. The
 * bytes that check collects have the size and order the frame buffer conversion expects, so a
 * captured upload can become a picture and then be searched for lit pixels.
 */
#include "firmware_run.h"

#include <fmt/format.h>

#include <stdexcept>

namespace corvale::test {

std::unique_ptr<sim::Board> board_at(const std::string &elf, const std::string &symbol,
                                     const sim::BoardOptions &options, sim::Cycle budget) {
    auto board = std::make_unique<sim::Board>(options);
    board->load_elf(elf);
    const sim::StopReason stop = board->run_until_symbol(symbol, budget);
    if (stop.kind != sim::StopReason::Kind::Reached) {
        throw std::runtime_error(fmt::format("{} did not reach {}: {}", elf, symbol, stop.message));
    }
    return board;
}

sim::CallResult call_ok(sim::Board &board, const std::string &function,
                        std::initializer_list<std::uint32_t> args) {
    sim::CallResult result = board.call(function, args);
    // A finished call ends with the same stop kind as a run that got to its symbol; on any other
    // kind the result registers would not hold the function's answer.
    if (result.stop.kind != sim::StopReason::Kind::Reached) {
        throw std::runtime_error(
            fmt::format("{} did not return: {}", function, result.stop.message));
    }
    return result;
}

void put_string(sim::Board &board, std::uint32_t address, const std::string &text) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    // The target needs room for text.size() + 1 bytes; an empty text still writes the terminator.
    bytes.push_back(0);
    board.write_memory(address, bytes);
}

std::vector<std::uint8_t> read_symbol(const sim::Board &board, const std::string &symbol,
                                      std::size_t size) {
    return board.read_memory(board.symbol(symbol), size);
}

testing::AssertionResult is_upload(const std::vector<sim::SpiBus::Transaction> &transactions,
                                   std::size_t first, std::vector<std::uint8_t> *frame) {
    constexpr std::size_t kBrackets = 32;
    // Checked before any indexing: the loops below go up to first + 7 * 4 + 3, which is first +
    // 31.
    if (transactions.size() < first + kBrackets) {
        return testing::AssertionFailure() << "only " << transactions.size() - first
                                           << " brackets from #" << first << ", an upload has 32";
    }
    std::vector<std::uint8_t> data;
    for (unsigned page = 0; page < 8; ++page) {
        // Page 3, for example, expects 0xB3, 0x00, 0x10. The cast is needed because braces reject
        // narrowing from unsigned.
        const std::uint8_t commands[3] = {static_cast<std::uint8_t>(0xB0 + page), 0x00, 0x10};
        for (unsigned k = 0; k < 4; ++k) {
            const std::size_t index = first + page * 4 + k;
            const sim::SpiBus::Transaction &t = transactions[index];
            const bool is_data = k == 3;
            auto failure = [&]() {
                return testing::AssertionFailure()
                       << "bracket #" << index << " (page " << page << ", "
                       << (is_data ? "data" : "command " + std::to_string(k)) << "): ";
            };
            if (t.device != "SSD1306") return failure() << "device " << t.device;
            // Each recorded level must agree, so a bracket in which D/C switches midway fails too.
            for (bool dc : t.dc) {
                if (dc != is_data) return failure() << "D/C " << (dc ? "high" : "low");
            }
            if (is_data) {
                if (t.mosi.size() != 128) return failure() << t.mosi.size() << " data bytes";
                data.insert(data.end(), t.mosi.begin(), t.mosi.end());
            } else if (t.mosi.size() != 1 || t.mosi[0] != commands[k]) {
                return failure() << fmt::format("{} bytes, first 0x{:02X}, expected only 0x{:02X}",
                                                t.mosi.size(), t.mosi.empty() ? 0 : t.mosi[0],
                                                commands[k]);
            }
        }
    }
    // Handed over only on success; after a failure the caller's vector is as it was.
    if (frame) *frame = std::move(data);
    return testing::AssertionSuccess();
}

sim::PanelImage frame_buffer_image(const std::vector<std::uint8_t> &buffer) {
    if (buffer.size() != 1024) throw std::invalid_argument("a frame buffer has 1024 bytes");
    sim::PanelImage image;
    for (unsigned y = 0; y < sim::PanelImage::kHeight; ++y) {
        for (unsigned x = 0; x < sim::PanelImage::kWidth; ++x) {
            // Pixel (5, 19) is bit 3 of byte 5 + 128 * 2 = 261.
            image.lit[y * sim::PanelImage::kWidth + x] = (buffer[x + 128 * (y / 8)] >> (y % 8)) & 1;
        }
    }
    return image;
}

// An empty rectangle, with x0 >= x1 or y0 >= y1, counts as dark.
bool dark(const sim::PanelImage &image, unsigned x0, unsigned y0, unsigned x1, unsigned y1) {
    for (unsigned y = y0; y < y1; ++y) {
        for (unsigned x = x0; x < x1; ++x) {
            if (image.at(x, y)) return false;
        }
    }
    return true;
}

}  // namespace corvale::test
