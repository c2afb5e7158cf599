// The models whose state moves with time, as the board's clock follows them: each is synced
// before a register access or a block boundary at or past its next event, and a sleeping core
// is carried from one event to the next. The first ones (SysTick, SPI1, USART2) the access path
// syncs by name; the rest ("extra") are met through the earliest of their next events, kept
// here, so an access or a block boundary compares one cycle. Interrupt sources are the models
// among them that drive interrupt lines.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "corvale/sim/model.h"

namespace corvale::sim {

class TimedModels {
  public:
    // The models the access path syncs by name, before any other is added.
    void set_named(std::initializer_list<Peripheral *> models) { all_.assign(models); }
    // A model the access path does not name.
    void add(Peripheral &model, bool drives_interrupts) {
        all_.push_back(&model);
        extra_.push_back(&model);
        if (drives_interrupts) sources_.push_back(&model);
        refresh();
    }
    void add_interrupt_source(Peripheral &model) { sources_.push_back(&model); }
    bool is_extra(const Peripheral *model) const {
        return std::find(extra_.begin(), extra_.end(), model) != extra_.end();
    }
    bool has_extra() const { return !extra_.empty(); }

    // The earliest next_event() of the extra models.
    Cycle extra_due() const { return extra_due_; }
    // After anything that may move their next events; true if the earliest came nearer.
    bool refresh() {
        const Cycle before = extra_due_;
        extra_due_ = kNever;
        for (const Peripheral *p : extra_) extra_due_ = std::min(extra_due_, p->next_event());
        return extra_due_ < before;
    }
    // The extra models with an event due by `now`; true if the earliest came nearer.
    bool sync_extra(Cycle now) {
        for (Peripheral *p : extra_)
            if (p->next_event() <= now) p->sync(now);
        return refresh();
    }
    void sync_all(Cycle now) {
        for (Peripheral *p : all_) p->sync(now);
    }
    Cycle next_event() const {
        Cycle event = kNever;
        for (const Peripheral *p : all_) event = std::min(event, p->next_event());
        return event;
    }
    // The earliest next_interrupt() of the interrupt sources; those due by `now` are synced.
    Cycle next_interrupt() const {
        Cycle due = kNever;
        for (const Peripheral *p : sources_) due = std::min(due, p->next_interrupt());
        return due;
    }
    void sync_interrupt_sources(Cycle now) {
        for (Peripheral *p : sources_)
            if (p->next_interrupt() <= now) p->sync(now);
    }

  private:
    std::vector<Peripheral *> all_, extra_, sources_;
    Cycle extra_due_ = kNever;
};

}  // namespace corvale::sim
