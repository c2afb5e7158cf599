// Where the link description puts everything: regions, section order, the link-time symbols
// the reset sequence and _sbrk read, their invariants, and the heap-and-stack reservation.

#include <elf.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>

#include "images.h"

namespace corvale::test {
namespace {

// Loads the image named by the parameter before each test and offers lookups on it. The tests
// compare section headers, symbols and segments of that one file with each other and with the
// chip's memory map, so nothing is run here.
class MemoryLayoutTest : public testing::TestWithParam<ImageCase> {
  protected:
    void SetUp() override { elf_.emplace(GetParam().path); }
    const ElfFile &elf() const { return *elf_; }

    // Throws when the section is missing, which GoogleTest reports as a failure of the running
    // test. Where a section may rightly be absent, ask elf().section() and check for null instead.
    const ElfSection &section(const char *name) const {
        const ElfSection *s = elf().section(name);
        if (s == nullptr) throw std::runtime_error(std::string("no section ") + name);
        return *s;
    }
    // The address one past the last byte, so it equals the start of a section that follows without
    // a gap.
    std::uint32_t end_of(const char *name) const {
        return section(name).address + section(name).size;
    }

  private:
    // Optional because the path is known only through GetParam(); it is filled in SetUp, and elf()
    // must not be used before that.
    std::optional<ElfFile> elf_;
};

TEST_P(MemoryLayoutTest, AllocatedSectionsComeInOrderAndInTheirRegion) {
    struct Expected {
        const char *name;
        bool in_flash;
        bool required;
    };
    // The order of this list is itself the expectation. Sections marked as not required may be
    // missing, but when present they must stand at this place.
    const std::vector<Expected> order = {
        {".isr_vector", true, true},
        {".text", true, true},
        {".rodata", true, false},
        {".ARM.extab", true, false},
        {".ARM", true, false},
        {".preinit_array", true, false},
        {".init_array", true, true},
        {".fini_array", true, true},
        {".data", false, false},
        {".bss", false, true},
        {"._user_heap_stack", false, true},
    };

    std::uint32_t previous_address = 0;
    // Index 0 is the reserved null entry of an ELF section table, so the first real section always
    // compares greater.
    std::uint32_t previous_index = 0;
    std::string previous = "(start)";
    for (const auto &want : order) {
        SCOPED_TRACE(want.name);
        const ElfSection *s = elf().section(want.name);
        // A missing section leaves the previous values alone, so the next one is compared with the
        // last section that was found.
        if (s == nullptr) {
            EXPECT_FALSE(want.required) << "missing section";
            continue;
        }
        // The allocation flag is only demanded of sections with content; an empty one takes no
        // memory.
        if (s->size > 0) {
            EXPECT_TRUE(s->flags & SHF_ALLOC);
        }
        EXPECT_GT(s->index, previous_index) << "section header comes before " << previous;
        // previous_address is the end of the section before, so this rules out overlap as well as
        // a wrong order. The step from flash to RAM passes too, since RAM has the higher
        // addresses.
        EXPECT_GE(s->address, previous_address) << "placed below " << previous;
        const std::uint32_t lo = want.in_flash ? kFlashStart : kRamStart;
        const std::uint32_t hi = want.in_flash ? kFlashEnd : kRamEnd;
        EXPECT_GE(s->address, lo);
        // The end is exclusive, so a section may fill its region to the last byte and end exactly
        // at hi.
        EXPECT_LE(s->address + s->size, hi);
        previous_address = s->address + s->size;
        previous_index = s->index;
        previous = want.name;
    }

    // Nothing allocated and non-empty lies outside the list (an orphan section, say).
    for (const auto &s : elf().sections()) {
        if (!(s.flags & SHF_ALLOC) || s.size == 0) continue;
        bool listed = false;
        for (const auto &want : order) listed = listed || s.name == want.name;
        EXPECT_TRUE(listed) << "unexpected allocated section " << s.name;
    }

    EXPECT_EQ(section(".isr_vector").address, kFlashStart);
    // 102 vector table entries of 4 bytes each. One entry more or less changes the size, and
    // inside the table it would shift every handler behind it.
    EXPECT_EQ(section(".isr_vector").size, 408u);
    EXPECT_EQ(section(".data").address, kRamStart);
}

TEST_P(MemoryLayoutTest, FixedSymbolsHaveTheirValues) {
    // The start of RAM plus 128 KB, one past the last RAM byte: the Cortex-M stack grows down and
    // decrements before it stores.
    EXPECT_EQ(elf().value("_estack"), 0x20020000u);
    EXPECT_EQ(elf().value("_sdata"), 0x20000000u);
    EXPECT_EQ(elf().value("_Min_Heap_Size"), 0x200u);
    EXPECT_EQ(elf().value("_Min_Stack_Size"), 0x400u);
    // The two sizes are absolute values, not addresses of anything.
    EXPECT_EQ(elf().symbol("_Min_Heap_Size")->section, SHN_ABS);
    EXPECT_EQ(elf().symbol("_Min_Stack_Size")->section, SHN_ABS);
    // Both sides may carry the Thumb bit, so it is masked off to compare addresses; the next check
    // then demands it of the entry point on its own.
    EXPECT_EQ(code_address(elf().entry()), code_address(elf().value("Reset_Handler")));
    EXPECT_EQ(elf().entry() & 1u, 1u) << "entry point must be Thumb code";
}

TEST_P(MemoryLayoutTest, BoundingSymbolsMatchTheirSections) {
    // A symbol listed twice ties two sections together: _end must be both the end of .bss and the
    // start of ._user_heap_stack, which leaves no room for a gap between them. _sbss does the same
    // for .data and .bss.
    const struct {
        const char *symbol;
        std::uint32_t expected;
    } cases[] = {
        {"_etext", end_of(".text")},
        {"_sdata", section(".data").address},
        {"_edata", end_of(".data")},
        {"_sbss", section(".bss").address},
        {"_ebss", end_of(".bss")},
        {"__bss_start__", section(".bss").address},
        {"__bss_end__", end_of(".bss")},
        {"_end", end_of(".bss")},
        {"_end", section("._user_heap_stack").address},
        {"_sbss", end_of(".data")},  // .bss directly after .data
        {"__init_array_start", section(".init_array").address},
        {"__init_array_end", end_of(".init_array")},
        {"__fini_array_end", end_of(".fini_array")},
        {"_sidata", end_of(".fini_array")},  // the load image follows .fini_array
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.symbol);
        EXPECT_EQ(elf().value(c.symbol), c.expected);
    }
    // The unwinding and pre-initialiser bounds must exist even where the sections are empty.
    EXPECT_LE(elf().value("__exidx_start"), elf().value("__exidx_end"));
    EXPECT_LE(elf().value("__preinit_array_start"), elf().value("__preinit_array_end"));
    EXPECT_LE(elf().value("__preinit_array_end"), elf().value("__init_array_start"));
}

TEST_P(MemoryLayoutTest, CopyAndClearBoundsAreWordAligned) {
    // Stepping through memory in whole words from an aligned start can only land on an aligned
    // end; a bound off by 1 to 3 bytes would be missed or would touch the neighbouring bytes.
    for (const char *name : {"_sidata", "_sdata", "_edata", "_sbss", "_ebss"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(elf().value(name) % 4, 0u);
    }
}

TEST_P(MemoryLayoutTest, HeapAndStackReservationFitsBelowTheStackTop) {
    const ElfSection &reserve = section("._user_heap_stack");
    EXPECT_EQ(reserve.type, static_cast<std::uint32_t>(SHT_NOBITS)) << "must take no image space";
    EXPECT_EQ(reserve.size, 0x600u);
    EXPECT_LE(elf().value("_end") + 0x600u, elf().value("_estack"));
}

TEST_P(MemoryLayoutTest, DataLoadImageSitsInFlashWithTheSameLength) {
    const std::uint32_t size = elf().value("_edata") - elf().value("_sdata");
    const std::uint32_t load = elf().value("_sidata");
    EXPECT_LE(load + size, kFlashEnd);
    // The flash limit is checked before this return, so it holds for an empty .data as well.
    if (size == 0) return;  // an empty .data has no load image to compare
    bool found = false;
    for (const auto &seg : elf().segments()) {
        // The segment for .data is the one whose run address is _sdata. Its physical address is
        // where the bytes lie in flash, and that is what must match _sidata.
        if (seg.type != PT_LOAD || seg.vaddr != elf().value("_sdata")) continue;
        found = true;
        EXPECT_EQ(seg.paddr, load) << ".data must load from _sidata";
        EXPECT_EQ(seg.filesz, size) << "the load image must be as long as .data";
    }
    EXPECT_TRUE(found) << "no loadable segment starts at _sdata";
}

TEST_P(MemoryLayoutTest, NoStaticConstructorsOfOurs) {
    // One entry is one 4-byte pointer. The checks below make sure that it points to frame_dummy
    // from the compiler's start-up objects and not to a constructor.
    EXPECT_EQ(section(".init_array").size, 4u) << "only the toolchain's own entry";
    const std::uint32_t entry = elf().read_u32(section(".init_array").address);
    const ElfSymbol *frame_dummy = elf().symbol("frame_dummy");
    ASSERT_NE(frame_dummy, nullptr);
    // Compared without masking: the table entry and the function symbol both carry the Thumb bit.
    EXPECT_EQ(entry, frame_dummy->value);
    const ElfSection *preinit = elf().section(".preinit_array");
    if (preinit != nullptr) {
        EXPECT_EQ(preinit->size, 0u);
    }
    // GCC gives the functions that run a source file's static constructors these prefixes, so the
    // symbol table would show one even if it were not reached through .init_array.
    for (const auto &s : elf().symbols()) {
        EXPECT_NE(s.name.rfind("_GLOBAL__sub_I_", 0), 0u) << s.name;
        EXPECT_NE(s.name.rfind("_GLOBAL__I_", 0), 0u) << s.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Images, MemoryLayoutTest, testing::ValuesIn(linked_images()), image_label);

// The flashable binary is what the chip sees: the vector table at its start and the load image
// of .data, byte for byte, where the reset sequence copies it from.
TEST(FlashBinary, HoldsVectorTableAndDataLoadImage) {
    const ElfFile elf(firmware_elf());
    std::ifstream in(build_file("corvale.bin"), std::ios::binary);
    ASSERT_TRUE(in) << "build/corvale.bin missing";
    const std::vector<std::uint8_t> bin((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());

    const ElfSection *vectors = elf.section(".isr_vector");
    const ElfSection *data = elf.section(".data");
    ASSERT_NE(vectors, nullptr);
    ASSERT_NE(data, nullptr);
    // Must hold before the comparison below, which reads as many bytes from the binary as the
    // vector table has and would otherwise run past its end.
    ASSERT_GE(bin.size(), vectors->bytes.size());
    EXPECT_TRUE(std::equal(vectors->bytes.begin(), vectors->bytes.end(), bin.begin()));

    // The binary begins at the first flash address, so a file offset is the address less
    // 0x08000000: a _sidata of 0x08001234 would lie at offset 0x1234.
    const std::uint32_t offset = elf.value("_sidata") - kFlashStart;
    // An exact size proves that nothing follows the load image, and it also keeps the comparison
    // of .data within the binary.
    ASSERT_EQ(bin.size(), offset + data->size) << "the load image must end the binary";
    EXPECT_TRUE(std::equal(data->bytes.begin(), data->bytes.end(), bin.begin() + offset));
}

}  // namespace
}  // namespace corvale::test
