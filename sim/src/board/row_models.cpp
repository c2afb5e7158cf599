/*
 * Ties models to rows of the chip table through an array of pointers indexed by row position.
 * place() checks a model against its row and fills the slot; make() runs the factories and sends
 * the chip rows' models through place(). Fixture rows lie outside that table, so their models are
 * kept in a list of their own.
 */
#include "board/row_models.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

namespace corvale::sim {

void RowModels::place(Peripheral &model) {
    const chip::Block *row = chip::block_at(model.base());
    // The null test comes first: the later terms, and of(), dereference `row`.
    if (!row || row->base != model.base() || row->size != model.size() ||
        row->model == chip::Model::None || row->model == chip::Model::InScs ||
        of(*row) != nullptr)  // a model and its row disagree
        throw std::logic_error(fmt::format("{} model at 0x{:08x} (0x{:x} bytes): {}", model.name(),
                                           model.base(), model.size(),
                                           !row       ? "no row of the chip table holds it"
                                           : of(*row) ? "its row has a model already"
                                                      : "its row differs"));
    // The index is pointer distance, so `row` must point into chip::blocks() itself, not at a
    // copy.
    rows_[static_cast<std::size_t>(row - chip::blocks().data())] = &model;
}

void RowModels::make(const std::function<chip::Wiring(const chip::Block &)> &wiring_for) {
    for (const chip::Block &row : chip::blocks())
        if (row.make) made_.push_back(place(row.make(wiring_for(row))));
    for (const chip::Block &row : fixtures_) {
        const bool overlaps = std::any_of(
            chip::blocks().begin(), chip::blocks().end(), [&](const chip::Block &block) {
                // Unsigned differences wrap, so each term covers one order of the bases: a row at
                // 0x1000 and a block at 0x1200 differ by 0x200, an overlap if the row is 0x400
                // long.
                return block.base - row.base < row.size || row.base - block.base < block.size;
            });
        if (!row.make || overlaps)
            throw std::logic_error(
                fmt::format("fixture row {} (0x{:08x}): {}", row.name, row.base,
                            row.make ? "not in a gap of the chip's map" : "has no factory"));
        made_.push_back(row.make(wiring_for(row)));
        fixture_models_.push_back(made_.back().get());
    }
}

Peripheral *RowModels::named(std::string_view name, chip::Model model) const {
    for (const chip::Block &row : chip::blocks())
        if (row.model == model && name == row.name) return of(row);
    return nullptr;
}

void RowModels::no_own_model(std::string_view name) {
    throw std::logic_error(fmt::format("{}: its row built no model of the board's kind", name));
}

}  // namespace corvale::sim
