// Fast guest stores to RAM under Unicorn 2.0.1.
//
// QEMU keeps a "not dirty" flag on the TLB entry of a writable page only while that page holds
// translated code: the flag sends stores through a slow path that looks for code to invalidate,
// and QEMU drops it once the page is known to hold none. Unicorn 2.0.1 stubs out QEMU's dirty
// memory bitmap, so the flag is set on every writable page and never dropped: every store to RAM
// takes the slow path, which allocates and frees a page collection each time (about 300 ns a
// store instead of a few).
//
// While a RamWritePath is active (around uc_emu_start, on the running thread), the board's
// library hooks (ram_write_path.cpp) keep track of the pages Unicorn translates code from and,
// when Unicorn fills a TLB entry for a page of the writable range that holds none, drop the flag
// as QEMU would. Stores there take the inline path; a page that gets code keeps the flag (the TLB
// is flushed once so that entries already cleared pick it up again), so code rewritten in RAM is
// still retranslated. Other libraries than the one this was written against, and Unicorn
// instances with no active RamWritePath, run unchanged.
#pragma once

#include <cstdint>
#include <vector>

namespace corvale::sim {

class RamWritePath {
  public:
    // [base, base + size): memory mapped writable; pages of `page_size` bytes (a power of two).
    RamWritePath(std::uint32_t base, std::uint32_t size, std::uint32_t page_size);

    // Whether the linked Unicorn is the version these hooks know; if not, they stay out of the way.
    static bool supported();

    // Makes this path the one the hooks use on this thread for as long as it lives (when
    // supported).
    class Active {
      public:
        explicit Active(RamWritePath &path);
        ~Active();
        Active(const Active &) = delete;
        Active &operator=(const Active &) = delete;

      private:
        RamWritePath *previous_;
    };

    // Called by the hooks.
    // Unicorn translated a block at pc; true if the TLB must be flushed.
    bool code_translated(std::uint32_t pc);
    // A TLB entry for [address, address + size) is being filled: true if it may lose the flag
    // (a whole page of the range with no code), which is then noted.
    bool may_clear(std::uint32_t address, std::uint32_t size);

    // Whether Unicorn translated code from a page that [address, address + size) touches.
    bool holds_code(std::uint32_t address, std::uint32_t size) const;

    std::uint64_t cleared_entries() const { return cleared_entries_; }
    std::uint64_t code_pages() const;

  private:
    std::uint32_t base_, size_, page_size_;
    std::vector<bool> code_;     // per page: Unicorn translated code from it
    std::vector<bool> cleared_;  // per page: an entry lost its flag since the last flush
    std::uint64_t cleared_entries_ = 0;
};

}  // namespace corvale::sim
