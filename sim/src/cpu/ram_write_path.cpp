// The hooks behind RamWritePath (see the header). Unicorn's shared library calls its TLB fill and
// its translator through its own exported symbols, so definitions of the same names in the program
// come first; each passes the call on to the library's own function (dlsym RTLD_NEXT) and adds
// its step after it. Signatures are those of Unicorn 2.0.1's ARM build (target_ulong 32 bits,
// hwaddr 64 bits, MemTxAttrs a 32-bit bit-field word passed by value).
#include "cpu/ram_write_path.h"

#include <dlfcn.h>
#include <unicorn/unicorn.h>

#include <algorithm>
#include <cstdlib>

namespace corvale::sim {
namespace {

thread_local RamWritePath *active = nullptr;

constexpr int kPageWrite = 2;  // QEMU's PAGE_WRITE

template <typename F>
F library_function(const char *name) {
    void *f = dlsym(RTLD_NEXT, name);
    if (!f) std::abort();  // the library exports it, or this program would not have linked
    return reinterpret_cast<F>(f);
}

}  // namespace

RamWritePath::RamWritePath(std::uint32_t base, std::uint32_t size, std::uint32_t page_size)
    : base_(base),
      size_(size),
      page_size_(page_size),
      code_(size / page_size),
      cleared_(size / page_size) {}

bool RamWritePath::supported() {
    // 2.0.1 (any extra tag): later releases mark pages dirty themselves or have other layouts.
    return (uc_version(nullptr, nullptr) >> 8) == 0x020001;
}

RamWritePath::Active::Active(RamWritePath &path) : previous_(active) {
    static const bool ok = supported();
    if (ok) active = &path;
}

RamWritePath::Active::~Active() {
    active = previous_;
}

bool RamWritePath::code_translated(std::uint32_t pc) {
    // A block ends in its first page or in the next one (an instruction across the boundary).
    bool flush = false;
    for (const std::uint32_t a : {pc, pc + page_size_}) {
        if (a - base_ >= size_) continue;
        const std::size_t page = (a - base_) / page_size_;
        code_[page] = true;
        if (cleared_[page]) flush = true;
    }
    if (flush) std::fill(cleared_.begin(), cleared_.end(), false);
    return flush;
}

bool RamWritePath::may_clear(std::uint32_t address, std::uint32_t size) {
    // A region smaller than a page is looked up again on every access: never cleared.
    if (size < page_size_ || address % page_size_ != 0 || address - base_ >= size_) return false;
    const std::size_t page = (address - base_) / page_size_;
    if (code_[page]) return false;
    cleared_[page] = true;
    ++cleared_entries_;
    return true;
}

bool RamWritePath::holds_code(std::uint32_t address, std::uint32_t size) const {
    if (size == 0 || address - base_ >= size_) return false;
    const std::size_t last =
        std::min<std::size_t>((address - base_ + size - 1) / page_size_, code_.size() - 1);
    for (std::size_t page = (address - base_) / page_size_; page <= last; ++page)
        if (code_[page]) return true;
    return false;
}

std::uint64_t RamWritePath::code_pages() const {
    return static_cast<std::uint64_t>(std::count(code_.begin(), code_.end(), true));
}

}  // namespace corvale::sim

// --- the hooks: Unicorn's own names, C linkage ---
extern "C" {

struct CPUState;
struct TranslationBlock;
struct MemTxAttrs {
    std::uint32_t bits;
};

void tlb_set_dirty_arm(CPUState *cpu, std::uint32_t vaddr);
void tlb_flush_arm(CPUState *cpu);

// Fills a TLB entry; for a writable RAM page the library always sets the "not dirty" flag.
void tlb_set_page_with_attrs_arm(CPUState *cpu, std::uint32_t vaddr, std::uint64_t paddr,
                                 MemTxAttrs attrs, int prot, int mmu_idx, std::uint32_t size) {
    using Fill =
        void (*)(CPUState *, std::uint32_t, std::uint64_t, MemTxAttrs, int, int, std::uint32_t);
    static const Fill fill = corvale::sim::library_function<Fill>("tlb_set_page_with_attrs_arm");
    fill(cpu, vaddr, paddr, attrs, prot, mmu_idx, size);
    using corvale::sim::active;
    // M-profile memory is mapped flat (vaddr == paddr). tlb_set_dirty drops the flag only from
    // an entry that carries nothing else (no MMIO, watchpoint or discard bit).
    if (active && (prot & corvale::sim::kPageWrite) && vaddr == paddr &&
        active->may_clear(vaddr, size)) {
        tlb_set_dirty_arm(cpu, vaddr);
    }
}

// Translates a block at pc: from then on stores to its pages must be checked again.
TranslationBlock *tb_gen_code_arm(CPUState *cpu, std::uint32_t pc, std::uint32_t cs_base,
                                  std::uint32_t flags, int cflags) {
    using Gen = TranslationBlock *(*)(CPUState *, std::uint32_t, std::uint32_t, std::uint32_t, int);
    static const Gen gen = corvale::sim::library_function<Gen>("tb_gen_code_arm");
    TranslationBlock *tb = gen(cpu, pc, cs_base, flags, cflags);
    if (corvale::sim::active && corvale::sim::active->code_translated(pc)) tlb_flush_arm(cpu);
    return tb;
}

}  // extern "C"
