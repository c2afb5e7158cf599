// A firmware ELF as the board needs it: validated, its loadable bytes by physical address, and
// every symbol (global and local, C++ names demangled) for lookups and address-to-function names.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace corvale::sim {

// A bad firmware file. kind() tells which check failed, so callers can map it to an exit code.
class ElfError : public std::runtime_error {
  public:
    enum class Kind {
        Missing,     // cannot be opened or read
        NotArm,      // not a 32-bit little-endian Arm executable
        Malformed,   // an ELF, but its headers or segments are broken (e.g. truncated)
        DoesNotFit,  // a loadable segment lies outside the memory map
    };
    ElfError(Kind kind, const std::string &message) : std::runtime_error(message), kind_(kind) {}
    Kind kind() const { return kind_; }

  private:
    Kind kind_;
};

struct MemoryRegion {
    const char *name;
    std::uint32_t base;
    std::uint32_t size;
    bool contains(std::uint32_t address, std::uint32_t length) const {
        return address >= base && length <= size && address - base <= size - length;
    }
};

class ElfImage {
  public:
    struct Segment {
        std::uint32_t paddr;  // where the bytes are loaded (the load image of .data is in flash)
        std::uint32_t vaddr;
        std::uint32_t memsz;
        std::vector<std::uint8_t> bytes;  // p_filesz bytes
    };
    struct Symbol {
        std::string name;       // demangled
        std::uint32_t address;  // Thumb bit cleared for functions
        std::uint32_t size;
        bool function;
        bool global;
    };

    // Throws ElfError. Every PT_LOAD segment's file bytes (at p_paddr) and memory image (at
    // p_vaddr) must each lie inside one of `regions`.
    static ElfImage load(const std::string &path, const std::vector<MemoryRegion> &regions);

    std::uint32_t entry() const { return entry_; }
    const std::vector<Segment> &segments() const { return segments_; }
    const std::vector<Symbol> &symbols() const { return symbols_; }

    // By name (demangled or as in the file); a global wins over a local of the same name.
    std::optional<std::uint32_t> find(const std::string &name) const;
    const Symbol *lookup(const std::string &name) const;  // the same rule; nullptr if absent
    // The function whose [address, address + size) holds `address`; "" if none.
    std::string function_at(std::uint32_t address) const;
    // Whether any segment's memory image covers [address, address + length).
    bool occupied(std::uint32_t address, std::uint32_t length) const;

  private:
    std::uint32_t entry_ = 0;
    std::vector<Segment> segments_;
    std::vector<Symbol> symbols_;
    std::unordered_map<std::string, std::size_t> by_name_;
    std::vector<std::size_t> functions_;  // indices into symbols_, sorted by address
};

}  // namespace corvale::sim
