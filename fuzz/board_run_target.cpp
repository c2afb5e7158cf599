// Fuzz target: the virtual board running whatever firmware it is given. The input's first byte
// picks the board's options, the rest is the flash image from 0x08000000 (vector table first),
// wrapped in a one-segment ELF file. Any code, however broken, must end in a StopReason with a
// one-line message: never a crash, a sanitizer report or an exception out of the board. Loaded
// again, or after reset(), the image must run the same way to the cycle, on a board that ran
// other images before (a load starts afresh).
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "chip/memory_map.h"
#include "corvale/sim/board.h"

namespace {

using corvale::sim::Board;
using corvale::sim::BoardOptions;
using corvale::sim::StopReason;

constexpr std::uint32_t kFlash = corvale::sim::chip::kFlash.base;
constexpr std::size_t kMaxImage = 64 * 1024;  // the product's flash image is about 26 KiB
constexpr corvale::sim::Cycle kBudget = 200'000;

void require(bool ok, const char *what, const std::string &detail = {}) {
    if (ok) return;
    std::fprintf(stderr, "board_run_target: %s %s\n", what, detail.c_str());
    std::abort();
}

void put32(std::vector<std::uint8_t> &out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put16(std::vector<std::uint8_t> &out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// A 32-bit little-endian Arm executable with one loadable segment holding `image` in flash.
std::vector<std::uint8_t> elf_around(const std::uint8_t *image, std::size_t size) {
    std::vector<std::uint8_t> out = {0x7F, 'E', 'L', 'F', 1, 1, 1};
    out.resize(16, 0);
    put16(out, 2);            // ET_EXEC
    put16(out, 40);           // EM_ARM
    put32(out, 1);            // EV_CURRENT
    put32(out, kFlash | 1);   // entry (the board starts from the vector table anyway)
    put32(out, 52);           // program headers right after this header
    put32(out, 0);            // no section headers
    put32(out, 0x0500'0000);  // EABI version 5
    put16(out, 52);           // header size
    put16(out, 32);           // program header size
    put16(out, 1);            // one program header
    put16(out, 40);           // section header size
    put16(out, 0);            // no sections
    put16(out, 0);            // no section names
    put32(out, 1);            // PT_LOAD
    put32(out, 84);           // its bytes follow
    put32(out, kFlash);       // vaddr
    put32(out, kFlash);       // paddr
    put32(out, static_cast<std::uint32_t>(size));
    put32(out, static_cast<std::uint32_t>(size));
    put32(out, 5);  // R X
    put32(out, 4);
    out.insert(out.end(), image, image + size);
    return out;
}

std::string as_file(const std::vector<std::uint8_t> &bytes) {
    static const int fd = memfd_create("corvale-fuzz-board", 0);
    require(fd >= 0, "memfd_create failed");
    require(ftruncate(fd, 0) == 0, "ftruncate failed");
    require(pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()),
            "pwrite failed");
    return "/proc/self/fd/" + std::to_string(fd);
}

void require_one_line(const std::string &message, const char *what) {
    require(!message.empty() && message.find('\n') == std::string::npos, what, message);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 9 || size > kMaxImage + 1) return -1;  // a vector table at least; not too big
    const std::uint8_t choice = data[0];
    BoardOptions options;
    options.strict = (choice & 1) != 0;
    options.fast_forward = (choice & 2) != 0;
    options.sensor_present = (choice & 4) != 0;
    options.panel_present = (choice & 8) != 0;
    options.hse_ready_after_reads = (choice & 16) ? std::optional<unsigned>(1) : std::nullopt;
    options.stuck_after_seconds_x1000 = 5;  // within the budget: exercise the stuck watch
    options.access_log_capacity = 64;

    // One board per choice of options, reused: building a board costs more than a run, and a
    // load must leave nothing of the previous image behind anyway.
    static std::unique_ptr<Board> boards[32];
    std::unique_ptr<Board> &slot = boards[choice & 31];
    if (!slot) slot = std::make_unique<Board>(options);
    Board &board = *slot;
    const std::string path = as_file(elf_around(data + 1, size - 1));  // always a valid ELF
    board.load_elf(path);
    const StopReason first = board.run_for(kBudget);
    require_one_line(first.message, "stop message");
    (void)board.function_at(first.pc);
    for (const auto &d : board.diagnostics()) require_one_line(d.message, "diagnostic");
    const auto cycles = board.cycles();
    // Running on after any stop must not break the board either.
    const StopReason more = board.run_for(1'000);
    require_one_line(more.message, "stop message after running on");

    // Loaded afresh, the same image runs the same way to the cycle.
    board.load_elf(path);
    const StopReason again = board.run_for(kBudget);
    require(again.kind == first.kind && again.pc == first.pc,
            "a second run ended elsewhere:", first.message + " | " + again.message);
    require(board.cycles() == cycles, "a second run took another number of cycles:",
            std::to_string(cycles) + " vs " + std::to_string(board.cycles()) + " (" +
                first.message + ")");
    // After reset() (no fresh load), the image runs as it did the first time.
    board.reset();
    const StopReason after_reset = board.run_for(kBudget);
    require_one_line(after_reset.message, "stop message after reset");
    require(after_reset.kind == first.kind && after_reset.pc == first.pc,
            "the run after reset ended elsewhere:", first.message + " | " + after_reset.message);
    require(board.cycles() == cycles, "the run after reset took another number of cycles:",
            std::to_string(cycles) + " vs " + std::to_string(board.cycles()) + " (" +
                first.message + ")");
    return 0;
}
