/*
 * Assembles a tiny ELF executable in memory and writes byte or text files for tests to pass to the
 * command. The image is laid out strictly in sequence: file header, one program header, then the
 * payload. Since each field is appended with no seeking back, the order of the calls is the file
 * format itself. The spec picks field width and byte order, and truncation comes last so that the
 * headers still describe the whole segment.
 */
#include "elf_builder.h"

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace corvale::test {

namespace {

class Writer {
  public:
    explicit Writer(bool big_endian) : big_(big_endian) {}
    void u8(std::uint8_t v) { bytes.push_back(v); }
    void u16(std::uint16_t v) { put(v, 2); }
    void u32(std::uint32_t v) { put(v, 4); }
    void u64(std::uint64_t v) { put(v, 8); }
    void word(bool wide, std::uint64_t v) { wide ? u64(v) : u32(static_cast<std::uint32_t>(v)); }
    std::vector<std::uint8_t> bytes;

  private:
    // Emits the low n bytes of v. For 0x0102 and n = 2, big-endian shifts by 8 then 0 and gives 01
    // 02; little-endian gives 02 01.
    void put(std::uint64_t v, unsigned n) {
        for (unsigned i = 0; i < n; ++i) {
            bytes.push_back(static_cast<std::uint8_t>(v >> (8 * (big_ ? n - 1 - i : i))));
        }
    }
    bool big_;
};

}  // namespace

std::vector<std::uint8_t> make_elf(const ElfSpec &spec) {
    // Vector table (SP, reset = 0x08000009, Thumb) and "b ." at 0x08000008.
    const std::vector<std::uint8_t> payload = {0x00, 0x00, 0x02, 0x20, 0x09,
                                               0x00, 0x00, 0x08, 0xfe, 0xe7};
    const bool w = spec.elf64;
    const unsigned ehsize = w ? 64 : 52, phentsize = w ? 56 : 32;
    Writer out(spec.big_endian);
    for (char c : {'\x7f', 'E', 'L', 'F'}) out.u8(static_cast<std::uint8_t>(c));
    out.u8(w ? ELFCLASS64 : ELFCLASS32);
    out.u8(spec.big_endian ? ELFDATA2MSB : ELFDATA2LSB);
    out.u8(EV_CURRENT);
    // Seven identification bytes are already out (four magic, class, data, version); zeros pad
    // them to EI_NIDENT.
    for (int i = 7; i < EI_NIDENT; ++i) out.u8(0);
    out.u16(spec.type);
    out.u16(spec.machine);
    out.u32(EV_CURRENT);
    out.word(w, 0x0800'0009);  // entry
    out.word(w, ehsize);       // program headers right after the header
    out.word(w, 0);            // no section headers
    out.u32(0x0500'0000);      // EABI version 5
    out.u16(static_cast<std::uint16_t>(ehsize));
    out.u16(static_cast<std::uint16_t>(phentsize));
    out.u16(1);
    out.u16(w ? sizeof(Elf64_Shdr) : sizeof(Elf32_Shdr));
    out.u16(0);
    out.u16(0);
    // The payload follows both headers directly: 52 + 32 = 84 in a 32-bit file, 64 + 56 = 120 in a
    // 64-bit one.
    const std::uint64_t offset = ehsize + phentsize;
    const std::uint64_t memsz = spec.memsz ? spec.memsz : payload.size();
    out.u32(PT_LOAD);
    // The two classes order the program header differently: the flags come second in ELF64 but
    // next to last in ELF32.
    if (w) {
        out.u32(PF_R | PF_X);
        out.u64(offset);
        out.u64(spec.vaddr);
        out.u64(spec.paddr);
        out.u64(payload.size());
        out.u64(memsz);
        out.u64(4);
    } else {
        out.u32(static_cast<std::uint32_t>(offset));
        out.u32(spec.vaddr);
        out.u32(spec.paddr);
        out.u32(static_cast<std::uint32_t>(payload.size()));
        out.u32(static_cast<std::uint32_t>(memsz));
        out.u32(PF_R | PF_X);
        out.u32(4);
    }
    // Copied as raw bytes, so the payload stays little-endian even when the headers are
    // big-endian.
    out.bytes.insert(out.bytes.end(), payload.begin(), payload.end());
    // The cut is limited to the payload, so the headers survive. A cut of 3 leaves 7 of the 10
    // bytes while the file size field still says 10.
    out.bytes.resize(out.bytes.size() - std::min(spec.cut, payload.size()));
    return out.bytes;
}

void write_file(const std::string &path, const std::vector<std::uint8_t> &bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char *>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // A failed open also ends up here, because the stream stays in its failed state through the
    // write.
    if (!file) throw std::runtime_error("cannot write " + path);
}

void write_file(const std::string &path, const std::string &text) {
    write_file(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

}  // namespace corvale::test
