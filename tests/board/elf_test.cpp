// Bad firmware files: each kind of failure is its own ElfError kind with a one-line message.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "board/elf_image.h"
#include "corvale/sim/board.h"
#include "paths.h"

namespace corvale::sim {
namespace {

// The first test damages copies of a good image, or supplies text or no file at all, and loads
// each on a fresh Board, expecting an ElfError whose text names the path. The helpers read and
// patch raw ELF32 fields without bounds checks, so callers must keep offsets inside the buffer.
// The second test loads the real firmware as an ElfImage and checks lookups from name to address
// and back.
std::vector<char> read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string write_temp(const std::string &name, const std::vector<char> &bytes) {
    const auto path = std::filesystem::temp_directory_path() / ("corvale-board-" + name);
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before the path reaches a loader.
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

std::uint32_t u32(const std::vector<char> &b, std::size_t at) {
    std::uint32_t v;
    // memcpy permits unaligned offsets; the bytes are taken in host order, which matches the file
    // on a little-endian host.
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

void put_u32(std::vector<char> &b, std::size_t at, std::uint32_t v) {
    std::memcpy(b.data() + at, &v, 4);
}

// The first PT_LOAD program header's offset in an ELF32 file.
std::size_t first_load_header(const std::vector<char> &b) {
    const std::uint32_t phoff = u32(b, 0x1C);
    std::uint16_t phentsize, phnum;
    std::memcpy(&phentsize, b.data() + 0x2A, 2);
    std::memcpy(&phnum, b.data() + 0x2C, 2);
    for (unsigned i = 0; i < phnum; ++i) {
        // Type 1 is PT_LOAD. With phoff 52 and phentsize 32, the second header is read at 84.
        if (u32(b, phoff + i * phentsize) == 1) return phoff + i * phentsize;
    }
    // Zero can mean "none found" because the ELF header itself occupies offset 0.
    return 0;
}

TEST(ElfErrors, EachBadFileGetsItsKindAndOneLine) {
    const std::vector<char> good = read_file(corvale::test::test_image("board_core"));
    ASSERT_GT(good.size(), 0x40u);

    // The kept half still holds the magic and machine field, so the expected kind is Malformed,
    // not NotArm.
    std::vector<char> truncated(good.begin(),
                                good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
    std::vector<char> wrong_machine = good;
    wrong_machine[0x12] = 62;  // EM_X86_64
    wrong_machine[0x13] = 0;
    std::vector<char> outside = good;
    const std::size_t ph = first_load_header(outside);
    ASSERT_NE(ph, 0u);
    // Both addresses move, so the segment lies outside flash and RAM whichever one places it.
    put_u32(outside, ph + 8, 0x3000'0000);   // p_vaddr
    put_u32(outside, ph + 12, 0x3000'0000);  // p_paddr
    const std::string text = "not an ELF file at all\n";

    struct Case {
        const char *name;
        std::string path;
        ElfError::Kind kind;
    };
    const Case cases[] = {
        {"missing", "/nonexistent/corvale.elf", ElfError::Kind::Missing},
        {"truncated", write_temp("truncated.elf", truncated), ElfError::Kind::Malformed},
        {"wrong machine", write_temp("x86.elf", wrong_machine), ElfError::Kind::NotArm},
        {"text file", write_temp("text.elf", {text.begin(), text.end()}), ElfError::Kind::NotArm},
        {"does not fit", write_temp("outside.elf", outside), ElfError::Kind::DoesNotFit},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Board board;
        try {
            board.load_elf(c.path);
            // Reached only if the load returns; without it, a wrongly accepted file would pass.
            ADD_FAILURE() << "loaded";
        } catch (const ElfError &e) {
            EXPECT_EQ(e.kind(), c.kind) << e.what();
            const std::string message = e.what();
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
            EXPECT_NE(message.find(c.path), std::string::npos) << message;
        }
    }
}

TEST(ElfImage, SymbolsAreFoundByNameAndAddressesNameTheirFunction) {
    const ElfImage image =
        ElfImage::load(corvale::test::firmware_elf(),
                       {{"flash", 0x0800'0000, 512 * 1024}, {"RAM", 0x2000'0000, 128 * 1024}});
    const auto main = image.find("main");
    ASSERT_TRUE(main.has_value());
    EXPECT_EQ(*main & 1u, 0u) << "function addresses without the Thumb bit";
    // Two bytes past the start is inside main, so the lookup must match a range, not just an entry
    // address.
    EXPECT_EQ(image.function_at(*main + 2), "main");
    // Every vector but reset is a weak alias of Default_Handler: the handler's own name wins.
    const auto handler = image.find("HardFault_Handler");
    ASSERT_TRUE(handler.has_value());
    EXPECT_EQ(image.function_at(*handler), "Default_Handler");
    EXPECT_TRUE(image.find("__sbrk_heap_end").has_value()) << "local symbols are read too";
    EXPECT_EQ(image.function_at(0x2000'0000), "");
}

}  // namespace
}  // namespace corvale::sim
