// The Dma model's transfers: the arbiter that grants the controller's slots, and the items
// moved through each stream's FIFO.
#include <algorithm>

#include "periph/dma.h"
#include "periph/dma_bits.h"

namespace corvale::sim {

using namespace dma_bits;

void Dma::requested(unsigned s, Cycle at) {
    Stream &st = streams_[s];
    if (!enabled(st)) return;
    if (st.pending != kNever) {
        // Asked again before the arbiter served the last request: in direct mode the data is
        // overtaken before it reached memory (a direct mode error).
        if (!(st.fcr & kDmdis)) {
            st.flags |= kDmeif;
            update_line(s);
        }
        return;
    }
    st.pending = at;
    if (serving_) return;  // the running loop grants it
    advance(at);
    plan();
    if (on_schedule && next_event_ != kNever) on_schedule();
}

Cycle Dma::asked_at(const Stream &st) const {
    if (!enabled(st)) return kNever;
    return memory_to_memory(st) ? st.started : st.pending;
}

// The highest software priority (PL) among the streams asking by `slot`; the lower stream
// number among equals. -1: none asks.
int Dma::choose(Cycle slot) const {
    int best = -1;
    for (unsigned s = 0; s < streams_.size(); ++s) {
        if (asked_at(streams_[s]) > slot) continue;
        if (best < 0 || priority(streams_[s]) > priority(streams_[best]))
            best = static_cast<int>(s);
    }
    return best;
}

// One slot after another: a peripheral's request is served as soon as the arbiter grants it
// (its accesses at the slot's end, which may be ahead of `now`: the peripheral sees them
// there); a memory-to-memory item is granted by `now` and moves once its slot has ended, or
// before a peripheral item granted the slot after it.
void Dma::advance(Cycle now) {
    if (serving_) return;
    serving_ = true;
    for (;;) {
        Cycle first = kNever;
        for (const Stream &st : streams_) first = std::min(first, asked_at(st));
        if (inflight_ >= 0) {
            const int next = choose(free_at_);
            if (free_at_ > now && (next < 0 || memory_to_memory(streams_[next]))) break;
            const unsigned s = static_cast<unsigned>(inflight_);
            inflight_ = -1;
            item(s, free_at_);
            continue;
        }
        if (first == kNever) break;
        const Cycle slot = std::max(first, free_at_);
        const int s = choose(slot);
        Stream &st = streams_[s];
        if (memory_to_memory(st)) {
            if (slot > now) break;
            inflight_ = s;
            free_at_ = slot + kItemCycles;
            continue;
        }
        st.pending = kNever;
        free_at_ = slot + kItemCycles;
        item(static_cast<unsigned>(s), free_at_);
    }
    advanced_to_ = std::max(advanced_to_, now);
    serving_ = false;
}

void Dma::catch_up(Cycle now) {
    advance(now);
    plan();
}

void Dma::sync(Cycle now) {
    if (next_event_ <= now) catch_up(now);
}

// Memory-to-peripheral: reads from memory until the FIFO holds `want` bytes or is full, never
// past the stream's last byte.
bool Dma::from_memory(unsigned s, unsigned want, Cycle at) {
    Stream &st = streams_[s];
    const unsigned m = msize(st);
    const std::uint32_t total = st.start_ndtr * psize(st);
    while (st.fifo_bytes < want && st.fifo_bytes + m <= kFifoBytes && st.mem_bytes < total) {
        std::uint32_t value = 0;
        const std::uint32_t address = st.m0ar + ((st.cr & kMinc) ? st.mem_bytes : 0);
        if (!bus_.read(controller_, false, address, m, at, value)) return false;
        for (unsigned i = 0; i < m; ++i) st.fifo[st.fifo_bytes++] = (value >> (8 * i)) & 0xFF;
        st.mem_bytes += m;
    }
    return true;
}

// Ahead of the requests: direct mode holds the next item; FIFO mode fills the FIFO at
// the enable and again whenever its level has fallen to the threshold.
bool Dma::prefetch(unsigned s, Cycle at) {
    Stream &st = streams_[s];
    if (!(st.fcr & kDmdis)) return st.fifo_bytes != 0 || from_memory(s, psize(st), at);
    if (st.fifo_bytes > threshold(st)) return true;
    return from_memory(s, kFifoBytes, at);
}

// Peripheral-to-memory and memory-to-memory: the FIFO drained to memory, in direct mode item
// by item, in FIFO mode a threshold's worth each time the level reaches it (in MBURST bursts,
// which RM0383's threshold table makes divide it); `flush` (the last item): all of it.
bool Dma::to_memory(unsigned s, bool flush, Cycle at) {
    Stream &st = streams_[s];
    const unsigned m = msize(st);
    const unsigned chunk = flush || !(st.fcr & kDmdis) ? m : threshold(st);
    while (st.fifo_bytes >= chunk) {
        for (unsigned done = 0; done < chunk; done += m) {
            std::uint32_t value = 0;
            for (unsigned i = 0; i < m; ++i) value |= std::uint32_t{st.fifo[i]} << (8 * i);
            std::copy(st.fifo.begin() + m, st.fifo.begin() + st.fifo_bytes, st.fifo.begin());
            st.fifo_bytes -= m;
            const std::uint32_t address = st.m0ar + ((st.cr & kMinc) ? st.mem_bytes : 0);
            if (!bus_.write(controller_, false, address, m, value, at)) return false;
            st.mem_bytes += m;
        }
    }
    return true;
}

// One peripheral-port item and whatever memory-port items go with it.
bool Dma::item(unsigned s, Cycle at) {
    Stream &st = streams_[s];
    const unsigned p = psize(st);
    const std::uint32_t address = st.par + ((st.cr & kPinc) ? st.items * p : 0);
    bool ok = true;
    if (dir(st.cr) == kDirMemoryToPeripheral) {
        ok = from_memory(s, p, at);
        std::uint32_t value = 0;
        for (unsigned i = 0; ok && i < p; ++i) value |= std::uint32_t{st.fifo[i]} << (8 * i);
        if (ok) {
            std::copy(st.fifo.begin() + p, st.fifo.begin() + st.fifo_bytes, st.fifo.begin());
            st.fifo_bytes -= p;
            // Counted before the write, whose request the next item answers; not if refused.
            item_counted(s, 1);
            ok = bus_.write(controller_, true, address, p, value, at);
            if (!ok) item_counted(s, -1);
        }
        ok = ok && (st.ndtr == 0 || prefetch(s, at));
    } else {
        std::uint32_t value = 0;
        ok = bus_.read(controller_, true, address, p, at, value);
        for (unsigned i = 0; ok && i < p; ++i) st.fifo[st.fifo_bytes++] = (value >> (8 * i)) & 0xFF;
        if (ok) item_counted(s, 1);
        ok = ok && to_memory(s, st.ndtr == 0, at);
    }
    if (!ok) {
        fail(s);
        return false;
    }
    item_done(s, at);
    return enabled(st);
}

void Dma::item_counted(unsigned s, int n) {
    Stream &st = streams_[s];
    st.items += n;
    st.ndtr -= n;
}

void Dma::item_done(unsigned s, Cycle at) {
    Stream &st = streams_[s];
    if (st.items == std::max(1u, st.start_ndtr / 2)) st.flags |= kHtif;
    if (st.ndtr == 0) {
        st.flags |= kTcif;
        if (st.fifo_bytes != 0 && dir(st.cr) != kDirMemoryToPeripheral)
            report_.guest_error({kDmaPc, at}, kStreams + s * kStreamStride + SxNDTR,
                                "NDTR * PSIZE is not a whole number of memory items: the last "
                                "bytes stay in the FIFO");
        if (st.cr & kCirc) {  // reloaded, and on
            st.ndtr = st.start_ndtr;
            st.items = st.mem_bytes = st.fifo_bytes = 0;
            if (dir(st.cr) == kDirMemoryToPeripheral && !prefetch(s, at)) fail(s);
        } else {
            stop(s);
        }
    }
    update_line(s);
}

// The controller's next event: the slot the arbiter grants next when it goes to a peripheral's
// request, or, while a memory-to-memory stream has the controller, its next item that may set
// a flag (the first and its first write to memory, where errors show, the half and the last). Its
// items in between move in bulk at the next sync or register access.
void Dma::plan() {
    next_event_ = next_interrupt_ = kNever;
    Cycle first = kNever;
    for (const Stream &st : streams_) first = std::min(first, asked_at(st));
    if (first == kNever && inflight_ < 0) return;
    const Cycle slot = inflight_ >= 0 ? free_at_ : std::max(first, free_at_);
    const auto meet = [this](Cycle at, const Stream &st) {
        next_event_ = std::min(next_event_, at);
        if (st.cr & (kTcie | kHtie | kTeie | kDmeie))
            next_interrupt_ = std::min(next_interrupt_, at);
    };
    // Requests raised for cycles past the slot are looked at then.
    for (const Stream &st : streams_)
        if (enabled(st) && !memory_to_memory(st) && st.pending != kNever && st.pending > slot)
            meet(st.pending, st);
    const int next = choose(slot);
    if (inflight_ >= 0 && next != inflight_) {
        meet(free_at_, streams_[inflight_]);  // the controller changes hands there
    } else if (next >= 0 && !memory_to_memory(streams_[next])) {
        meet(slot, streams_[next]);
    } else if (next >= 0) {
        const Stream &st = streams_[next];
        const std::uint32_t half = std::max(1u, st.start_ndtr / 2);
        // The first write to memory (the FIFO at its threshold) may fail too.
        const std::uint32_t drained = (threshold(st) + psize(st) - 1) / psize(st);
        std::uint32_t n = st.items == 0 ? 1 : st.items < half ? half : st.start_ndtr;
        if (st.mem_bytes == 0 && st.items < drained) n = std::min(n, drained);
        // The item in flight (or about to be granted) is number items + 1, each after it one
        // slot later.
        const Cycle first_end = inflight_ >= 0 ? free_at_ : slot + kItemCycles;
        meet(first_end + (n - st.items - 1) * kItemCycles, st);
    }
    // Never behind what has been served: the board meets the event after now.
    if (next_event_ != kNever) next_event_ = std::max(next_event_, advanced_to_ + 1);
    if (next_interrupt_ != kNever) next_interrupt_ = std::max(next_interrupt_, advanced_to_ + 1);
}

}  // namespace corvale::sim
