/*
 * Walks the direct calls outward from a root function, breadth first, and labels each measured
 * function it meets with its part. build resolves a fixed table of names to addresses through
 * ElfFacts, then disassembles one function at a time from the bytes the caller's reader supplies.
 * A measured function ends the walk on that branch, while any other function of known size is
 * queued and scanned in turn. The finished map is keyed by address with the Thumb bit clear, and
 * part_at and in_caller answer from it without the ELF file.
 */
#include "call_map.h"

#include <capstone/capstone.h>

#include <deque>
#include <set>
#include <stdexcept>

#include <fmt/format.h>

namespace corvale::bench {

namespace {

// Several names may share one part, as the three axis getters share Conversion; their figures are
// then reported together.
struct Known {
    const char *name;
    Part part;
};
// __aeabi_f2d widens each reading for "%0.2f": the processor's FPU is single precision only, so
// the promotion to double is a run-time call that belongs to formatting.
constexpr std::array<Known, 11> kKnown{{
    {"MPU9250_accelUpdate", Part::SensorRead},
    {"MPU9250_accelX", Part::Conversion},
    {"MPU9250_accelY", Part::Conversion},
    {"MPU9250_accelZ", Part::Conversion},
    {"sprintf", Part::Formatting},
    {"__aeabi_f2d", Part::Formatting},
    {"SSD1306_GotoXY", Part::TextDrawing},
    {"SSD1306_Puts", Part::TextDrawing},
    {"SSD1306_Putc", Part::TextDrawing},
    {"SSD1306_UpdateScreen", Part::Upload},
    {"delay", Part::Wait},
}};

// Owns the disassembler for one build. If the constructor throws, the destructor does not run, so
// a handle that failed to open is not closed.
struct CapstoneHandle {
    csh handle = 0;
    CapstoneHandle() {
        if (cs_open(CS_ARCH_ARM, static_cast<cs_mode>(CS_MODE_THUMB | CS_MODE_MCLASS), &handle) !=
            CS_ERR_OK)
            throw std::runtime_error("capstone: cannot open a Thumb disassembler");
        cs_option(handle, CS_OPT_DETAIL, CS_OPT_ON);
    }
    ~CapstoneHandle() { cs_close(&handle); }
};

// Targets of the direct calls (BL, BLX with an immediate) in [address, address + bytes.size()).
std::set<std::uint32_t> call_targets(csh cs, std::uint32_t address,
                                     const std::vector<std::uint8_t> &bytes) {
    // A set, because a function may call the same target from many places.
    std::set<std::uint32_t> targets;
    cs_insn *insn = cs_malloc(cs);
    const std::uint8_t *code = bytes.data();
    std::size_t size = bytes.size();
    std::uint64_t pc = address;
    while (size > 0) {
        // On success the call itself advances code, size and pc; on failure it leaves them alone,
        // so the step below must move all three together or later targets would be computed from a
        // wrong address.
        if (!cs_disasm_iter(cs, &code, &size, &pc, insn)) {
            // Literal pools sit between instructions: step over a halfword and go on.
            if (size < 2) break;
            code += 2;
            size -= 2;
            pc += 2;
            continue;
        }
        if ((insn->id == ARM_INS_BL || insn->id == ARM_INS_BLX) && insn->detail->arm.op_count > 0 &&
            insn->detail->arm.operands[0].type == ARM_OP_IMM) {
            // Capstone gives the absolute destination, not the offset. Bit 0 is cleared to match
            // the function addresses in ElfFacts.
            targets.insert(static_cast<std::uint32_t>(insn->detail->arm.operands[0].imm) & ~1u);
        }
    }
    cs_free(insn, 1);
    return targets;
}

}  // namespace

const char *part_key(Part part) {
    // Indexed by the enum's value, so the order here must follow Part, as must that of the labels
    // below.
    constexpr std::array<const char *, kPartCount> keys{"sensor_read",  "conversion", "formatting",
                                                        "text_drawing", "upload",     "wait"};
    return keys[static_cast<unsigned>(part)];
}

const char *part_label(Part part) {
    constexpr std::array<const char *, kPartCount> labels{
        "sensor read (MPU9250_accelUpdate)",       "conversion to g (6 getter calls)",
        "formatting (4 sprintf, float to double)", "text drawing (GotoXY, Puts, Putc)",
        "upload (SSD1306_UpdateScreen)",           "wait (delay 30)",
    };
    return labels[static_cast<unsigned>(part)];
}

CallMap CallMap::build(const ElfFacts &elf, const ReadBytes &read, const std::string &root) {
    std::map<std::uint32_t, Part> known;
    std::map<std::uint32_t, std::string> known_names;
    for (const Known &k : kKnown) {
        // A name the image lacks, or one that is not a function, is passed over: an image need not
        // contain the whole table.
        if (auto s = elf.find(k.name); s && s->function) {
            known[s->address] = k.part;
            known_names[s->address] = k.name;
        }
    }

    const ElfSymbol start = elf.symbol(root);
    if (!start.function || start.size == 0)
        throw std::runtime_error(fmt::format("'{}' is not a function of known size", root));

    CapstoneHandle cs;
    CallMap map;
    // The root is marked from the start, so recursion or a call back to it cannot queue it again.
    std::set<std::uint32_t> seen{start.address};
    std::deque<ElfSymbol> todo{start};
    while (!todo.empty()) {
        const ElfSymbol f = todo.front();
        todo.pop_front();
        map.callers_.emplace_back(f.address, f.address + f.size);
        for (std::uint32_t target : call_targets(cs.handle, f.address, read(f.address, f.size))) {
            // Recorded only when a call is found, so the map holds the measured functions reached,
            // not all those present in the image.
            if (auto it = known.find(target); it != known.end()) {
                map.parts_[target] = it->second;
                map.names_[target] = known_names[target];
                continue;
            }
            // A helper of the loop's own (not a measured part): look through it as well.
            const std::string name = elf.function_at(target);
            if (name.empty() || !seen.insert(target).second) continue;
            // The target must be the function's first byte; a call into the middle of one is not
            // followed.
            if (auto s = elf.find(name); s && s->address == target && s->size > 0)
                todo.push_back(*s);
        }
    }
    if (map.parts_.empty())
        throw std::runtime_error(fmt::format("'{}' calls none of the functions measured", root));
    return map;
}

// Matches a function's first address only; an address further inside it gives nullopt.
std::optional<Part> CallMap::part_at(std::uint32_t entry) const {
    auto it = parts_.find(entry);
    if (it == parts_.end()) return std::nullopt;
    return it->second;
}

bool CallMap::in_caller(std::uint32_t address) const {
    // The end is exclusive: a function at 0x08000400 of size 0x20 covers up to 0x0800041F.
    for (const auto &[begin, end] : callers_) {
        if (address >= begin && address < end) return true;
    }
    return false;
}

}  // namespace corvale::bench
