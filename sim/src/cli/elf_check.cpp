/*
 * Examines a firmware file with libelf and throws at the first thing that rules it out, returning
 * normally when the image can be loaded. The checks go from the outside in: the file itself, the
 * ELF identification bytes, the header, then each loadable segment against the chip's flash and
 * RAM. Each step relies on the ones before it, so their order also decides which message and exit
 * status a file with several faults gets.
 */
#include "cli/elf_check.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <gelf.h>
#include <libelf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "chip/memory_map.h"
#include "cli/exit_codes.h"

namespace corvale::sim::cli {

namespace {

struct Region {
    const char *name;
    std::uint64_t base;
    std::uint64_t size;
};
// The STM32F411RE's memories the board maps for an image.
constexpr Region kRegions[] = {{"flash", chip::kFlash.base, chip::kFlash.size},
                               {"RAM", chip::kSram.base, chip::kSram.size}};

// "flash (0x08000000-0x0807ffff) and RAM (0x20000000-0x2001ffff)"
std::string memories() {
    return fmt::format("{} (0x{:08x}-0x{:08x}) and {} (0x{:08x}-0x{:08x})", kRegions[0].name,
                       kRegions[0].base, kRegions[0].base + kRegions[0].size - 1, kRegions[1].name,
                       kRegions[1].base, kRegions[1].base + kRegions[1].size - 1);
}

// The size is compared with the room left after the address, because address plus size could wrap
// around. In flash from 0x08000000 to 0x0807ffff, 0x10 bytes at 0x0807fff0 leave nothing over and
// fit, while 0x11 do not. The range has to lie within one region.
bool fits(std::uint64_t address, std::uint64_t size) {
    for (const Region &r : kRegions) {
        if (address >= r.base && address - r.base <= r.size &&
            size <= r.size - (address - r.base)) {
            return true;
        }
    }
    return false;
}

std::string machine_name(unsigned machine) {
    switch (machine) {
        case EM_386:
            return "x86";
        case EM_X86_64:
            return "x86-64";
        case EM_AARCH64:
            return "AArch64";
        case EM_RISCV:
            return "RISC-V";
        case EM_MIPS:
            return "MIPS";
        case EM_PPC:
            return "PowerPC";
        default:
            return fmt::format("machine {}", machine);
    }
}

std::string type_name(unsigned type) {
    switch (type) {
        case ET_REL:
            return "a relocatable object";
        case ET_DYN:
            return "a shared object";
        case ET_CORE:
            return "a core dump";
        default:
            return fmt::format("of type {}", type);
    }
}

// unique_ptr needs a pointer, so the descriptor travels in an int on the heap; the deleter closes
// the descriptor and frees that int.
struct FileCloser {
    void operator()(int *fd) const {
        close(*fd);
        delete fd;
    }
};
struct ElfCloser {
    void operator()(Elf *elf) const { elf_end(elf); }
};

}  // namespace

void check_firmware_file(const std::string &path) {
    struct stat info {};
    // The kind of file is settled before open(), which would wait for a writer if the path named a
    // pipe.
    if (stat(path.c_str(), &info) != 0) {
        throw CliError(kExitMissingFile, fmt::format("{}: {}", path, std::strerror(errno)));
    }
    if (S_ISDIR(info.st_mode)) throw CliError(kExitMissingFile, path + ": is a directory");
    // The image is read twice (checked here, then loaded), and libelf maps it: a pipe cannot be.
    if (!S_ISREG(info.st_mode)) {
        throw CliError(
            kExitMissingFile,
            path + ": not a regular file (a pipe or a device); give the image as a file");
    }
    const int fd = open(path.c_str(), O_RDONLY);
    // stat() needs no read permission on the file, so an unreadable one gets past it and is
    // refused here.
    if (fd < 0) throw CliError(kExitMissingFile, fmt::format("{}: {}", path, std::strerror(errno)));
    // Declared before the Elf handle, so it is destroyed after it: elf_end() runs while the
    // descriptor is still open.
    std::unique_ptr<int, FileCloser> file(new int(fd));

    const std::string need = "need a 32-bit little-endian Arm executable";
    // libelf requires this call before elf_begin(). Its failure concerns the library and not the
    // file, hence the internal error status.
    if (elf_version(EV_CURRENT) == EV_NONE) throw CliError(kExitInternal, "libelf is unusable");
    std::unique_ptr<Elf, ElfCloser> elf(elf_begin(fd, ELF_C_READ, nullptr));
    // elf_begin() also succeeds on files that are not ELF and on archives, so the kind has to be
    // asked for separately.
    if (!elf || elf_kind(elf.get()) != ELF_K_ELF) {
        throw CliError(kExitNotArmElf, fmt::format("{}: not an ELF file; {}", path, need));
    }
    std::size_t ident_size = 0;
    // These are the raw leading bytes, so class and byte order can be judged before gelf_getehdr()
    // interprets the rest of the header.
    const char *ident = elf_getident(elf.get(), &ident_size);
    if (ident == nullptr || ident_size < EI_NIDENT) {
        throw CliError(kExitNotArmElf, fmt::format("{}: truncated ELF header; {}", path, need));
    }
    if (ident[EI_CLASS] != ELFCLASS32) {
        throw CliError(
            kExitNotArmElf,
            fmt::format("{}: {} ELF; {}", path,
                        ident[EI_CLASS] == ELFCLASS64 ? "64-bit" : "unknown-class", need));
    }
    if (ident[EI_DATA] != ELFDATA2LSB) {
        throw CliError(kExitNotArmElf, fmt::format("{}: big-endian ELF; {}", path, need));
    }
    GElf_Ehdr header;
    if (gelf_getehdr(elf.get(), &header) == nullptr) {
        throw CliError(kExitNotArmElf, fmt::format("{}: unreadable ELF header ({}); {}", path,
                                                   elf_errmsg(-1), need));
    }
    if (header.e_machine != EM_ARM) {
        throw CliError(kExitNotArmElf, fmt::format("{}: ELF for {}; {}", path,
                                                   machine_name(header.e_machine), need));
    }
    // A position-independent executable has type ET_DYN too, so it is refused here as a shared
    // object.
    if (header.e_type != ET_EXEC) {
        throw CliError(kExitNotArmElf, fmt::format("{}: {}, not an executable; {}", path,
                                                   type_name(header.e_type), need));
    }

    std::size_t count = 0;
    if (elf_getphdrnum(elf.get(), &count) != 0) {
        throw CliError(kExitNotArmElf,
                       fmt::format("{}: unreadable program headers; {}", path, need));
    }
    bool loads = false;
    for (std::size_t i = 0; i < count; ++i) {
        GElf_Phdr segment;
        if (gelf_getphdr(elf.get(), static_cast<int>(i), &segment) == nullptr) {
            throw CliError(kExitNotArmElf,
                           fmt::format("{}: unreadable program header {}; {}", path, i, need));
        }
        // Other segment types and empty segments take no memory on the chip. Leaving out size 0
        // also keeps the inclusive end computed below from falling before the start.
        if (segment.p_type != PT_LOAD || segment.p_memsz == 0) continue;
        loads = true;
        // The bytes are stored at the load address and the program runs them at the virtual
        // one (initialised data: stored in flash, used in RAM); both must be on the chip.
        const auto where = [&](std::uint64_t address, std::uint64_t size) {
            return fmt::format("0x{:08x}-0x{:08x}", address, address + size - 1);
        };
        // A segment of zeroed RAM alone stores no bytes in the file, so its load address is not
        // tested. Initialised data is tested twice: p_filesz bytes where they are stored, and
        // p_memsz bytes where they are used.
        if (segment.p_filesz > 0 && !fits(segment.p_paddr, segment.p_filesz)) {
            throw CliError(kExitDoesNotFit,
                           fmt::format("{}: segment {} is stored at {}, outside {}", path, i,
                                       where(segment.p_paddr, segment.p_filesz), memories()));
        }
        if (!fits(segment.p_vaddr, segment.p_memsz)) {
            throw CliError(kExitDoesNotFit,
                           fmt::format("{}: segment {} occupies {}, outside {}", path, i,
                                       where(segment.p_vaddr, segment.p_memsz), memories()));
        }
    }
    // Without this an executable with no loadable segment would pass, since the loop had nothing
    // to object to.
    if (!loads) throw CliError(kExitNotArmElf, fmt::format("{}: nothing to load; {}", path, need));
}

}  // namespace corvale::sim::cli
