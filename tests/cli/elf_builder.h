// Small hand-made ELF files for the command's input checks: a header, one loadable segment and
// a few bytes, with each field the checks look at under the test's control.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvale::test {

struct ElfSpec {
    bool elf64 = false;
    bool big_endian = false;
    std::uint16_t machine = 40;  // EM_ARM
    std::uint16_t type = 2;      // ET_EXEC
    std::uint32_t vaddr = 0x0800'0000;
    std::uint32_t paddr = 0x0800'0000;
    std::uint32_t memsz = 0;  // 0: the payload's size
    std::size_t cut = 0;      // bytes dropped from the end of the file (a truncated segment)
};

// The payload is a minimal Cortex-M image: initial SP at the top of RAM, reset vector to a
// branch-to-self right after the two vector words.
std::vector<std::uint8_t> make_elf(const ElfSpec &spec);
void write_file(const std::string &path, const std::vector<std::uint8_t> &bytes);
void write_file(const std::string &path, const std::string &text);

}  // namespace corvale::test
