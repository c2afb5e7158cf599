/*
 * Builds the flash contents in a byte vector whose offset 0 stands for the flash origin, so the
 * code subtracts kFlash from an address to get its place there. make_batch lays down the harness's
 * own sections, then the memory windows, a table of entries and the programs' code, and saves it
 * all as one ELF segment. Each program is made twice: at the cursor, to find its IT blocks, and
 * again at the origin place picks from them. This needs the blocks at the same offsets both times.
 * The harness symbols must be read first, as they give every offset used.
 */
#include "batch_image.h"

#include <elf.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "elf_file.h"
#include "paths.h"

namespace corvale::sim::test {
namespace {

constexpr std::uint32_t kFlash = 0x0800'0000;
constexpr std::uint32_t kPage = 1024;
// The stack window: the programs' stack with room to spare below it and every SP-relative
// offset above it, up to the top of SRAM.
constexpr std::uint32_t kStackWindowLo = kStack - 0x1000, kStackWindowHi = 0x2002'0000;

// The harness image with the batch layout it reads: its symbols give every offset (the `.equ`
// values of qemu_harness.S), so the layout is written once, there.
struct Harness {
    // Must stay the first member: the others are initialised from it, in declaration order.
    corvale::test::ElfFile elf{corvale::test::test_image("qemu_harness")};
    std::uint32_t batch = elf.value("batch"), batch_end = elf.value("batch_end");
    // Clears bit 0, which ELF sets in the symbol of a Thumb function, to leave the instruction's
    // address.
    std::uint32_t exit = elf.value("program_exit") & ~1u;
    std::uint32_t windows = elf.value("H_WINDOWS"), entries = elf.value("H_ENTRIES");
    std::uint32_t regs = elf.value("E_REGS"), pc = elf.value("E_PC"), sp = elf.value("E_SP");
    std::uint32_t lr = elf.value("E_LR"), apsr = elf.value("E_APSR");
    std::uint32_t fpscr = elf.value("E_FPSCR"), s = elf.value("E_S");
    std::uint32_t fill = elf.value("E_FILL"), id = elf.value("E_ID");
    std::uint32_t size = elf.value("E_SIZE");
};

// Writes in the host's byte order, so the image is right for the target on a little-endian host.
// Growing the vector fills the gap with zeros.
void put_u32(std::vector<std::uint8_t> &image, std::uint32_t offset, std::uint32_t value) {
    if (offset + 4 > image.size()) image.resize(offset + 4);
    std::memcpy(image.data() + offset, &value, 4);
}

// The end of a block is exclusive, hence the - 1: from a page start, a block at offsets 1018 to
// 1024 stays inside the page, while one at 1020 to 1026 crosses.
bool crosses_page(std::uint32_t origin, const Program &p) {
    for (const auto &[start, end] : it_blocks(p))
        if ((origin + start) / kPage != (origin + end - 1) / kPage) return true;
    return false;
}

// The lowest origin from `cursor` on where the program goes as `placement` asks.
std::uint32_t place(std::uint32_t cursor, const Program &p, Placement placement) {
    if (placement == Placement::ItAcrossPage) {
        const auto blocks = it_blocks(p);
        // 0 can stand for "no place" because real origins lie in flash, at kFlash or above.
        if (blocks.empty()) return 0;
        // The IT instruction in the last halfword of a page, its first conditional one in the
        // next.
        const std::uint32_t it = blocks.front().first;
        // Rounds the end of the IT instruction up to a page boundary, which keeps the origin at or
        // after the cursor. With cursor 0x08001000 and the IT at offset 6, 0x08001008 rounds up to
        // 0x08001400; the origin becomes 0x080013F8 and the IT sits at 0x080013FE. With the IT at
        // offset 4, the origin would be 0x080013FA, only halfword-aligned.
        std::uint32_t page = (cursor + it + 2 + kPage - 1) / kPage * kPage;
        return page - it - 2;
    }
    // Word-aligned, and the steps of 4 keep it so.
    std::uint32_t at = (cursor + 3) & ~3u;
    while (crosses_page(at, p)) at += 4;
    return at;
}

// One PT_LOAD segment at `address` holding `bytes`, no sections.
void write_elf(const std::string &path, std::uint32_t address,
               const std::vector<std::uint8_t> &bytes) {
    Elf32_Ehdr eh{};
    std::memcpy(eh.e_ident, ELFMAG, SELFMAG);
    eh.e_ident[EI_CLASS] = ELFCLASS32;
    eh.e_ident[EI_DATA] = ELFDATA2LSB;
    eh.e_ident[EI_VERSION] = EV_CURRENT;
    eh.e_type = ET_EXEC;
    eh.e_machine = EM_ARM;
    eh.e_version = EV_CURRENT;
    // Word 1 of a Cortex-M vector table is the reset handler, so the bytes must begin with that
    // table.
    std::uint32_t reset = 0;
    std::memcpy(&reset, bytes.data() + 4, 4);
    eh.e_entry = reset;
    eh.e_phoff = sizeof eh;
    eh.e_flags = 0x0500'0000;  // EABI version 5
    eh.e_ehsize = sizeof eh;
    eh.e_phentsize = sizeof(Elf32_Phdr);
    eh.e_phnum = 1;
    eh.e_shentsize = sizeof(Elf32_Shdr);
    Elf32_Phdr ph{};
    ph.p_type = PT_LOAD;
    ph.p_offset = sizeof eh + sizeof ph;
    ph.p_vaddr = ph.p_paddr = address;
    ph.p_filesz = ph.p_memsz = static_cast<Elf32_Word>(bytes.size());
    ph.p_flags = PF_R | PF_X;
    // ELF wants address and file offset equal modulo the alignment: the offset is 52 + 32 = 84, a
    // multiple of 4 like the flash origin.
    ph.p_align = 4;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(&eh), sizeof eh);
    out.write(reinterpret_cast<const char *>(&ph), sizeof ph);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // A failed open sets the fail state too, so it ends here as well.
    if (!out) throw std::runtime_error("cannot write " + path);
}

// The harness's own flash contents, from the flash origin.
std::vector<std::uint8_t> harness_flash(const Harness &h) {
    std::vector<std::uint8_t> image;
    for (const corvale::test::ElfSection &sec : h.elf.sections()) {
        // Keeps what has bytes to load; NOBITS sections have none in the file.
        if (!(sec.flags & SHF_ALLOC) || sec.type == SHT_NOBITS || sec.bytes.empty()) continue;
        if (sec.address < kFlash || sec.address + sec.bytes.size() > h.batch)
            throw std::runtime_error("qemu_harness: " + sec.name + " outside its flash area");
        const std::uint32_t at = sec.address - kFlash;
        // Sections may come in any order: the image only grows, and gaps between them read as
        // zero.
        if (image.size() < at + sec.bytes.size()) image.resize(at + sec.bytes.size());
        std::memcpy(image.data() + at, sec.bytes.data(), sec.bytes.size());
    }
    return image;
}

// `at` is an offset into the image, not a flash address.
void put_entry(std::vector<std::uint8_t> &image, std::uint32_t at, const Harness &h,
               std::uint64_t seed, const Program &p) {
    for (unsigned r = 0; r < 13; ++r) put_u32(image, at + h.regs + 4 * r, p.regs[r]);
    // Bit 0 selects Thumb state, and also keeps the word apart from the 0 that closes the table.
    put_u32(image, at + h.pc, p.origin | 1u);
    put_u32(image, at + h.sp, kStack);
    put_u32(image, at + h.lr, p.lr);
    put_u32(image, at + h.apsr, p.xpsr & 0xF80F'0000u);  // NZCVQ, GE
    put_u32(image, at + h.fpscr, p.fpscr);
    for (unsigned r = 0; r < 32; ++r) put_u32(image, at + h.s + 4 * r, p.fp[r]);
    // The upper half of the 64-bit product, as * binds tighter than >>: seed 1 gives 0x9E3779B9.
    put_u32(image, at + h.fill, static_cast<std::uint32_t>(seed * 0x9E37'79B9'7F4A'7C15ull >> 32));
    // Only the low 32 bits of the seed are kept.
    put_u32(image, at + h.id, static_cast<std::uint32_t>(seed));
}

}  // namespace

std::vector<std::pair<std::uint32_t, std::uint32_t>> it_blocks(const Program &p) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> blocks;
    auto halfword = [&](std::uint32_t at) {
        return static_cast<unsigned>(p.bytes[at] | p.bytes[at + 1] << 8);
    };
    // First halfwords whose top five bits are 11101, 11110 or 11111 begin a 32-bit instruction:
    // 0xEEBA gives 0x1D, so 4 bytes, and 0xBF08 gives 0x17, so 2.
    auto length = [&](std::uint32_t at) { return (halfword(at) >> 11) >= 0x1D ? 4u : 2u; };
    for (std::uint32_t at = 0; at + 1 < p.code_size; at += length(at)) {
        const unsigned h = halfword(at);
        // A zero mask makes it a hint such as NOP (0xBF00), not an IT.
        if ((h & 0xFF00) != 0xBF00 || (h & 0xF) == 0) continue;  // IT: 1011 1111 cond mask
        // The lowest set mask bit ends the block: mask 1000 covers one instruction, 0001 four.
        const unsigned count = 4 - static_cast<unsigned>(__builtin_ctz(h & 0xF));
        std::uint32_t end = at + 2;
        for (unsigned k = 0; k < count && end < p.code_size; ++k) end += length(end);
        blocks.push_back({at, end});
    }
    return blocks;
}

Batch make_batch(const std::vector<std::uint64_t> &seeds, ProgramOptions options,
                 Placement placement, const std::string &path) {
    const Harness h;
    std::vector<std::uint8_t> image = harness_flash(h);
    const std::uint32_t base = h.batch - kFlash;
    put_u32(image, base + h.windows, kScratchLo);
    put_u32(image, base + h.windows + 4, kScratchLo + kScratchSize);
    put_u32(image, base + h.windows + 8, kStackWindowLo);
    put_u32(image, base + h.windows + 12, kStackWindowHi);
    const std::uint32_t table = h.batch + h.entries;
    // Room for all seeds and a closing entry, fixed before any code is placed: 150 seeds take 151
    // entries, even if some are skipped later.
    const auto table_end = static_cast<std::uint32_t>(table + (seeds.size() + 1) * h.size);
    put_u32(image, table_end - kFlash - 4, 0);  // the closing entry, PC 0

    Batch batch;
    batch.path = path;
    // `options` is this function's own copy, so the caller's stays as it was.
    options.exit = h.exit;
    std::uint32_t cursor = table_end;
    for (const std::uint64_t seed : seeds) {
        options.origin = cursor;
        Program p = make_program(seed, options);
        const std::uint32_t at = place(cursor, p, placement);
        // The cursor stays put and no entry is used, so the batch can hold fewer programs than
        // seeds.
        if (at == 0) continue;  // no IT block to put across a page
        options.origin = at;
        p = make_program(seed, options);
        if (at + p.bytes.size() > h.batch_end)
            throw std::runtime_error(fmt::format("batch of {} programs: full at seed {} (0x{:08x})",
                                                 seeds.size(), seed, at));
        // The index is the number of programs placed so far, so this must come before the
        // push_back.
        put_entry(image,
                  table + static_cast<std::uint32_t>(batch.programs.size()) * h.size - kFlash, h,
                  seed, p);
        image.resize(std::max<std::size_t>(image.size(), at + p.bytes.size() - kFlash));
        std::memcpy(image.data() + (at - kFlash), p.bytes.data(), p.bytes.size());
        // Taken before p is moved from on the next line.
        cursor = at + static_cast<std::uint32_t>(p.bytes.size());
        batch.programs.push_back({seed, std::move(p)});
    }
    // Skipped seeds leave the table shorter: the entry after the last one closes it.
    put_u32(image,
            table + static_cast<std::uint32_t>(batch.programs.size()) * h.size + h.pc - kFlash, 0);
    write_elf(path, kFlash, image);
    return batch;
}

}  // namespace corvale::sim::test
