// A read-only view of an ELF file (image or object) for tests: sections, symbols, program
// headers and relocations, decoded once with libelf and kept in plain structures.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvale::test {

struct ElfSection {
    std::string name;
    std::uint32_t type = 0;   // SHT_*
    std::uint32_t flags = 0;  // SHF_*
    std::uint32_t address = 0;
    std::uint32_t size = 0;
    std::uint32_t index = 0;
    std::vector<std::uint8_t> bytes;  // empty for SHT_NOBITS
};

struct ElfSymbol {
    std::string name;
    std::uint32_t value = 0;  // as stored: Thumb functions have bit 0 set
    std::uint32_t size = 0;
    unsigned type = 0;          // STT_*
    unsigned bind = 0;          // STB_*
    std::uint32_t section = 0;  // section index, or SHN_ABS / SHN_UNDEF
    bool defined() const;
};

struct ElfSegment {
    std::uint32_t type = 0;  // PT_*
    std::uint32_t vaddr = 0;
    std::uint32_t paddr = 0;
    std::uint32_t filesz = 0;
    std::uint32_t memsz = 0;
};

struct ElfRelocation {
    std::uint32_t offset = 0;  // within the relocated section
    std::uint32_t type = 0;    // R_ARM_*
    std::string symbol;        // the symbol's name (a section symbol gives the section's name)
};

class ElfFile {
  public:
    // Throws std::runtime_error with a one-line message if the file is missing or not ELF32.
    explicit ElfFile(const std::string &path);

    const std::string &path() const { return path_; }
    std::uint16_t type() const { return type_; }  // ET_EXEC, ET_REL
    std::uint32_t entry() const { return entry_; }

    const std::vector<ElfSection> &sections() const { return sections_; }
    const ElfSection *section(std::string_view name) const;  // nullptr if absent

    const std::vector<ElfSymbol> &symbols() const { return symbols_; }
    // The defined global or weak symbol of that name, else any symbol of that name.
    const ElfSymbol *symbol(std::string_view name) const;
    // The value of a symbol that must exist (throws std::runtime_error otherwise).
    std::uint32_t value(std::string_view name) const;

    const std::vector<ElfSegment> &segments() const { return segments_; }

    // Bytes at a run-time address, from the allocated sections that hold file contents.
    std::vector<std::uint8_t> read(std::uint32_t address, std::size_t size) const;
    std::uint32_t read_u32(std::uint32_t address) const;

    // The relocations that apply to a section (object files), in file order.
    std::vector<ElfRelocation> relocations(std::string_view section) const;

  private:
    std::string path_;
    std::uint16_t type_ = 0;
    std::uint32_t entry_ = 0;
    std::vector<ElfSection> sections_;
    std::vector<ElfSymbol> symbols_;
    std::vector<ElfSegment> segments_;
    struct RelocationTable {
        std::uint32_t target = 0;  // index of the section the entries apply to
        std::vector<ElfRelocation> entries;
    };
    std::vector<RelocationTable> relocation_tables_;
};

}  // namespace corvale::test
