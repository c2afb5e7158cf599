/*
 * Models the registers of a DMA controller's eight streams and the start and stop of a stream. An
 * access first calls catch_up() with its cycle; a write then goes through write_word() to a flag
 * clear, write_stream() or write_cr(), and ends in plan(). Setting EN leads to enable(), which
 * checks the settings in order and, for a peripheral transfer, attaches the stream to its DMA
 * request. Refused settings clear EN again, some leaving an error flag. Flags and interrupt
 * enables meet in update_line(), which drives one line for each stream.
 */
#include "periph/dma.h"

#include <algorithm>
#include <iterator>

#include "chip/dma_requests.h"
#include "chip/stm32f411.h"
#include "periph/bus_lanes.h"
#include "periph/dma_bits.h"

namespace corvale::sim {

std::unique_ptr<Peripheral> make_dma(const chip::Wiring &wiring) {
    std::array<std::uint8_t, 8> irqs{};
    std::copy_n(wiring.row->irqs.line.begin(), irqs.size(), irqs.begin());
    // A stream's line by its number, as the row's line of the same place.
    auto set_line = [line = wiring.line, irqs](unsigned irq, bool high) {
        // Dma passes an interrupt number from this same array, so the search finds it; its index
        // is the row's line. irqs is captured by value because the closure outlives this function.
        const auto at = std::find(irqs.begin(), irqs.end(), irq);
        line(static_cast<unsigned>(std::distance(irqs.begin(), at)), high);
    };
    auto model = std::make_unique<Dma>(wiring.sink, wiring.row->base == Dma::kDma1Base ? 1 : 2,
                                       irqs, *wiring.dma_bus, set_line, wiring.dma_request);
    // The raw pointer stays valid: the callback lives inside the model it points to, and handing
    // over the unique_ptr does not move the object.
    model->on_schedule = [may_come = wiring.interrupt_may_come, m = model.get()] { may_come(*m); };
    wiring.timed(*model, true);
    return model;
}

using namespace dma_bits;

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
        // Detach before the next line overwrites the stream, which holds the pointer to its
        // request.
        if (streams_[s].request) streams_[s].request->stop_listening();
        streams_[s] = Stream{};
        // A line that is already low gets no call, so set_line_ hears of changes of level, as in
        // update_line().
        if (line_[s]) set_line_(irqs_[s], false);
        line_[s] = false;
    }
    free_at_ = 0;
    // -1 stands for no stream; stop() uses the same mark.
    inflight_ = -1;
    advanced_to_ = 0;
    next_event_ = next_interrupt_ = kNever;
}

// The field is a power of two: 0, 1 and 2 give 1, 2 and 4 bytes. The reserved 3 would give 8;
// enable() reports it.
unsigned Dma::msize(const Stream &st) const {
    return 1u << ((st.cr >> kMsizeShift) & 3u);
}

// Half 0 packs streams 0-3 and half 1 streams 4-7, so stream 6 is half 1, place 2, shifted by
// kFlagShift[2].
std::uint32_t Dma::isr(unsigned half) const {
    std::uint32_t value = 0;
    for (unsigned i = 0; i < 4; ++i) value |= streams_[half * 4 + i].flags << kFlagShift[i];
    return value;
}

std::uint32_t Dma::read(std::uint32_t offset, unsigned size, const AccessContext &ctx) {
    // Comes before the register is looked up, so that flags, NDTR and FIFO level are those of the
    // cycle of the access.
    catch_up(ctx.cycle);
    return lane_read(read_word(word_offset(offset), ctx), offset, size);
}

std::uint32_t Dma::read_word(std::uint32_t offset, const AccessContext &ctx) {
    // The comparison doubles as the half number: false is 0 for LISR, true is 1 for HISR.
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
                // 4 means empty, 5 full, and 0-3 the whole quarters held: 6 bytes give 6 / 4 = 1.
                // Direct mode gives 4 whatever fifo_bytes says.
                const unsigned fs = !(st.fcr & kDmdis) || st.fifo_bytes == 0 ? 4u
                                    : st.fifo_bytes == kFifoBytes            ? 5u
                                                                             : st.fifo_bytes / 4;
                return (st.fcr & kFcrWritable) | fs << 3;
            }
        }
    }
    report_.no_register(ctx, offset, false);
    return 0;
}

void Dma::write(std::uint32_t offset, unsigned size, std::uint32_t value,
                const AccessContext &ctx) {
    // Events due up to this cycle must run under the old settings, before the write changes them.
    catch_up(ctx.cycle);
    // AHB: a narrower write changes only its lanes.
    const std::uint32_t at = word_offset(offset);
    std::uint32_t merged = value;
    if (size != 4) {
        // These registers clear flags where a 1 is written, so lanes not written must be 0: byte
        // 0x20 at LIFCR+1 becomes 0x2000 and clears nothing in the other lanes.
        const bool clear_register = at == LIFCR || at == HIFCR;
        merged = lane_merge(clear_register ? 0 : read_word(at, ctx), offset, size, value);
    }
    write_word(at, merged, ctx);
    // Last, once the registers hold their new values.
    plan();
}

void Dma::write_word(std::uint32_t offset, std::uint32_t value, const AccessContext &ctx) {
    if (offset == LISR || offset == HISR) {
        report_.guest_error(ctx, offset, "LISR/HISR are read-only");
    } else if (offset == LIFCR || offset == HIFCR) {
        const unsigned half = offset == HIFCR;
        for (unsigned i = 0; i < 4; ++i) {
            // A 1 clears the flag and a 0 leaves it. The line is worked out again for each of the
            // four streams, since a cleared flag may have been the one holding it high.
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
        // FCR holds FEIE, so this write can raise or drop the line while the flags stay the same.
        update_line(s);
        return;
    }
    // M1AR is the one address register that may change while the stream runs.
    if (enabled(st) && reg != SxM1AR) {
        report_.guest_error(ctx, at,
                            "NDTR, PAR or M0AR written while the stream is enabled: "
                            "ignored");
        return;
    }
    switch (reg) {
        case SxNDTR:
            // NDTR counts in 16 bits: writing 0x10005 stores 5.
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
        // Only EN may change while the stream runs (9.5.5); what direct mode forced is not
        // the firmware's to keep.
        const std::uint32_t forced = (st.fcr & kDmdis) ? 0 : kMsize | kMburst | kPburst;
        // The XOR leaves the bits that differ. Forced fields are left out because enable() may
        // have changed them: with PSIZE 1 and MSIZE 0 in direct mode, MSIZE now reads 1, and
        // firmware that writes its own 0 back is not at fault.
        if ((value ^ st.cr) & kCrValid & ~kEn & ~forced)
            report_.guest_error(ctx, at, "SxCR bits other than EN written while EN=1: ignored");
        if (!(value & kEn)) {
            // stop() clears just EN in CR, so TCIE as stored before this write, not as in value,
            // decides whether TCIF raises the line.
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
    if (st.cr & kPburst)
        report_.not_modelled(ctx, at, "peripheral bursts (PBURST): one item a request");
    // CR is stored first because enable() works on st.cr and may clear EN there again. It can also
    // set TEIF or FEIF without touching the line, so update_line() has to follow.
    if (st.cr & kEn) enable(s, ctx);
    update_line(s);
}

// Takes a stream from EN written to running. The order counts: memory-to-memory forces FIFO mode
// before the burst check, and direct mode fixes MSIZE before any data moves. A refusal clears EN,
// so firmware that reads SxCR back sees the stream off.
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
        // Reported before CIRC is cleared, or the test would never see it.
        if (st.cr & kCirc) report_.guest_error(ctx, at, "CIRC with memory-to-memory: ignored");
        st.cr &= ~kCirc;
    }
    // MSIZE matters here in FIFO mode alone, as direct mode overwrites it with PSIZE just below.
    if (((st.cr >> kPsizeShift) & 3u) == 3 ||
        ((st.fcr & kDmdis) && ((st.cr >> kMsizeShift) & 3u) == 3))
        report_.guest_error(ctx, at, "PSIZE or MSIZE 11 is reserved");
    if (!(st.fcr & kDmdis)) {
        // Direct mode: the memory port moves PSIZE items one at a time (9.5.5: MSIZE, MBURST
        // and PBURST forced by hardware as EN is set).
        st.cr = (st.cr & ~(kMsize | kMburst | kPburst)) | ((st.cr >> kPsizeShift) & 3u)
                                                              << kMsizeShift;
    } else if (!burst_fits_threshold(st)) {
        // RM0383's FIFO threshold table: the memory burst must divide the threshold.
        report_.guest_error(ctx, at,
                            "memory burst (MBURST x MSIZE) does not fit the FIFO threshold "
                            "(FTH): FIFO error, the stream is disabled");
        st.cr &= ~kEn;
        st.flags |= kFeif;
        return;
    }
    // A stream stopped midway may leave counts and FIFO bytes behind; a new start must not inherit
    // them.
    st.start_ndtr = st.ndtr;
    st.items = 0;
    st.mem_bytes = 0;
    st.fifo_bytes = 0;
    st.pending = kNever;
    // EN drops with no flag set, so no interrupt comes from this.
    if (st.ndtr == 0) {
        report_.guest_error(ctx, at, "stream enabled with NDTR = 0: nothing to transfer");
        st.cr &= ~kEn;
        return;
    }
    // No peripheral paces this transfer, so it starts at this cycle and the channel field is not
    // looked up.
    if (memory_to_memory(st)) {
        st.started = ctx.cycle;
        return;
    }
    // If the prefetch fails, the stream ends with TEIF before it has listened to any request.
    if (dir(st.cr) == kDirMemoryToPeripheral && !prefetch(s, ctx.cycle)) {
        fail(s);
        return;
    }
    const unsigned channel = (st.cr >> kChselShift) & 7u;
    const char *name = chip::dma_request(controller_, s, channel);
    // name is null when the channel has no request on this stream; the lookup is then skipped, and
    // the report below picks its text by the same test.
    st.request = name ? lookup_(name) : nullptr;
    if (!st.request) {
        report_.not_modelled(ctx, at,
                             name ? std::string("DMA request ") + name + ", which no model makes"
                                  : "a channel with no request on this stream");
        return;  // enabled, but nothing will ever ask it to move
    }
    // Asked before listen(), after which this stream would itself count as the listener.
    if (st.request->listened())
        report_.guest_error(ctx, at, std::string("a second stream listens to ") + name);
    st.request->listen(this, s);
    // A request raised before the stream was enabled is served now, at the cycle of the write,
    // rather than waiting for it to be raised again.
    if (st.request->active()) requested(s, ctx.cycle);
}

// Leaves flags, NDTR and the interrupt line alone; the caller sets the flag that tells why the
// stream ended and then calls update_line(). The request is null for memory-to-memory and for a
// channel without a model, hence the test.
void Dma::stop(unsigned s) {
    Stream &st = streams_[s];
    st.cr &= ~kEn;
    if (st.request) st.request->stop_listening();
    st.request = nullptr;
    st.pending = kNever;
    if (inflight_ == static_cast<int>(s)) inflight_ = -1;
}

// stop() keeps TEIE in CR, so the flag set after it can still raise the line.
void Dma::fail(unsigned s) {
    stop(s);
    streams_[s].flags |= kTeif;
    update_line(s);
}

bool Dma::burst_fits_threshold(const Stream &st) const {
    // With a threshold of 8 bytes, 4 beats of 2 bytes fit (8 % 8 = 0), while 4 beats of 4 bytes do
    // not (8 % 16 = 8).
    return threshold(st) % (burst_beats(st.cr, kMburstShift) * msize(st)) == 0;
}

void Dma::update_line(unsigned s) {
    const Stream &st = streams_[s];
    // Builds a mask of the flags whose interrupt is enabled. FEIE sits in FCR, the other four
    // enables in CR.
    const std::uint32_t enables = ((st.cr & kTcie) ? kTcif : 0) | ((st.cr & kHtie) ? kHtif : 0) |
                                  ((st.cr & kTeie) ? kTeif : 0) | ((st.cr & kDmeie) ? kDmeif : 0) |
                                  ((st.fcr & kFeie) ? kFeif : 0);
    const bool high = (st.flags & enables) != 0;
    // Call after any change to flags or enables; a repeat at the same level does nothing. line_ is
    // set before the callback, so code called from there sees the new level.
    if (high != line_[s]) {
        line_[s] = high;
        set_line_(irqs_[s], high);
    }
}

}  // namespace corvale::sim
