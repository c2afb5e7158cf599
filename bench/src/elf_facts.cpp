/*
 * Reads a 32-bit Arm ELF image through libelf into two plain tables, the allocated sections and
 * the named symbols, and answers questions from them. read does all the file access and releases
 * the file before it returns, throwing ElfReadError if the image cannot be used. After that,
 * memory_use sorts the sections by address into flash and RAM totals, while find, symbol and
 * function_at search the symbols by name or by address.
 */
#include "elf_facts.h"

#include <fcntl.h>
#include <gelf.h>
#include <libelf.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include <fmt/format.h>

namespace corvale::bench {

namespace {

// From base and size, the last flash byte is 0x0807FFFF and the last RAM byte 0x2001FFFF.
constexpr std::uint32_t kFlashBase = 0x0800'0000, kFlashSize = 512 * 1024;
constexpr std::uint32_t kRamBase = 0x2000'0000, kRamSize = 128 * 1024;
// The link keeps this region free for heap and stack; it is not static data.
constexpr const char *kReservationSection = "._user_heap_stack";

bool in_flash(std::uint32_t a) {
    return a >= kFlashBase && a - kFlashBase < kFlashSize;
}
bool in_ram(std::uint32_t a) {
    return a >= kRamBase && a - kRamBase < kRamSize;
}

// unique_ptr needs a pointer to own, so the descriptor sits in a heap int, which is freed after
// the close.
struct FileCloser {
    void operator()(int *fd) const {
        ::close(*fd);
        delete fd;
    }
};
struct ElfCloser {
    void operator()(Elf *e) const { elf_end(e); }
};

}  // namespace

ElfFacts ElfFacts::read(const std::string &path) {
    // libelf requires this version handshake before its other calls.
    if (elf_version(EV_CURRENT) == EV_NONE) throw ElfReadError("libelf is unusable");
    const int raw = ::open(path.c_str(), O_RDONLY);
    if (raw < 0)
        throw ElfReadError(fmt::format("cannot open '{}': {}", path, std::strerror(errno)));
    // Declared before the Elf handle and so destroyed after it: elf_end runs while the descriptor
    // is still open, on a throw as well as on return.
    std::unique_ptr<int, FileCloser> fd(new int(raw));
    std::unique_ptr<Elf, ElfCloser> elf(elf_begin(raw, ELF_C_READ, nullptr));
    if (!elf || elf_kind(elf.get()) != ELF_K_ELF)
        throw ElfReadError(fmt::format("'{}' is not an ELF file", path));
    GElf_Ehdr eh;
    if (!gelf_getehdr(elf.get(), &eh) || gelf_getclass(elf.get()) != ELFCLASS32 ||
        eh.e_machine != EM_ARM)
        throw ElfReadError(fmt::format("'{}' is not a 32-bit Arm ELF file", path));
    std::size_t shstrndx = 0;
    if (elf_getshdrstrndx(elf.get(), &shstrndx) != 0)
        throw ElfReadError(fmt::format("'{}': no section name table", path));

    ElfFacts facts;
    for (Elf_Scn *scn = elf_nextscn(elf.get(), nullptr); scn; scn = elf_nextscn(elf.get(), scn)) {
        GElf_Shdr sh;
        if (!gelf_getshdr(scn, &sh))
            throw ElfReadError(fmt::format("'{}': unreadable section header", path));
        const char *name = elf_strptr(elf.get(), shstrndx, sh.sh_name);
        // Sections without this flag, such as debug information, occupy no target memory.
        if (sh.sh_flags & SHF_ALLOC) {
            facts.sections_.push_back({name ? name : "", static_cast<std::uint32_t>(sh.sh_addr),
                                       static_cast<std::uint32_t>(sh.sh_size),
                                       (sh.sh_flags & SHF_EXECINSTR) != 0,
                                       sh.sh_type == SHT_NOBITS});
        }
        if (sh.sh_type != SHT_SYMTAB) continue;
        Elf_Data *data = elf_getdata(scn, nullptr);
        // The entry size is the divisor below, so zero has to be refused here.
        if (!data || sh.sh_entsize == 0)
            throw ElfReadError(fmt::format("'{}': unreadable symbol table", path));
        const std::size_t count = sh.sh_size / sh.sh_entsize;
        for (std::size_t i = 0; i < count; ++i) {
            GElf_Sym sym;
            if (!gelf_getsym(data, static_cast<int>(i), &sym)) continue;
            const char *sname = elf_strptr(elf.get(), sh.sh_link, sym.st_name);
            if (!sname || !*sname) continue;
            const bool function = GELF_ST_TYPE(sym.st_info) == STT_FUNC;
            // Bit 0 of a function symbol marks Thumb code and is not part of the address:
            // 0x08000199 becomes 0x08000198. Other symbols keep it, since a byte object may lie at
            // an odd address.
            const auto address = static_cast<std::uint32_t>(sym.st_value) & (function ? ~1u : ~0u);
            const bool global = GELF_ST_BIND(sym.st_info) != STB_LOCAL;
            // A global wins over a local of the same name.
            if (!global && facts.symbols_.contains(sname)) continue;
            // Assignment replaces an earlier entry: between two globals of one name the last
            // stays, between two locals the first.
            facts.symbols_[sname] = {address, static_cast<std::uint32_t>(sym.st_size), function};
        }
    }
    if (facts.sections_.empty())
        throw ElfReadError(fmt::format("'{}' has no allocated sections", path));
    return facts;
}

MemoryUse ElfFacts::memory_use() const {
    MemoryUse use;
    for (const Section &s : sections_) {
        if (s.size == 0) continue;
        // Sorted by run address, so .data lands in the RAM branch although its initial values are
        // stored in flash; data_load accounts for that copy. A section in neither range is not
        // counted.
        if (in_flash(s.address)) {
            (s.executable || s.name == ".isr_vector" ? use.text : use.rodata) += s.size;
        } else if (in_ram(s.address)) {
            if (s.name == kReservationSection) {
                use.reservation += s.size;
            } else if (s.nobits) {
                use.bss += s.size;
            } else {
                use.data += s.size;
                use.data_load += s.size;  // copied from flash at reset
            }
        }
    }
    return use;
}

std::optional<ElfSymbol> ElfFacts::find(const std::string &name) const {
    auto it = symbols_.find(name);
    if (it == symbols_.end()) return std::nullopt;
    return it->second;
}

// For names the caller cannot do without: absence throws here, where find returns nullopt.
ElfSymbol ElfFacts::symbol(const std::string &name) const {
    if (auto s = find(name)) return *s;
    throw ElfReadError(fmt::format("the image has no symbol '{}'", name));
}

// Accepts any address inside a function, not just its start, and returns an empty string when none
// covers it. A symbol of size 0 matches nothing. Comparing the offset with the size avoids an
// address plus size that could wrap.
std::string ElfFacts::function_at(std::uint32_t address) const {
    for (const auto &[name, s] : symbols_) {
        if (s.function && address >= s.address && address - s.address < s.size) return name;
    }
    return {};
}

}  // namespace corvale::bench
