/*
 * Keeps the exception bits and priorities in tables indexed by exception number and derives from
 * them what is pending and how urgent it is. Interrupt lines come in through set_line, while
 * activate and deactivate move an exception from pending to active and out again. highest_pending
 * and execution_priority cache nothing and scan the tables on each call. Changes that may let an
 * exception be taken end in changed(); activate and clear_pending skip it, since they let nothing
 * new in.
 */
#include "periph/exception_state.h"

namespace corvale::sim {

namespace {

constexpr std::uint8_t kImplemented = 0xF0;  // priority bits 7:4

// SHCSR (ARMv7-M B3.2.13): the exception each active and pended bit stands for.
struct ShcsrBit {
    unsigned bit, exception;
};
constexpr ShcsrBit kShcsrActive[] = {{0, 4}, {1, 5}, {3, 6}, {7, 11}, {8, 12}, {10, 14}, {11, 15}};
constexpr ShcsrBit kShcsrPended[] = {{12, 6}, {13, 4}, {14, 5}, {15, 11}};
constexpr std::uint32_t kShcsrEnables = 0x0007'0000;  // MEMFAULTENA, BUSFAULTENA, USGFAULTENA

}  // namespace

void ExceptionState::reset() {
    pending_.reset();
    active_.reset();
    enabled_.reset();
    line_.reset();
    priority_.fill(0);
    prigroup_ = current_ = 0;
    shcsr_enables_ = 0;
    // The system exceptions are always enabled; interrupts wait for ISER.
    for (unsigned n = 1; n < 16; ++n) enabled_[n] = exists(n);
    changed();
}

void ExceptionState::set_pending(unsigned n) {
    if (!exists(n) || pending_[n]) return;
    pending_[n] = true;
    changed();
}

void ExceptionState::clear_pending(unsigned n) {
    if (n >= kCount) return;
    // A line still held high pends again at once.
    if (n >= 16 && line_[n - 16]) return;
    pending_[n] = false;
}

// The pending bit goes off even while the line is high, or the interrupt would stay pending all
// through its own handler; deactivate sets it again if the line has not dropped by then.
void ExceptionState::activate(unsigned n) {
    if (n >= kCount) return;
    active_[n] = true;
    pending_[n] = false;
}

void ExceptionState::deactivate(unsigned n) {
    if (n >= kCount) return;
    active_[n] = false;
    if (n >= 16 && line_[n - 16]) pending_[n] = true;  // a line still high pends again
    changed();
}

void ExceptionState::clear_all_active() {
    active_.reset();
    changed();
}

bool ExceptionState::any_irq_pending() const {
    for (unsigned n = 16; n < kCount; ++n)
        if (pending_[n]) return true;
    return false;
}

void ExceptionState::set_irq_enabled(unsigned irq, bool on) {
    if (irq >= kIrqLines || enabled_[16 + irq] == on) return;
    enabled_[16 + irq] = on;
    changed();
}

void ExceptionState::set_line(unsigned irq, bool high) {
    // Only a change of level counts. A falling line leaves the pending bit set, so a short pulse
    // is not lost.
    if (irq >= kIrqLines || line_[irq] == high) return;
    line_[irq] = high;
    if (high) {
        pending_[16 + irq] = true;
        changed();
    }
}

void ExceptionState::set_priority_byte(unsigned n, std::uint8_t value) {
    if (n < 4 || !exists(n)) return;  // Reset, NMI and HardFault have fixed priorities
    priority_[n] = value & kImplemented;
    changed();
}

int ExceptionState::priority(unsigned n) const {
    if (n == 1) return -3;
    if (n == kNmi) return -2;
    if (n == kHardFault) return -1;
    return priority_byte(n);
}

int ExceptionState::group_of(std::uint8_t byte) const {
    // PRIGROUP g: bits g:0 are the subpriority.
    const unsigned sub_mask = (2u << prigroup_) - 1u;
    // With PRIGROUP 5 sub_mask is 0x3F, so byte 0xB0 gives group 0x80; with 7 it is 0xFF and every
    // byte gives 0.
    return static_cast<int>(byte & ~sub_mask & 0xFFu);
}

int ExceptionState::group_priority(unsigned n) const {
    const int p = priority(n);
    // The fixed priorities must bypass group_of: -1 cast to a byte is 0xFF and would come out as a
    // weak positive priority.
    return p < 0 ? p : group_of(static_cast<std::uint8_t>(p));
}

void ExceptionState::set_prigroup(unsigned value) {
    if ((value & 7u) == prigroup_) return;
    prigroup_ = value & 7u;
    changed();
}

bool ExceptionState::fault_enabled(unsigned n) const {
    switch (n) {
        case kMemManage:
            return (shcsr_enables_ >> 16) & 1u;
        case kBusFault:
            return (shcsr_enables_ >> 17) & 1u;
        case kUsageFault:
            return (shcsr_enables_ >> 18) & 1u;
        default:
            return true;
    }
}

std::uint32_t ExceptionState::shcsr() const {
    std::uint32_t v = shcsr_enables_;
    for (const ShcsrBit &b : kShcsrActive)
        if (active_[b.exception]) v |= 1u << b.bit;
    for (const ShcsrBit &b : kShcsrPended)
        if (pending_[b.exception]) v |= 1u << b.bit;
    return v;
}

void ExceptionState::write_shcsr(std::uint32_t value) {
    shcsr_enables_ = value & kShcsrEnables;
    // A 0 clears the state as surely as a 1 sets it, so a caller changing one bit must write back
    // the others as shcsr() gave them.
    for (const ShcsrBit &b : kShcsrActive) active_[b.exception] = (value >> b.bit) & 1u;
    for (const ShcsrBit &b : kShcsrPended) pending_[b.exception] = (value >> b.bit) & 1u;
    changed();
}

int ExceptionState::active_priority() const {
    int highest = kNoPriority;
    if (active_.none()) return highest;
    for (unsigned n = 1; n < kCount; ++n)
        if (active_[n] && group_priority(n) < highest) highest = group_priority(n);
    return highest;
}

int ExceptionState::execution_priority(bool primask, bool faultmask, std::uint8_t basepri) const {
    // Each stronger mask overwrites the weaker one before it. With PRIGROUP 3, BASEPRI 0x50 and an
    // active exception at 0x30 the result is 0x30; PRIMASK makes it 0.
    int boosted = kNoPriority;
    if ((basepri & kImplemented) != 0) boosted = group_of(basepri & kImplemented);
    if (primask) boosted = 0;
    if (faultmask) boosted = -1;
    const int highest = active_priority();
    return boosted < highest ? boosted : highest;
}

unsigned ExceptionState::highest_pending() const {
    if (pending_.none()) return 0;
    unsigned best = 0;
    int best_priority = kNoPriority + 1;
    for (unsigned n = 1; n < kCount; ++n) {
        if (!pending_[n] || !enabled_[n]) continue;
        const int p = priority(n);
        // Full priorities are compared, subpriority included, and the strict < keeps the lower
        // number on a tie: 20 and 22 both at 0x40 give 20.
        if (p < best_priority) best = n, best_priority = p;
    }
    return best;
}

}  // namespace corvale::sim
