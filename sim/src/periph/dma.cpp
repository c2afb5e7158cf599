#include "periph/dma.h"

#include <algorithm>

#include "chip/dma_requests.h"
#include "periph/bus_lanes.h"

namespace corvale::sim {

namespace {
// SxCR (RM0383 9.5.5)
constexpr std::uint32_t kEn = 1u << 0, kDmeie = 1u << 1, kTeie = 1u << 2, kHtie = 1u << 3,
                        kTcie = 1u << 4, kPfctrl = 1u << 5, kCirc = 1u << 8, kPinc = 1u << 9,
                        kMinc = 1u << 10, kPincos = 1u << 15, kDbm = 1u << 18,
                        kBursts = (3u << 21) | (3u << 23);
constexpr std::uint32_t kCrValid = 0x0FEF'FFFF;  // bit 20 and 31:28 reserved
// SxFCR (9.5.10): FTH 1:0, DMDIS 2, FS 5:3 read-only, FEIE 7
constexpr std::uint32_t kDmdis = 1u << 2, kFeie = 1u << 7, kFcrWritable = 0x87;
// A stream's flags, as the bits of its place in LISR/HISR (9.5.1-9.5.2)
constexpr std::uint32_t kFeif = 1u << 0, kDmeif = 1u << 2, kTeif = 1u << 3, kHtif = 1u << 4,
                        kTcif = 1u << 5, kFlags = 0x3D;
constexpr unsigned kFlagShift[4] = {0, 6, 16, 22};
constexpr unsigned kDirPeripheralToMemory = 0, kDirMemoryToPeripheral = 1;

unsigned dir(std::uint32_t cr) {
    return (cr >> 6) & 3u;
}
}  // namespace

Dma::Dma(DiagnosticSink diag, unsigned controller, const std::array<std::uint8_t, 8> &irqs,
         DmaBus &bus, std::function<void(unsigned, bool)> set_line, RequestLookup lookup)
    : report_(std::move(diag), controller == 1 ? "DMA1" : "DMA2",
              controller == 1 ? kDma1Base : kDma2Base),
      controller_(controller),
      irqs_(irqs),
      bus_(bus),
      set_line_(std::move(set_line)),
      lookup_(std::move(lookup)) {
    reset();
}

void Dma::reset() {
    for (unsigned s = 0; s < streams_.size(); ++s) {
        if (streams_[s].request) streams_[s].request->stop_listening();
        streams_[s] = Stream{};
        if (line_[s]) set_line_(irqs_[s], false);
        line_[s] = false;
    }
    busy_.fill(false);
    pending_.fill(kNever);
    free_at_ = 0;
    next_event_ = next_interrupt_ = kNever;
}

unsigned Dma::msize(const Stream &st) const {
    // Direct mode: the memory port takes the peripheral's size (9.3.11).
    return (st.fcr & kDmdis) ? 1u << ((st.cr >> 13) & 3u) : psize(st);
}

std::uint32_t Dma::isr(unsigned half) const {
    std::uint32_t value = 0;
    for (unsigned i = 0; i < 4; ++i) value |= streams_[half * 4 + i].flags << kFlagShift[i];
    return value;
}

std::uint32_t Dma::read(std::uint32_t offset, unsigned size, const AccessContext &ctx) {
    sync(ctx.cycle);
    return lane_read(read_word(word_offset(offset), ctx), offset, size);
}

std::uint32_t Dma::read_word(std::uint32_t offset, const AccessContext &ctx) {
    if (offset == LISR || offset == HISR) return isr(offset == HISR);
    if (offset == LIFCR || offset == HIFCR) return 0;  // write-only: reads 0
    if (offset >= kStreams && offset < kStreams + 8 * kStreamStride) {
        const Stream &st = streams_[(offset - kStreams) / kStreamStride];
        switch ((offset - kStreams) % kStreamStride) {
            case SxCR:
                return st.cr;
            case SxNDTR:
                return st.ndtr;
            case SxPAR:
                return st.par;
            case SxM0AR:
                return st.m0ar;
            case SxM1AR:
                return st.m1ar;
            default: {  // SxFCR: FS, the FIFO's level in quarters (100 empty in direct mode)
                const unsigned fs = !(st.fcr & kDmdis) ? 4u
                                    : st.fifo_bytes == 0
                                        ? 4u
                                        : (st.fifo_bytes == 16 ? 5u : (st.fifo_bytes - 1) / 4);
                return (st.fcr & kFcrWritable) | fs << 3;
            }
        }
    }
    report_.no_register(ctx, offset, false);
    return 0;
}

void Dma::write(std::uint32_t offset, unsigned size, std::uint32_t value,
                const AccessContext &ctx) {
    sync(ctx.cycle);
    // AHB: a narrower write changes only its lanes.
    const std::uint32_t at = word_offset(offset);
    std::uint32_t merged = value;
    if (size != 4) {
        const bool clear_register = at == LIFCR || at == HIFCR;
        merged = lane_merge(clear_register ? 0 : read_word(at, ctx), offset, size, value);
    }
    write_word(at, merged, ctx);
    plan();
}

void Dma::write_word(std::uint32_t offset, std::uint32_t value, const AccessContext &ctx) {
    if (offset == LISR || offset == HISR) {
        report_.guest_error(ctx, offset, "LISR/HISR are read-only");
    } else if (offset == LIFCR || offset == HIFCR) {
        const unsigned half = offset == HIFCR;
        for (unsigned i = 0; i < 4; ++i) {
            streams_[half * 4 + i].flags &= ~((value >> kFlagShift[i]) & kFlags);
            update_line(half * 4 + i);
        }
    } else if (offset >= kStreams && offset < kStreams + 8 * kStreamStride) {
        write_stream((offset - kStreams) / kStreamStride, (offset - kStreams) % kStreamStride,
                     value, ctx);
    } else {
        report_.no_register(ctx, offset, true);
    }
}

void Dma::write_stream(unsigned s, std::uint32_t reg, std::uint32_t value,
                       const AccessContext &ctx) {
    Stream &st = streams_[s];
    const std::uint32_t at = kStreams + s * kStreamStride + reg;
    if (reg == SxCR) {
        write_cr(s, value, ctx);
        return;
    }
    if (reg == SxFCR) {
        if (enabled(st)) {
            report_.guest_error(ctx, at, "SxFCR written while the stream is enabled: ignored");
        } else {
            st.fcr = value & kFcrWritable;
        }
        update_line(s);
        return;
    }
    if (enabled(st) && reg != SxM1AR) {
        report_.guest_error(ctx, at,
                            "NDTR, PAR or M0AR written while the stream is enabled: "
                            "ignored");
        return;
    }
    switch (reg) {
        case SxNDTR:
            st.ndtr = value & 0xFFFF;
            break;
        case SxPAR:
            st.par = value;
            break;
        case SxM0AR:
            st.m0ar = value;
            break;
        default:
            st.m1ar = value;
            break;
    }
}

void Dma::write_cr(unsigned s, std::uint32_t value, const AccessContext &ctx) {
    Stream &st = streams_[s];
    const std::uint32_t at = kStreams + s * kStreamStride;
    if (enabled(st)) {
        // Only EN may change while the stream runs (9.5.5).
        if ((value ^ st.cr) & kCrValid & ~kEn)
            report_.guest_error(ctx, at, "SxCR bits other than EN written while EN=1: ignored");
        if (!(value & kEn)) {
            stop(s);
            st.flags |= kTcif;  // a stream disabled by software ends as if complete
            update_line(s);
        }
        return;
    }
    st.cr = value & kCrValid;
    if (st.cr & kDbm) report_.not_modelled(ctx, at, "double-buffer mode (DBM)");
    if (st.cr & kPfctrl)
        report_.not_modelled(ctx, at, "the peripheral as flow controller (PFCTRL)");
    if (st.cr & kPincos) report_.not_modelled(ctx, at, "PINCOS (peripheral increment of 4)");
    if (st.cr & kBursts) report_.not_modelled(ctx, at, "burst timing (PBURST/MBURST): single");
    if (st.cr & kEn) enable(s, ctx);
    update_line(s);
}

void Dma::enable(unsigned s, const AccessContext &ctx) {
    Stream &st = streams_[s];
    const std::uint32_t at = kStreams + s * kStreamStride;
    if (dir(st.cr) == 3) {
        report_.guest_error(ctx, at, "DIR 11 is reserved: the stream does not start");
        st.cr &= ~kEn;
        return;
    }
    if (memory_to_memory(st)) {
        if (controller_ == 1) {
            report_.guest_error(ctx, at, "memory-to-memory on DMA1, which cannot: transfer error");
            st.cr &= ~kEn;
            st.flags |= kTeif;
            return;
        }
        // Memory-to-memory runs through the FIFO, never circular (9.3.6).
        st.fcr |= kDmdis;
        if (st.cr & kCirc) report_.guest_error(ctx, at, "CIRC with memory-to-memory: ignored");
        st.cr &= ~kCirc;
    }
    if ((st.fcr & kDmdis) && ((st.cr >> 11) & 3u) == 3)
        report_.guest_error(ctx, at, "PSIZE 11 is reserved");
    st.start_ndtr = st.ndtr;
    st.items = 0;
    st.mem_bytes = 0;
    st.fifo_bytes = 0;
    if (st.ndtr == 0) {
        report_.guest_error(ctx, at, "stream enabled with NDTR = 0: nothing to transfer");
        st.cr &= ~kEn;
        return;
    }
    if (memory_to_memory(st)) {
        st.started = std::max(ctx.cycle, free_at_);
        return;
    }
    const unsigned channel = (st.cr >> 25) & 7u;
    const char *name = chip::dma_request(controller_, s, channel);
    st.request = name ? lookup_(name) : nullptr;
    if (!st.request) {
        report_.not_modelled(ctx, at,
                             name ? std::string("DMA request ") + name + ", which no model makes"
                                  : "a channel with no request on this stream");
        return;  // enabled, but nothing will ever ask it to move
    }
    if (st.request->listened())
        report_.guest_error(ctx, at, std::string("a second stream listens to ") + name);
    st.request->listen(this, s);
    if (st.request->active()) requested(s, ctx.cycle);
}

void Dma::stop(unsigned s) {
    Stream &st = streams_[s];
    st.cr &= ~kEn;
    if (st.request) st.request->stop_listening();
    st.request = nullptr;
    pending_[s] = kNever;
}

void Dma::fail(unsigned s) {
    stop(s);
    streams_[s].flags |= kTeif;
    update_line(s);
}

void Dma::requested(unsigned s, Cycle at) {
    if (busy_[s]) {  // raised by this stream's own access: served once that item is done
        pending_[s] = std::min(pending_[s], at);
        return;
    }
    while (enabled(streams_[s])) {
        const Cycle t = std::max(at, free_at_) + kItemCycles;
        free_at_ = t;
        busy_[s] = true;
        item(s, t);
        busy_[s] = false;
        if (pending_[s] == kNever) break;
        at = pending_[s];
        pending_[s] = kNever;
    }
    plan();
}

bool Dma::from_memory(unsigned s, unsigned want, Cycle at) {
    Stream &st = streams_[s];
    const unsigned m = msize(st);
    while (st.fifo_bytes < want) {
        std::uint32_t value = 0;
        const std::uint32_t address = st.m0ar + ((st.cr & kMinc) ? st.mem_bytes : 0);
        if (!bus_.read(controller_, false, address, m, at, value)) return false;
        for (unsigned i = 0; i < m; ++i) st.fifo[st.fifo_bytes++] = (value >> (8 * i)) & 0xFF;
        st.mem_bytes += m;
    }
    return true;
}

bool Dma::to_memory(unsigned s, Cycle at) {
    Stream &st = streams_[s];
    const unsigned m = msize(st);
    while (st.fifo_bytes >= m) {
        std::uint32_t value = 0;
        for (unsigned i = 0; i < m; ++i) value |= std::uint32_t{st.fifo[i]} << (8 * i);
        std::copy(st.fifo.begin() + m, st.fifo.begin() + st.fifo_bytes, st.fifo.begin());
        st.fifo_bytes -= m;
        const std::uint32_t address = st.m0ar + ((st.cr & kMinc) ? st.mem_bytes : 0);
        if (!bus_.write(controller_, false, address, m, value, at)) return false;
        st.mem_bytes += m;
    }
    return true;
}

// One peripheral-port item and whatever memory-port items it completes.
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
    } else {
        std::uint32_t value = 0;
        ok = bus_.read(controller_, true, address, p, at, value);
        for (unsigned i = 0; ok && i < p; ++i) st.fifo[st.fifo_bytes++] = (value >> (8 * i)) & 0xFF;
        ok = ok && to_memory(s, at);
        if (ok) item_counted(s, 1);
    }
    if (!ok) {
        fail(s);
        return false;
    }
    item_done(s);
    return enabled(st);
}

void Dma::item_counted(unsigned s, int n) {
    Stream &st = streams_[s];
    st.items += n;
    st.ndtr -= n;
}

void Dma::item_done(unsigned s) {
    Stream &st = streams_[s];
    if (st.items == std::max(1u, st.start_ndtr / 2)) st.flags |= kHtif;
    if (st.ndtr == 0) {
        st.flags |= kTcif;
        if (st.fifo_bytes != 0)
            report_.guest_error({kDmaPc, 0}, kStreams + s * kStreamStride + SxNDTR,
                                "NDTR * PSIZE is not a whole number of memory items: the last "
                                "bytes stay in the FIFO");
        if (st.cr & kCirc) {  // reloaded, and on
            st.ndtr = st.start_ndtr;
            st.items = st.mem_bytes = st.fifo_bytes = 0;
        } else {
            stop(s);
        }
    }
    update_line(s);
}

// Memory-to-memory: the items due by `now`, item k at started + k * kItemCycles.
void Dma::run_copy(unsigned s, Cycle now) {
    Stream &st = streams_[s];
    if (now < st.started) return;
    const Cycle due = std::min<Cycle>(st.start_ndtr, (now - st.started) / kItemCycles);
    while (enabled(st) && st.items < due) {
        const Cycle at = st.started + (st.items + 1) * kItemCycles;
        if (!item(s, at)) break;
    }
}

void Dma::sync(Cycle now) {
    if (syncing_ || next_event_ > now) return;
    syncing_ = true;
    for (unsigned s = 0; s < streams_.size(); ++s)
        if (enabled(streams_[s]) && memory_to_memory(streams_[s])) run_copy(s, now);
    syncing_ = false;
    plan();
}

void Dma::update_line(unsigned s) {
    const Stream &st = streams_[s];
    const std::uint32_t enables = ((st.cr & kTcie) ? kTcif : 0) | ((st.cr & kHtie) ? kHtif : 0) |
                                  ((st.cr & kTeie) ? kTeif : 0) | ((st.cr & kDmeie) ? kDmeif : 0) |
                                  ((st.fcr & kFeie) ? kFeif : 0);
    const bool high = (st.flags & enables) != 0;
    if (high != line_[s]) {
        line_[s] = high;
        set_line_(irqs_[s], high);
    }
}

void Dma::plan() {
    next_event_ = next_interrupt_ = kNever;
    for (const Stream &st : streams_) {
        if (!enabled(st) || !memory_to_memory(st)) continue;
        // The next change of its flags: the first item (an error shows there), the half, the end.
        const std::uint32_t half = std::max(1u, st.start_ndtr / 2);
        const std::uint32_t next = st.items == 0 ? 1 : st.items < half ? half : st.start_ndtr;
        const Cycle at = st.started + next * kItemCycles;
        next_event_ = std::min(next_event_, at);
        if (st.cr & (kTcie | kHtie | kTeie)) next_interrupt_ = std::min(next_interrupt_, at);
    }
}

}  // namespace corvale::sim
