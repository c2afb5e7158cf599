// The models the board holds by their chip-table rows: each row's model (one the board builds
// and places here, or one its row's factory makes, which this set owns), the stubs of the rows
// no model implements yet, and the models of a test's fixture rows (blocks added in gaps of the
// chip's map).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "chip/stm32f411.h"
#include "chip/wiring.h"
#include "corvale/sim/model.h"
#include "periph/stub.h"

namespace corvale::sim {

class RowModels {
  public:
    explicit RowModels(std::span<const chip::Block> fixtures) : fixtures_(fixtures) {}

    // Notes a model as its row's; a model no row holds, or whose row disagrees with it on base
    // and size, or whose row has a model already, is the board's error (std::logic_error).
    void place(Peripheral &model);
    template <typename M>
    std::unique_ptr<M> place(std::unique_ptr<M> model) {
        place(*model);
        return model;
    }
    // Every row with a factory (the chip's, then the fixtures), its model made from what
    // `wiring_for` gives it; a fixture row that is not in a gap of the chip's map, or has no
    // factory, is the board's error (std::logic_error).
    void make(const std::function<chip::Wiring(const chip::Block &)> &wiring_for);
    // The model of a row of the chip table; nullptr while it has none.
    Peripheral *of(const chip::Block &row) const {
        return rows_[static_cast<std::size_t>(&row - chip::blocks().data())];
    }
    // The model of the row named `name` ("SPI2"), if that row's model is of kind `model`;
    // nullptr otherwise.
    Peripheral *named(std::string_view name, chip::Model model) const;
    // The model of the row named `name`, made by its factory, as the class it is; the board's
    // error (std::logic_error) if that row has no such model.
    template <typename M>
    M *own(std::string_view name) const {
        M *found = dynamic_cast<M *>(named(name, chip::Model::Own));
        if (!found) no_own_model(name);
        return found;
    }
    // A stub for a row the board builds no model for, held here.
    Stub &stub(DiagnosticSink sink, const chip::Block &row) {
        stubs_.push_back(std::make_unique<Stub>(std::move(sink), row));
        return *stubs_.back();
    }
    std::span<const chip::Block> fixtures() const { return fixtures_; }
    Peripheral *fixture_model(std::size_t i) const { return fixture_models_[i]; }
    void reset_made() {  // the models the factories made
        for (auto &model : made_) model->reset();
    }

  private:
    [[noreturn]] static void no_own_model(std::string_view name);

    std::vector<Peripheral *> rows_ = std::vector<Peripheral *>(chip::blocks().size());
    std::vector<std::unique_ptr<Peripheral>> made_;  // by the rows' factories
    std::vector<std::unique_ptr<Stub>> stubs_;
    std::span<const chip::Block> fixtures_;
    std::vector<Peripheral *> fixture_models_;  // of each fixture row, in order
};

}  // namespace corvale::sim
