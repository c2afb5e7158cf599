// Fuzz target: the virtual board's intake of firmware files. Each input becomes the contents of
// an in-memory file, which goes through corvale-sim's file check and the board's ELF loader just
// as a file named on the command line does. Either may refuse it, but only with its own one-line
// error; what the loader accepts must hold together (every segment on the chip, lookups that do
// not crash). Anything else (a crash, a sanitizer report, another exception) is a finding.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "chip/memory_map.h"
#include "cli/elf_check.h"
#include "cli/exit_codes.h"
#include "board/elf_image.h"

namespace {

using corvale::sim::ElfError;
using corvale::sim::ElfImage;
using corvale::sim::MemoryRegion;

namespace chip = corvale::sim::chip;
const std::vector<MemoryRegion> kRegions = {{"flash", chip::kFlash.base, chip::kFlash.size},
                                            {"RAM", chip::kSram.base, chip::kSram.size}};

void require(bool ok, const char *what, const std::string &detail = {}) {
    if (ok) return;
    std::fprintf(stderr, "elf_loader_target: %s %s\n", what, detail.c_str());
    std::abort();
}

void require_one_line(const std::string &message) {
    require(!message.empty() && message.find('\n') == std::string::npos,
            "error message is not one line:", message);
}

bool on_chip(std::uint32_t address, std::uint32_t length) {
    if (length == 0) return true;
    for (const MemoryRegion &r : kRegions) {
        if (r.contains(address, length)) return true;
    }
    return false;
}

// The input as a file: one memfd for the whole run, rewritten each time.
std::string as_file(const std::uint8_t *data, std::size_t size) {
    static const int fd = memfd_create("corvale-fuzz-elf", 0);
    require(fd >= 0, "memfd_create failed");
    require(ftruncate(fd, 0) == 0, "ftruncate failed");
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        require(n > 0, "pwrite failed");
        done += static_cast<std::size_t>(n);
    }
    return "/proc/self/fd/" + std::to_string(fd);
}

void check_accepted(const ElfImage &image) {
    require(!image.segments().empty(), "accepted an image with nothing to load");
    for (const ElfImage::Segment &s : image.segments()) {
        const auto stored = static_cast<std::uint32_t>(s.bytes.size());
        require(s.bytes.size() <= s.memsz, "segment has more file bytes than memory");
        require(on_chip(s.paddr, stored) && on_chip(s.vaddr, s.memsz), "segment off the chip");
        require(image.occupied(s.vaddr, s.memsz == 0 ? 1 : s.memsz) || s.memsz == 0,
                "segment not reported as occupied");
    }
    for (const ElfImage::Symbol &symbol : image.symbols()) {
        require(image.find(symbol.name).has_value(), "symbol cannot be found:", symbol.name);
        (void)image.function_at(symbol.address);
        (void)image.function_at(symbol.address + symbol.size);
    }
    (void)image.function_at(image.entry());
    (void)image.function_at(0xFFFF'FFFF);
    (void)image.occupied(0xFFFF'FFF0, 0x10);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string path = as_file(data, size);
    try {
        corvale::sim::cli::check_firmware_file(path);
    } catch (const corvale::sim::cli::CliError &e) {
        require_one_line(e.what());
        require(e.code() != corvale::sim::cli::kExitInternal, "internal error:", e.what());
    }
    try {
        check_accepted(ElfImage::load(path, kRegions));
    } catch (const ElfError &e) {
        require_one_line(e.what());
    }
    return 0;
}
