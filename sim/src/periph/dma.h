// DMA1 and DMA2 of the STM32F411 (RM0383 section 9): eight streams each.
//
// Registers: LISR/HISR (read-only flags), LIFCR/HIFCR (write 1 to clear), and per stream SxCR,
// SxNDTR, SxPAR, SxM0AR, SxM1AR and SxFCR, with the reset values of 9.5. While a stream is
// enabled its SxCR bits other than EN, and its NDTR, PAR and M0AR, are read-only (writes are
// reported and dropped). Clearing EN stops the stream at once and sets TCIF.
//
// The arbiter. Each controller moves one item at a time, kItemCycles HCLK cycles each
// (a read on one port and a write on the other, a few AHB cycles each); DMA1 and DMA2 run side by
// side. At each slot it serves, of the streams asking then, the one of highest PL (SxCR 17:16),
// the lower stream number among equals. A peripheral stream (DIR 00, 01) asks from its
// channel's request (chip/dma_requests.h) until the arbiter serves it; a memory-to-memory stream
// (DIR 10, DMA2 only) asks from its enable to its end, so it holds back every stream below it.
// A peripheral's item is served within the raise that the arbiter grants it in (its accesses at
// the slot's end, logged with pc kDmaPc, up to kItemCycles ahead of the raise); a request that
// must wait is served at the controller's event there. A copy's items move in bulk when the
// model is synced (its events are its first item, its first write to memory, the half and the
// end, and every access to its registers), so memory written by the copy is up to date there.
// Requests are arbitrated among those raised by the time a slot is granted: one the board
// raises later for an earlier cycle (its peripheral synced after the controller) waits for the
// next slot.
//
// The FIFO. PSIZE items on the peripheral port, MSIZE items on the memory port,
// packed and unpacked through the stream's 16-byte FIFO; NDTR counts peripheral-port items.
// Direct mode (DMDIS=0): MSIZE, MBURST and PBURST are forced to PSIZE and single as EN is set;
// each peripheral item goes to memory at once, and a memory-to-peripheral stream holds the next
// item ahead. FIFO mode: toward memory, a threshold's worth (FTH: 1/4 to full) is written each
// time the FIFO reaches it, in MBURST bursts, and the rest at the end; from memory, the FIFO is
// filled at the enable and again each time its level falls to the threshold. FS reports the
// level. A memory burst that does not divide the threshold (RM0383's FIFO threshold table)
// sets FEIF at the enable, which clears EN. In direct mode a request raised again before the
// arbiter served the one before (the data overtaken) sets DMEIF; the stream goes on.
//
// Circular mode reloads NDTR and the addresses at the end and goes on. HTIF at half, TCIF at
// the end; an access the bus refuses (outside flash, SRAM and the peripheral blocks, a write to
// flash, for DMA1's peripheral port anything beyond APB1) sets TEIF and clears EN. A stream's
// interrupt line is high while one of its flags is set with its enable bit (TCIE, HTIE, TEIE,
// DMEIE, FEIE).
//
// Not modelled (reported when selected): double-buffer mode (DBM), the peripheral as flow
// controller (PFCTRL), peripheral bursts (PBURST: one item a request), PINCOS. Not modelled
// (not reported): bursts take the time of one slot whatever their beats; a clock gated off
// under a running stream. The memory port is always granted at once here, so the FIFO never
// over- or underruns: FEIF comes only from the threshold table.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "chip/wiring.h"
#include "corvale/sim/model.h"
#include "periph/dma_request.h"
#include "periph/reporter.h"

namespace corvale::sim {

// The controller's two bus ports as the board provides them. False: the bus refused the access
// (a transfer error).
class DmaBus {
  public:
    virtual ~DmaBus() = default;
    virtual bool read(unsigned controller, bool peripheral_port, std::uint32_t address,
                      unsigned size, Cycle at, std::uint32_t &value) = 0;
    virtual bool write(unsigned controller, bool peripheral_port, std::uint32_t address,
                       unsigned size, std::uint32_t value, Cycle at) = 0;
};

// The pc the access log gives the DMA's accesses (no instruction makes them).
inline constexpr std::uint32_t kDmaPc = 0xFFFF'FFFF;

class Dma final : public Peripheral, public DmaRequestListener {
  public:
    static constexpr std::uint32_t kDma1Base = 0x4002'6000, kDma2Base = 0x4002'6400;
    static constexpr Cycle kItemCycles = 4;
    enum Offset : std::uint32_t { LISR = 0x00, HISR = 0x04, LIFCR = 0x08, HIFCR = 0x0C };
    enum StreamOffset : std::uint32_t {
        SxCR = 0,
        SxNDTR = 4,
        SxPAR = 8,
        SxM0AR = 12,
        SxM1AR = 16,
        SxFCR = 20
    };
    static constexpr std::uint32_t kStreams = 0x10, kStreamStride = 0x18;
    // Which request each channel selects is chip/dma_requests.h's; this resolves a name there
    // to the line a model provides (nullptr: no model makes that request).
    using RequestLookup = std::function<DmaRequest *(const char *name)>;

    // `controller` 1 or 2; `irqs` the eight stream lines.
    Dma(DiagnosticSink diag, unsigned controller, const std::array<std::uint8_t, 8> &irqs,
        DmaBus &bus, std::function<void(unsigned irq, bool high)> set_line, RequestLookup lookup);

    const char *name() const override { return controller_ == 1 ? "DMA1" : "DMA2"; }
    std::uint32_t base() const override { return controller_ == 1 ? kDma1Base : kDma2Base; }
    std::uint32_t size() const override { return 0x400; }
    void reset() override;
    std::uint32_t read(std::uint32_t offset, unsigned size, const AccessContext &ctx) override;
    void write(std::uint32_t offset, unsigned size, std::uint32_t value,
               const AccessContext &ctx) override;
    void sync(Cycle now) override;
    Cycle next_event() const override { return next_event_; }
    // Called when a request is left waiting for the arbiter (the board then meets the
    // controller's next event at its own cycle).
    std::function<void()> on_schedule;
    Cycle next_interrupt() const override { return next_interrupt_; }
    void requested(unsigned stream, Cycle at) override;
    std::uint32_t items_left(unsigned stream) const override { return streams_[stream].ndtr; }

  private:
    struct Stream {
        std::uint32_t cr = 0, ndtr = 0, par = 0, m0ar = 0, m1ar = 0, fcr = 0x21;
        std::uint32_t flags = 0;                  // FEIF, -, DMEIF, TEIF, HTIF, TCIF as bits 0-5
        std::uint32_t start_ndtr = 0, items = 0;  // NDTR at the enable; items done since
        std::uint32_t mem_bytes = 0;              // bytes through the memory port since
        std::array<std::uint8_t, 32> fifo{};      // bytes between the ports
        unsigned fifo_bytes = 0;
        Cycle started = 0;       // memory-to-memory: the enable, from which it always asks
        Cycle pending = kNever;  // a peripheral's request waiting for the arbiter, since
        DmaRequest *request = nullptr;
    };
    std::uint32_t read_word(std::uint32_t offset, const AccessContext &ctx);
    void write_word(std::uint32_t offset, std::uint32_t value, const AccessContext &ctx);
    void write_cr(unsigned s, std::uint32_t value, const AccessContext &ctx);
    void write_stream(unsigned s, std::uint32_t reg, std::uint32_t value, const AccessContext &ctx);
    void enable(unsigned s, const AccessContext &ctx);
    void stop(unsigned s);
    void fail(unsigned s);
    bool burst_fits_threshold(const Stream &st) const;
    // The arbiter (dma_transfer.cpp): grants the slots beginning by `now` in priority order (a
    // peripheral's item moves as it is granted, a copy's once its slot has ended).
    void advance(Cycle now);
    void catch_up(Cycle now);                // advance and plan: before a register access
    Cycle asked_at(const Stream &st) const;  // since when the stream asks (kNever: it does not)
    int choose(Cycle slot) const;            // the stream the arbiter serves at `slot`
    bool item(unsigned s, Cycle at);         // one peripheral-port item; false: the stream stopped
    bool prefetch(unsigned s, Cycle at);     // memory-to-peripheral: the FIFO filled ahead
    bool from_memory(unsigned s, unsigned want, Cycle at);
    bool to_memory(unsigned s, bool flush, Cycle at);
    void item_counted(unsigned s, int n);  // n items more (-1: one less)
    void item_done(unsigned s, Cycle at);
    void update_line(unsigned s);
    void plan();  // next_event_ and next_interrupt_
    std::uint32_t isr(unsigned half) const;
    unsigned psize(const Stream &st) const { return 1u << ((st.cr >> 11) & 3u); }
    unsigned msize(const Stream &st) const;
    unsigned threshold(const Stream &st) const { return 4 * ((st.fcr & 3u) + 1); }  // FTH
    unsigned priority(const Stream &st) const { return (st.cr >> 16) & 3u; }
    bool memory_to_memory(const Stream &st) const { return ((st.cr >> 6) & 3u) == 2; }
    bool enabled(const Stream &st) const { return (st.cr & 1u) != 0; }

    Reporter report_;
    unsigned controller_;
    std::array<std::uint8_t, 8> irqs_;
    DmaBus &bus_;
    std::function<void(unsigned, bool)> set_line_;
    RequestLookup lookup_;
    std::array<Stream, 8> streams_{};
    std::array<bool, 8> line_{};
    Cycle free_at_ = 0;      // the controller's ports are busy until then
    int inflight_ = -1;      // a memory-to-memory item granted its slot, ending at free_at_
    Cycle advanced_to_ = 0;  // the arbiter has granted every slot beginning by then
    bool serving_ = false;   // within advance(): a request raised now waits for its loop
    Cycle next_event_ = kNever, next_interrupt_ = kNever;
};

// DMA1 or DMA2, by its row's base: its streams' lines are its row's, in stream order.
std::unique_ptr<Peripheral> make_dma(const chip::Wiring &wiring);

}  // namespace corvale::sim
