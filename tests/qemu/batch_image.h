// A batch of random programs as one ARM image: the QEMU harness (tests/images/qemu_harness.S)
// with the batch it runs written into flash after it, saved as an ELF file of one loadable
// segment that QEMU (-kernel) and the board (load_elf) both take.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "random_program.h"

namespace corvale::sim::test {

// Where a program goes: anywhere, or with its first IT block across a 1 KB boundary (the page
// size of Unicorn's translated blocks).
enum class Placement { Anywhere, ItAcrossPage };

struct BatchProgram {
    std::uint64_t seed;
    Program program;
};

struct Batch {
    std::vector<BatchProgram> programs;
    std::string path;  // the image
};

// Makes the programs of `seeds` with `options` (origin and exit set here), places them one after
// the other, none with an IT block across a 1 KB boundary unless `placement` asks for one, and
// writes the image to `path`. Throws std::runtime_error if they do not fit in the batch area.
Batch make_batch(const std::vector<std::uint64_t> &seeds, ProgramOptions options,
                 Placement placement, const std::string &path);

// Each IT block of the program's code: from the IT instruction to the end of its last
// conditional instruction, as offsets from the origin.
std::vector<std::pair<std::uint32_t, std::uint32_t>> it_blocks(const Program &p);

}  // namespace corvale::sim::test
