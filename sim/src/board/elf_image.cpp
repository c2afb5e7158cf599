/*
 * Turns a firmware ELF file into an image that can be loaded and queried: segments with their load
 * and run addresses, the entry point and the symbols. Loading checks the file's identity first,
 * then copies the segments, then reads the symbol tables, and throws an ElfError at the first
 * thing it cannot accept, so a caller gets a complete image or none. The queries rest on what
 * loading prepares: a map from names to symbol indices, and a list of function indices sorted by
 * address, which the address lookup searches.
 */
#include "board/elf_image.h"

#include <cxxabi.h>
#include <fcntl.h>
#include <gelf.h>
#include <libelf.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include <fmt/format.h>

#include "chip/memory_map.h"

namespace corvale::sim {
namespace {

// Lets a unique_ptr end the libelf handle on every way out of load, including the many throws.
struct ElfCloser {
    void operator()(Elf *elf) const { elf_end(elf); }
};

// Gives the name back unchanged when the demangler reports failure. The demangler allocates its
// result with malloc, hence free as the deleter.
std::string demangle(const char *name) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> out(
        abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(name);
}

[[noreturn]] void fail(ElfError::Kind kind, const std::string &message) {
    throw ElfError(kind, message);
}

// Reads the whole file into memory. A failure to open and a failure while reading both raise
// Missing.
std::vector<char> read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        fail(ElfError::Kind::Missing,
             fmt::format("cannot open {}: {}", path, std::strerror(errno)));
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) fail(ElfError::Kind::Missing, fmt::format("cannot read {}", path));
    return bytes;
}

}  // namespace

ElfImage ElfImage::load(const std::string &path, const std::vector<MemoryRegion> &regions) {
    // libelf works on this buffer in place, so it must outlive the handle: declared first, it is
    // destroyed last.
    std::vector<char> file = read_file(path);
    // Once per process: libelf keeps the version in a global, and boards load from many threads.
    static const bool usable = elf_version(EV_CURRENT) != EV_NONE;
    if (!usable) fail(ElfError::Kind::Malformed, "libelf is unusable");
    std::unique_ptr<Elf, ElfCloser> elf(elf_memory(file.data(), file.size()));
    if (!elf || elf_kind(elf.get()) != ELF_K_ELF) {
        fail(ElfError::Kind::NotArm, fmt::format("{} is not an ELF file", path));
    }
    std::size_t ident_size = 0;
    const char *ident = elf_getident(elf.get(), &ident_size);
    // Class and byte order are checked before any header is decoded. A 32-bit class also means the
    // 64-bit GElf fields read below hold 32-bit values, so narrowing them loses nothing.
    if (!ident || ident_size < EI_NIDENT || ident[EI_CLASS] != ELFCLASS32 ||
        ident[EI_DATA] != ELFDATA2LSB) {
        fail(ElfError::Kind::NotArm,
             fmt::format("{} is not a 32-bit little-endian ELF file", path));
    }
    GElf_Ehdr header;
    if (!gelf_getehdr(elf.get(), &header)) {
        fail(ElfError::Kind::Malformed,
             fmt::format("{}: bad ELF header: {}", path, elf_errmsg(-1)));
    }
    if (header.e_machine != EM_ARM) {
        fail(ElfError::Kind::NotArm,
             fmt::format("{} is not an Arm executable (machine {})", path, header.e_machine));
    }
    // Only a fully linked executable passes. Its addresses are final, and load uses them as they
    // stand, without applying relocations.
    if (header.e_type != ET_EXEC) {
        fail(ElfError::Kind::NotArm,
             fmt::format("{} is not an executable (ELF type {})", path, header.e_type));
    }

    ElfImage image;
    // Kept exactly as in the file, including a Thumb bit if set, unlike function symbols, whose
    // bit 0 is cleared below.
    image.entry_ = static_cast<std::uint32_t>(header.e_entry);
    std::size_t count = 0;
    if (elf_getphdrnum(elf.get(), &count) != 0) {
        fail(ElfError::Kind::Malformed,
             fmt::format("{}: bad program headers: {}", path, elf_errmsg(-1)));
    }
    // The whole range must lie in a single region. An empty range fits anywhere, so a segment
    // without file bytes, such as one holding only .bss, may have any load address.
    auto fits = [&](std::uint32_t address, std::uint32_t length) {
        return length == 0 ||
               std::any_of(regions.begin(), regions.end(),
                           [&](const MemoryRegion &r) { return r.contains(address, length); });
    };
    for (std::size_t i = 0; i < count; ++i) {
        GElf_Phdr ph;
        if (!gelf_getphdr(elf.get(), static_cast<int>(i), &ph)) {
            fail(ElfError::Kind::Malformed,
                 fmt::format("{}: bad program header {}: {}", path, i, elf_errmsg(-1)));
        }
        if (ph.p_type != PT_LOAD || (ph.p_memsz == 0 && ph.p_filesz == 0)) continue;
        // Subtracting from the file size, after checking the offset against it, avoids a sum that
        // could wrap. The copy below relies on this check to stay inside the buffer.
        if (ph.p_offset > file.size() || ph.p_filesz > file.size() - ph.p_offset) {
            fail(ElfError::Kind::Malformed,
                 fmt::format("{}: segment {} runs past the end of the file (truncated?)", path, i));
        }
        if (ph.p_filesz > ph.p_memsz) {
            fail(ElfError::Kind::Malformed,
                 fmt::format("{}: segment {} is larger in the file than in memory", path, i));
        }
        const auto paddr = static_cast<std::uint32_t>(ph.p_paddr);
        const auto vaddr = static_cast<std::uint32_t>(ph.p_vaddr);
        const auto filesz = static_cast<std::uint32_t>(ph.p_filesz);
        const auto memsz = static_cast<std::uint32_t>(ph.p_memsz);
        // Only the file bytes must fit at the load address, but the whole memory image must fit at
        // the run address. Initialised data of 0x100 bytes followed by 0x400 of .bss needs 0x100
        // bytes of flash and 0x500 of RAM.
        if (!fits(paddr, filesz) || !fits(vaddr, memsz)) {
            fail(ElfError::Kind::DoesNotFit,
                 fmt::format(
                     "{}: segment at 0x{:08x} ({} bytes, load address 0x{:08x}) does not fit "
                     "flash (0x{:08x}, {} KiB) or RAM (0x{:08x}, {} KiB)",
                     path, vaddr, memsz, paddr, chip::kFlash.base, chip::kFlash.size / 1024,
                     chip::kSram.base, chip::kSram.size / 1024));
        }
        Segment segment{paddr, vaddr, memsz, {}};
        // Only the file's bytes are kept. Where memsz is larger, the remainder is memory that the
        // file gives no contents for.
        segment.bytes.assign(file.begin() + static_cast<std::ptrdiff_t>(ph.p_offset),
                             file.begin() + static_cast<std::ptrdiff_t>(ph.p_offset + ph.p_filesz));
        image.segments_.push_back(std::move(segment));
    }
    if (image.segments_.empty()) {
        fail(ElfError::Kind::Malformed, fmt::format("{}: no loadable segment", path));
    }

    // Symbols are optional: a stripped file still loads, and name and address lookups then find
    // nothing.
    Elf_Scn *section = nullptr;
    while ((section = elf_nextscn(elf.get(), section)) != nullptr) {
        GElf_Shdr sh;
        if (!gelf_getshdr(section, &sh)) {
            fail(ElfError::Kind::Malformed,
                 fmt::format("{}: bad section header: {}", path, elf_errmsg(-1)));
        }
        if (sh.sh_type != SHT_SYMTAB) continue;
        if (sh.sh_offset > file.size() || sh.sh_size > file.size() - sh.sh_offset) {
            fail(ElfError::Kind::Malformed,
                 fmt::format("{}: symbol table runs past the end of the file", path));
        }
        Elf_Data *data = elf_getdata(section, nullptr);
        if (!data || sh.sh_entsize == 0) continue;
        const std::size_t n = sh.sh_size / sh.sh_entsize;
        // Entry 0 of an ELF symbol table is the reserved null symbol.
        for (std::size_t k = 1; k < n; ++k) {
            GElf_Sym sym;
            if (!gelf_getsym(data, static_cast<int>(k), &sym)) break;
            const int type = GELF_ST_TYPE(sym.st_info);
            if (type == STT_SECTION || type == STT_FILE) continue;
            const char *raw = elf_strptr(elf.get(), sh.sh_link, sym.st_name);
            if (!raw || !*raw || raw[0] == '$') continue;  // mapping symbols ($t, $d)
            const bool function = type == STT_FUNC;
            Symbol symbol{demangle(raw), static_cast<std::uint32_t>(sym.st_value),
                          static_cast<std::uint32_t>(sym.st_size), function,
                          GELF_ST_BIND(sym.st_info) != STB_LOCAL};
            // Bit 0 of an Arm function symbol marks Thumb code and is not part of the address:
            // 0x08000401 becomes 0x08000400, which can be compared with a PC.
            if (function) symbol.address &= ~1u;
            const std::size_t index = image.symbols_.size();
            // Each symbol can be found by its demangled and its raw name. The first holder of a
            // name keeps it, except that a global symbol displaces a local one.
            for (const std::string &key : {symbol.name, std::string(raw)}) {
                auto it = image.by_name_.find(key);
                // The second key may be the first one again (a name that does not demangle),
                // now pointing at this symbol, which is not in symbols_ yet.
                if (it == image.by_name_.end() ||
                    (it->second != index && symbol.global && !image.symbols_[it->second].global)) {
                    image.by_name_[key] = index;
                }
            }
            if (function) image.functions_.push_back(index);
            image.symbols_.push_back(std::move(symbol));
        }
    }
    // function_at's binary search needs this order. The list holds indices, not pointers, because
    // symbols_ was still growing while it was filled.
    std::sort(image.functions_.begin(), image.functions_.end(), [&](std::size_t a, std::size_t b) {
        return image.symbols_[a].address < image.symbols_[b].address;
    });
    // Hand-written assembly often gives no size: such a function runs up to the next one.
    for (std::size_t i = 0; i < image.functions_.size(); ++i) {
        Symbol &s = image.symbols_[image.functions_[i]];
        if (s.size != 0) continue;
        std::uint32_t end = s.address;  // the next function, or the end of its segment
        // Passes over aliases at the same address. With functions at 0x100, 0x100 and 0x180, both
        // of the first two get size 0x80.
        for (std::size_t j = i + 1; j < image.functions_.size() && end == s.address; ++j) {
            end = std::max(end, image.symbols_[image.functions_[j]].address);
        }
        if (end == s.address) {
            for (const Segment &seg : image.segments_) {
                // Unsigned subtraction tests both bounds at once: an address below the segment
                // wraps to a huge offset and fails.
                if (s.address - seg.vaddr < seg.memsz) end = seg.vaddr + seg.memsz;
            }
        }
        // The cap matters when the next function is far away, for instance in another region: from
        // 0x08001000 to 0x20000000 the size becomes 0x1000. If no end was found, the size stays 0.
        s.size = std::min<std::uint32_t>(end - s.address, 0x1000);
    }
    return image;
}

std::optional<std::uint32_t> ElfImage::find(const std::string &name) const {
    const Symbol *s = lookup(name);
    if (!s) return std::nullopt;
    return s->address;
}

// The pointer refers into symbols_, so it is good only while the image keeps that vector. Unknown
// names give null.
const ElfImage::Symbol *ElfImage::lookup(const std::string &name) const {
    auto it = by_name_.find(name);
    return it == by_name_.end() ? nullptr : &symbols_[it->second];
}

// Starts from the last function at or below the address and walks back through those sharing its
// start. Returns an empty string if none is found.
std::string ElfImage::function_at(std::uint32_t address) const {
    // Among the functions that start at the highest address at or below `address` and cover it,
    // Default_Handler wins over its weak aliases (the vector names), then a global over a local.
    auto it =
        std::upper_bound(functions_.begin(), functions_.end(), address,
                         [&](std::uint32_t a, std::size_t i) { return a < symbols_[i].address; });
    const Symbol *best = nullptr;
    auto rank = [](const Symbol &s) {
        // Default_Handler outweighs binding: 3 if global, 2 if local, against 1 for another global
        // and 0 for another local. Weak symbols count as global here. On a tie the first one met
        // stays.
        return (s.name == "Default_Handler" ? 2 : 0) + (s.global ? 1 : 0);
    };
    while (it != functions_.begin()) {
        --it;
        const Symbol &s = symbols_[*it];
        if (best && s.address != best->address) break;
        // A function counts as at least one halfword long, so one whose size is still 0 is found
        // at its own start. The subtraction cannot wrap, since upper_bound left only functions at
        // or below the address.
        if (address - s.address >= std::max<std::uint32_t>(s.size, 2)) {
            if (best) continue;
            break;
        }
        if (!best || rank(s) > rank(*best)) best = &s;
    }
    return best ? best->name : std::string();
}

bool ElfImage::occupied(std::uint32_t address, std::uint32_t length) const {
    const auto overlaps = [&](std::uint32_t start, std::uint32_t size) {
        // Both ranges exclude their end: a segment of 0x100 bytes at 0x08000000 does not overlap a
        // range starting at 0x08000100.
        return size != 0 && address < start + size && start < address + length;
    };
    // A segment's file bytes at its load address, its memory image at its run address (the two
    // coincide for code; .bss has no file bytes but still takes its memory).
    for (const Segment &s : segments_) {
        if (overlaps(s.paddr, static_cast<std::uint32_t>(s.bytes.size())) ||
            overlaps(s.vaddr, s.memsz)) {
            return true;
        }
    }
    return false;
}

}  // namespace corvale::sim
