// Instruction decode for the board: each instruction is decoded once with Capstone (Thumb,
// M-class), when Unicorn first runs the block that holds it, into a flat table indexed by
// address (flash, its alias at 0, and RAM). A block keeps its summed cost and flags, so the
// per-block hook does O(1) work; walks inside a block (the cycle of an instruction, stores in a
// poll loop) go through the table.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "chip/memory_map.h"
#include "cpu/thumb_ops.h"

namespace corvale::sim {

struct Insn {
    enum Flag : std::uint16_t {
        kBranch = 1 << 0,    // may write the PC
        kLoad = 1 << 1,      // reads data memory
        kStore = 1 << 2,     // writes data memory
        kFp = 1 << 3,        // a floating-point (CP10/CP11) instruction
        kSelfLoop = 1 << 4,  // an unconditional branch to itself
        kSpWrite = 1 << 5,   // changes SP
        kInvalid = 1 << 6,   // Capstone could not decode it
        kSystem = 1 << 7,    // SVC, BKPT, UDF, MSR, CPS, WFI/WFE/SEV: not a plain computation
        kSleep = 1 << 8,     // WFI, WFE, SEV: the board performs them
        kMask = 1 << 9,      // MSR, CPS: may change what exception can be taken
        // Checks the board makes before the instruction runs, as Unicorn does not
        // (cpu/usage_faults.cpp): a UsageFault UNALIGNED unless its access is word-aligned
        // (halfword for LDREXH/STREXH), always; unless aligned to its width, while CCR.UNALIGN_TRP
        // is set; DIVBYZERO when its divisor (the `index` register) is 0, while CCR.DIV_0_TRP is.
        kAligned = 1 << 10,
        kUnalignable = 1 << 11,
        kDivide = 1 << 12,
        // VCVT from fixed-point to floating-point, which rounds to nearest whatever FPSCR says
        // and Unicorn rounds by FPSCR (cpu/fixed_to_float.cpp).
        kFixedToFloat = 1 << 13,
        // MSR to MSP or PSP, which Unicorn writes with bits 1:0 (cpu/stack_pointer.cpp).
        kStackMsr = 1 << 14,
        // Any other write to SP whose value may have bits 1:0 set, which Unicorn keeps: cleared
        // by a hook after it (cpu/stack_pointer.cpp), armed with the kChecked kinds.
        kSpAlign = 1 << 15,
        kChecked = kAligned | kUnalignable | kDivide | kSpAlign,
    };
    enum class Mem : std::uint8_t { None, Single, Ascending, Descending };

    std::uint32_t address = 0;
    std::uint8_t size = 0;  // 0: not decoded
    std::uint8_t cost = 1;
    std::uint16_t flags = 0;
    // The data access, in Unicorn register ids (0: none), for telling which instruction made it.
    Mem mem = Mem::None;
    std::uint8_t cond = 0;    // Capstone condition code; 0 or 15 (AL): unconditional
    int base = 0, index = 0;  // registers
    std::int32_t disp = 0;
    std::uint8_t shift = 0;    // left shift of the index
    bool subtract = false;     // index subtracted
    bool post_index = false;   // the address is the base as it stands
    std::uint8_t width = 0;    // bytes a Single access covers (LDRD: 8); per register otherwise
    std::uint8_t count = 0;    // registers of a multiple transfer
    std::uint16_t writes = 0;  // the core registers it writes, r0 as bit 0

    bool has(std::uint16_t f) const { return (flags & f) != 0; }
    // The alignment its data access needs to take no UsageFault, for the kAligned and
    // kUnalignable kinds: 4, or its width (2 for LDREXH/STREXH and, as kUnalignable, halfwords).
    unsigned alignment() const {
        if (mem != Mem::Single) return 4;
        return width == 8 ? 4u : width;
    }
};

struct Block {
    std::uint32_t start = 0, end = 0;  // [start, end)
    std::uint32_t cost = 0;            // cycles of all its instructions, no branch refill
    std::uint32_t count = 0;           // instructions
    std::uint16_t flags = 0;           // OR of its instructions' flags
    bool ends_in_branch = false;
    bool self_loop = false;  // its first instruction branches to itself
    // What the board's own run of hot code reads at every block, together at the front.
    bool runnable = false;  // made only of instructions the board can run itself (ops, fast)
    // The blocks run after this one last time (flash only: RAM code is checked for rewrites on
    // every run), so that the block hook need not look them up again.
    mutable std::array<const Block *, 2> successors{};
    std::vector<FastOp> fast;         // its ops in the inner loop's shape
    std::vector<std::uint8_t> bytes;  // RAM blocks: the code as decoded, to notice rewrites

    // Its instructions in order, with the cost and count of those before each: walks inside
    // the block (an access's instruction, its cycle, stores since the last access) read these
    // instead of going through the decode table.
    struct Step {
        std::uint32_t address;
        std::uint32_t cost_before, count_before;
        // Its data access is aligned whatever the registers held at the block's start (its base
        // comes from a literal earlier in the block): no alignment check is needed. (Here, in
        // what would be padding: the interpreter indexes steps, and 32 bytes stay 32.)
        bool aligned = false;
        const Insn *insn;
        // When, from this step to the block's end, exactly one instruction loads (stores) and it
        // makes a single access: its step. Every load (store) the block makes from here on is
        // then that instruction's, at the address its operands give. -1 otherwise.
        std::int32_t sole_load = -1, sole_store = -1;
    };
    static_assert(sizeof(Step) == 32);
    std::vector<Step> steps;
    // Flash blocks made only of instructions the board can run itself: those, one per step.
    std::vector<Op> ops;
    mutable std::uint32_t visits = 0;        // times Unicorn entered it
    mutable std::uint8_t short_runs = 0;     // times the board ran few blocks from here
    mutable std::uint16_t checks_armed = 0;  // the Insn::kChecked kinds hooked in it

    // The first step at or after `address`, steps.size() if none. `hint` (updated) is where
    // the previous look-up ended: walks inside a block mostly move forward a step at a time.
    std::size_t step_at_or_after(std::uint32_t address, std::size_t &hint) const;
    // Decoder::span(start, to) for start <= to <= end; false (nothing set) for any other `to`.
    bool span_to(std::uint32_t to, std::uint32_t &cost, std::uint32_t &count,
                 std::size_t &hint) const;
    // Decoder::any(from, to, mask) as 1 or 0 where both lie in [start, end] and `from` is one
    // of its instructions (or its end); -1 elsewhere.
    int any(std::uint32_t from, std::uint32_t to, std::uint16_t mask, std::size_t &hint) const;
};

class Decoder {
  public:
    // The decoder reads code straight from the board's flash and RAM buffers.
    Decoder(const std::uint8_t *flash, std::uint32_t flash_size, const std::uint8_t *ram,
            std::uint32_t ram_size);
    ~Decoder();
    Decoder(const Decoder &) = delete;
    Decoder &operator=(const Decoder &) = delete;

    // The block Unicorn is about to run; decoded on first sight (RAM: again if rewritten).
    const Block &block(std::uint32_t start, std::uint32_t size) {
        const Block *b = known(start, size);
        return b ? *b : decode_block(start, size, 0);
    }
    // The block if decoded already (and, in RAM, its code unchanged); nullptr if not.
    const Block *known(std::uint32_t start, std::uint32_t size);
    // Decodes the block, its instructions in the IT block `itstate` (ITSTATE at its start, 0
    // outside one) says they are in, as Capstone decodes them after the IT instruction: each
    // with its condition, a narrow flag-setting form as the one that sets none.
    const Block &decode_block(std::uint32_t start, std::uint32_t size, unsigned itstate);
    // A flash block seen lately that starts at `start` and ends in a branch: as Unicorn
    // translates code there (a block cut short by a stop address ends elsewhere). nullptr if none.
    const Block *seen_at(std::uint32_t start) const {
        const Block *b = recent_[(start >> 1) & (recent_.size() - 1)];
        return b && b->start == start && b->ends_in_branch &&
                       start - chip::kFlash.base < flash_size_
                   ? b
                   : nullptr;
    }
    // A runnable block as the board's engine runs it when it is entered inside an IT block
    // with `remaining` instructions of it to come (ITSTATE in xPSR, as Unicorn starts a block
    // after a 1 KB boundary): its first instructions on the general path, which honours
    // ITSTATE, where the decode alone would run them unconditionally or setting flags. nullptr
    // when the IT block reaches past the block's end.
    const Block *entered_in_it(const Block &b, unsigned remaining);
    // The instruction at `address`, decoded on demand; nullptr outside flash and RAM.
    const Insn *at(std::uint32_t address);

    // Sum of costs and instruction count of [from, to) (instruction boundaries).
    void span(std::uint32_t from, std::uint32_t to, std::uint32_t &cost, std::uint32_t &count);
    // Whether any instruction in [from, to) has one of `mask`'s flags.
    bool any(std::uint32_t from, std::uint32_t to, std::uint16_t mask);

    std::string disassemble(std::uint32_t address);  // "ldr r1, [r0]" or "(undecodable)"
    void clear();                                    // forget everything (new image)
    bool has_ram_code() const { return ram_code_; }  // a block in RAM was decoded

  private:
    std::uint32_t normalize(std::uint32_t address) const;
    Insn *slot(std::uint32_t address);
    const std::uint8_t *code(std::uint32_t address, std::uint32_t size) const;
    void decode_range(std::uint32_t start, std::uint32_t size, unsigned itstate = 0);
    void prove_aligned(Block &b) const;  // sets Step::aligned

    const std::uint8_t *flash_, *ram_;
    std::uint32_t flash_size_, ram_size_;
    std::size_t handle_ = 0;                     // csh
    std::vector<Insn> flash_table_, ram_table_;  // one slot per halfword
    std::unordered_map<std::uint64_t, Block> blocks_;
    std::unordered_map<std::uint64_t, Block> in_it_blocks_;  // entered_in_it's, by start and size
    std::array<Block *, 4096> recent_{};
    bool fresh_ = true;  // nothing decoded since construction or the last clear()
    bool ram_code_ = false;
};

inline std::size_t Block::step_at_or_after(std::uint32_t address, std::size_t &hint) const {
    const std::size_t n = steps.size();
    std::size_t k = hint < n && steps[hint].address <= address ? hint : 0;
    if (n - k > 16 && steps[k + 16].address < address) {
        const auto it =
            std::lower_bound(steps.begin() + static_cast<std::ptrdiff_t>(k), steps.end(), address,
                             [](const Step &s, std::uint32_t a) { return s.address < a; });
        k = static_cast<std::size_t>(it - steps.begin());
    } else {
        while (k < n && steps[k].address < address) ++k;
    }
    hint = k;
    return k;
}

inline bool Block::span_to(std::uint32_t to, std::uint32_t &c, std::uint32_t &n,
                           std::size_t &hint) const {
    if (to < start || to > end) return false;
    // The instructions that start before `to`, as Decoder::span walks them from the start.
    const std::size_t k = step_at_or_after(to, hint);
    if (k < steps.size()) {
        c = steps[k].cost_before;
        n = steps[k].count_before;
    } else {
        c = cost;
        n = count;
    }
    return true;
}

inline int Block::any(std::uint32_t from, std::uint32_t to, std::uint16_t mask,
                      std::size_t &hint) const {
    if (from < start || from > end || to > end) return -1;
    std::size_t k = step_at_or_after(from, hint);
    if (k < steps.size() ? steps[k].address != from : from != end) return -1;
    for (; k < steps.size() && steps[k].address < to; ++k)
        if (steps[k].insn->has(mask)) return 1;
    return 0;
}

// Unicorn's id for a Capstone ARM register, 0 if it has none here.
int unicorn_register(int capstone_reg);

}  // namespace corvale::sim
