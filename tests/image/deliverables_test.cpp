// The three deliverables and what each must (not) contain: the image has no clock routine, the
// core object defines it, the main object defines the main that the image runs, and neither
// object brings a static initialiser.

#include <elf.h>
#include <gtest/gtest.h>

#include "images.h"

namespace corvale::test {
namespace {

TEST(Deliverables, ImageLeavesOutTheClockRoutine) {
    const ElfFile image(firmware_elf());
    EXPECT_EQ(image.symbol("SysClockConfig"), nullptr);
}

TEST(Deliverables, CoreObjectDefinesTheClockRoutine) {
    const ElfFile core(build_file("core.o"));
    EXPECT_EQ(core.type(), ET_REL);
    const ElfSymbol *s = core.symbol("SysClockConfig");
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->defined());
    EXPECT_EQ(s->bind, static_cast<unsigned>(STB_GLOBAL));
    EXPECT_EQ(s->type, static_cast<unsigned>(STT_FUNC));
}

TEST(Deliverables, MainObjectDefinesTheMainTheImageRuns) {
    const ElfFile main_object(build_file("main.o"));
    const ElfFile image(firmware_elf());
    EXPECT_EQ(main_object.type(), ET_REL);
    const ElfSymbol *s = main_object.symbol("main");
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->defined());
    EXPECT_EQ(s->bind, static_cast<unsigned>(STB_GLOBAL));
    EXPECT_EQ(s->type, static_cast<unsigned>(STT_FUNC));
    EXPECT_EQ(image.symbol("main")->size, s->size);
}

TEST(Deliverables, ObjectsCarryNoStaticInitialisers) {
    for (const char *name : {"main.o", "core.o"}) {
        SCOPED_TRACE(name);
        const ElfFile obj(build_file(name));
        for (const auto &s : obj.sections()) {
            EXPECT_NE(s.name.rfind(".init_array", 0), 0u) << s.name;
            EXPECT_NE(s.name.rfind(".preinit_array", 0), 0u) << s.name;
        }
    }
}

}  // namespace
}  // namespace corvale::test
