/*
 * Decodes a 32-bit ELF file completely in the constructor and answers later lookups from plain
 * copies. The constructor loads the file into memory, opens it with libelf and walks sections,
 * symbols, relocations and program headers in that order: section symbols take their names from
 * the sections, and relocations take theirs from the symbols. The libelf handle and the file
 * buffer last only as long as the constructor, so the query methods rely on the member vectors
 * alone. Lookups by name return nullptr when nothing matches, while value, read and relocations
 * throw with the file's path in the message.
 */
#include "elf_file.h"

#include <gelf.h>
#include <libelf.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace corvale::test {

namespace {

[[noreturn]] void fail(const std::string &path, const std::string &what) {
    throw std::runtime_error(path + ": " + what);
}

std::string libelf_error() {
    // Passing -1 asks libelf for its most recent error.
    const char *message = elf_errmsg(-1);
    return message ? message : "unknown libelf error";
}

}  // namespace

bool ElfSymbol::defined() const {
    // Absolute symbols (SHN_ABS) have no section of their own but still count as defined.
    return section != SHN_UNDEF;
}

ElfFile::ElfFile(const std::string &path) : path_(path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(path, "cannot open (not built yet?)");
    std::vector<char> contents((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());

    // libelf requires this version handshake before any other call; elf_memory would fail without
    // it.
    if (elf_version(EV_CURRENT) == EV_NONE) fail(path, "libelf: " + libelf_error());
    // libelf works on this buffer in place, so contents must outlive the handle.
    Elf *elf = elf_memory(contents.data(), contents.size());
    if (elf == nullptr || elf_kind(elf) != ELF_K_ELF) {
        // The Closer below does not exist yet, so a handle of another kind, such as an ar archive,
        // is ended by hand before throwing.
        if (elf) elf_end(elf);
        fail(path, "not an ELF file");
    }
    // Ends the handle on every later exit, including each fail. Being declared after contents, it
    // is destroyed first, while the buffer is still there.
    struct Closer {
        Elf *e;
        ~Closer() { elf_end(e); }
    } closer{elf};

    // Past this check, addresses, offsets and sizes fit in 32 bits, so the narrowing casts from
    // libelf's wide GElf types lose nothing.
    if (gelf_getclass(elf) != ELFCLASS32) fail(path, "not a 32-bit ELF file");
    GElf_Ehdr ehdr;
    if (gelf_getehdr(elf, &ehdr) == nullptr) fail(path, "bad ELF header: " + libelf_error());
    type_ = static_cast<std::uint16_t>(ehdr.e_type);
    entry_ = static_cast<std::uint32_t>(ehdr.e_entry);

    std::size_t shstrndx = 0;
    if (elf_getshdrstrndx(elf, &shstrndx) != 0) fail(path, "no section names: " + libelf_error());

    std::vector<Elf_Scn *> symtabs;
    std::vector<Elf_Scn *> reltabs;
    for (Elf_Scn *scn = elf_nextscn(elf, nullptr); scn != nullptr; scn = elf_nextscn(elf, scn)) {
        GElf_Shdr shdr;
        if (gelf_getshdr(scn, &shdr) == nullptr) fail(path, "bad section header");
        ElfSection section;
        const char *name = elf_strptr(elf, shstrndx, shdr.sh_name);
        section.name = name ? name : "";
        section.type = shdr.sh_type;
        section.flags = static_cast<std::uint32_t>(shdr.sh_flags);
        section.address = static_cast<std::uint32_t>(shdr.sh_addr);
        section.size = static_cast<std::uint32_t>(shdr.sh_size);
        // The walk skips the reserved section 0, so a position in sections_ is not the ELF index:
        // ELF section 1 is sections_[0]. Symbols and relocation tables refer to sections by this
        // stored index.
        section.index = static_cast<std::uint32_t>(elf_ndxscn(scn));
        // A NOBITS section such as .bss has a size but no contents in the file, so its bytes stay
        // empty.
        if (shdr.sh_type != SHT_NOBITS && shdr.sh_size > 0) {
            // Raw data keeps the file's own byte order; elf_getdata would convert some section
            // types to the host's.
            Elf_Data *data = elf_rawdata(scn, nullptr);
            if (data == nullptr || data->d_buf == nullptr) fail(path, "unreadable " + section.name);
            const auto *bytes = static_cast<const std::uint8_t *>(data->d_buf);
            section.bytes.assign(bytes, bytes + data->d_size);
        }
        if (shdr.sh_type == SHT_SYMTAB) symtabs.push_back(scn);
        if (shdr.sh_type == SHT_REL) reltabs.push_back(scn);
        sections_.push_back(std::move(section));
    }

    // Symbol names by index of the (single) symbol table, for the relocations below.
    std::vector<std::string> names_by_index;
    for (Elf_Scn *scn : symtabs) {
        GElf_Shdr shdr;
        gelf_getshdr(scn, &shdr);
        Elf_Data *data = elf_getdata(scn, nullptr);
        // An entry size of zero gives no entries instead of a division by zero.
        const std::size_t count = shdr.sh_entsize ? shdr.sh_size / shdr.sh_entsize : 0;
        for (std::size_t i = 0; i < count; ++i) {
            GElf_Sym sym;
            if (gelf_getsym(data, static_cast<int>(i), &sym) == nullptr) fail(path, "bad symbol");
            ElfSymbol symbol;
            // For a symbol table, sh_link is the index of its string table.
            const char *name = elf_strptr(elf, shdr.sh_link, sym.st_name);
            symbol.name = name ? name : "";
            symbol.value = static_cast<std::uint32_t>(sym.st_value);
            symbol.size = static_cast<std::uint32_t>(sym.st_size);
            symbol.type = GELF_ST_TYPE(sym.st_info);
            symbol.bind = GELF_ST_BIND(sym.st_info);
            symbol.section = sym.st_shndx;
            std::string reloc_name = symbol.name;
            // Section symbols normally have no name of their own, so relocations get the section's
            // name instead, for example ".text". The entry in symbols_ keeps its stored name.
            if (symbol.type == STT_SECTION) {
                for (const auto &s : sections_)
                    if (s.index == symbol.section) reloc_name = s.name;
            }
            // Entry 0 is included here, unlike in symbols_, so that a relocation's symbol index
            // can be used directly as a position.
            names_by_index.push_back(reloc_name);
            if (i > 0) symbols_.push_back(std::move(symbol));  // entry 0 is the null symbol
        }
    }

    for (Elf_Scn *scn : reltabs) {
        GElf_Shdr shdr;
        gelf_getshdr(scn, &shdr);
        Elf_Data *data = elf_getdata(scn, nullptr);
        RelocationTable table;
        // For a relocation section, sh_info is the index of the section it patches; relocations()
        // matches on it.
        table.target = shdr.sh_info;
        const std::size_t count = shdr.sh_entsize ? shdr.sh_size / shdr.sh_entsize : 0;
        for (std::size_t i = 0; i < count; ++i) {
            GElf_Rel rel;
            if (gelf_getrel(data, static_cast<int>(i), &rel) == nullptr)
                fail(path, "bad relocation");
            ElfRelocation entry;
            entry.offset = static_cast<std::uint32_t>(rel.r_offset);
            entry.type = static_cast<std::uint32_t>(GELF_R_TYPE(rel.r_info));
            const std::size_t sym = GELF_R_SYM(rel.r_info);
            // An index beyond the table gives an empty name rather than an error.
            entry.symbol = sym < names_by_index.size() ? names_by_index[sym] : "";
            table.entries.push_back(std::move(entry));
        }
        relocation_tables_.push_back(std::move(table));
    }

    std::size_t phnum = 0;
    // Having no program headers, as is usual for an object file, is not a failure: the count is 0
    // and segments_ stays empty.
    if (elf_getphdrnum(elf, &phnum) != 0) fail(path, "bad program headers");
    for (std::size_t i = 0; i < phnum; ++i) {
        GElf_Phdr phdr;
        if (gelf_getphdr(elf, static_cast<int>(i), &phdr) == nullptr)
            fail(path, "bad program header");
        segments_.push_back(
            {static_cast<std::uint32_t>(phdr.p_type), static_cast<std::uint32_t>(phdr.p_vaddr),
             static_cast<std::uint32_t>(phdr.p_paddr), static_cast<std::uint32_t>(phdr.p_filesz),
             static_cast<std::uint32_t>(phdr.p_memsz)});
    }
}

const ElfSection *ElfFile::section(std::string_view name) const {
    for (const auto &s : sections_)
        if (s.name == name) return &s;
    return nullptr;
}

// Local symbols may share a name with a global one: with a local "count" at entry 3 and a global
// one at entry 9, entry 9 is returned. Without a defined global or weak symbol, the first match is
// used, which may be undefined. The pointer is into symbols_ and lives no longer than this object.
const ElfSymbol *ElfFile::symbol(std::string_view name) const {
    const ElfSymbol *any = nullptr;
    for (const auto &s : symbols_) {
        if (s.name != name) continue;
        if (s.defined() && (s.bind == STB_GLOBAL || s.bind == STB_WEAK)) return &s;
        if (any == nullptr) any = &s;
    }
    return any;
}

std::uint32_t ElfFile::value(std::string_view name) const {
    const ElfSymbol *s = symbol(name);
    // symbol() can return an undefined reference, whose value is no address, so that is refused
    // like a missing name.
    if (s == nullptr || !s->defined()) fail(path_, "no symbol " + std::string(name));
    return s->value;
}

std::vector<std::uint8_t> ElfFile::read(std::uint32_t address, std::size_t size) const {
    for (const auto &s : sections_) {
        // Sections that are not loaded, such as debug data, usually have address 0 and would
        // otherwise match low addresses.
        if (!(s.flags & SHF_ALLOC) || s.type == SHT_NOBITS) continue;
        // The whole range must lie in one section. With 16 bytes at 0x100, reading 4 at 0x10C
        // passes (12 + 4 = 16), but at 0x10E it does not (14 + 4 = 18). The first comparison keeps
        // the unsigned subtraction from wrapping.
        if (address >= s.address && address - s.address + size <= s.bytes.size()) {
            const auto begin = s.bytes.begin() + (address - s.address);
            return {begin, begin + static_cast<std::ptrdiff_t>(size)};
        }
    }
    fail(path_,
         "no section holds " + std::to_string(size) + " bytes at " + std::to_string(address));
}

std::uint32_t ElfFile::read_u32(std::uint32_t address) const {
    const auto b = read(address, 4);
    // Assembles little-endian on any host: bytes 78 56 34 12 give 0x12345678.
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
           std::uint32_t(b[3]) << 24;
}

std::vector<ElfRelocation> ElfFile::relocations(std::string_view name) const {
    const ElfSection *target = section(name);
    // An unknown section throws, whereas a section without relocations gives an empty list.
    if (target == nullptr) fail(path_, "no section " + std::string(name));
    std::vector<ElfRelocation> out;
    for (const auto &table : relocation_tables_)
        if (table.target == target->index)
            out.insert(out.end(), table.entries.begin(), table.entries.end());
    return out;
}

}  // namespace corvale::test
