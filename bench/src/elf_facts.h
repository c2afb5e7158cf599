// What the bench reads straight from the firmware file: the size of every allocated section,
// sorted into flash and RAM use, and the symbol table with sizes.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace corvale::bench {

// A file that cannot be read as a 32-bit Arm ELF; the message is one line.
class ElfReadError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct Section {
    std::string name;
    std::uint32_t address;
    std::uint32_t size;
    bool executable;
    bool nobits;  // occupies memory but no file bytes (.bss, reservations)
};

struct ElfSymbol {
    std::uint32_t address;  // Thumb bit cleared for functions
    std::uint32_t size;
    bool function;
};

// Bytes of flash and RAM the image takes, by kind.
struct MemoryUse {
    std::uint32_t text = 0;         // code and the vector table
    std::uint32_t rodata = 0;       // constants, unwinding tables, initialiser arrays
    std::uint32_t data_load = 0;    // the load image of .data in flash
    std::uint32_t data = 0;         // .data in RAM
    std::uint32_t bss = 0;          // zero-initialised RAM, without the heap-and-stack reservation
    std::uint32_t reservation = 0;  // the heap-and-stack reservation the link keeps free
    std::uint32_t flash() const { return text + rodata + data_load; }
    std::uint32_t static_ram() const { return data + bss; }
};

class ElfFacts {
  public:
    static ElfFacts read(const std::string &path);  // throws ElfReadError

    const std::vector<Section> &sections() const { return sections_; }
    MemoryUse memory_use() const;
    std::optional<ElfSymbol> find(const std::string &name) const;
    ElfSymbol symbol(const std::string &name) const;  // throws ElfReadError when absent
    // The function whose extent holds `address`, or "" when none does.
    std::string function_at(std::uint32_t address) const;

  private:
    std::vector<Section> sections_;
    std::unordered_map<std::string, ElfSymbol> symbols_;
};

}  // namespace corvale::bench
