/*
 * Gives a loop and a frame's single items the same access by row and name. A loop with the key is
 * preferred; otherwise the items serve as one row. A Table only points into its frame, which must
 * outlive it.
 */
#include "pdcif/table.hpp"

namespace latfit::pdcif {

std::optional<Table> Table::of(const cif_syntax::Frame& frame, std::string_view key) {
  Table table;
  table.frame_ = &frame;
  table.loop_ = frame.loop_with(key);
  if (table.loop_) return table;
  const cif_syntax::Item* item = frame.item(key);
  if (!item) return std::nullopt;
  table.item_line_ = item->line;
  return table;
}

const cif_syntax::Value* Table::get(std::size_t row, std::string_view name) const {
  if (!loop_) {
    // The row number plays no part here, and any item of the frame can be asked for, whatever its
    // category.
    const cif_syntax::Item* item = frame_->item(name);
    return item ? &item->value : nullptr;
  }
  const auto column = loop_->column(name);
  return column ? &loop_->at(row, *column) : nullptr;
}

std::size_t Table::line(std::size_t row) const {
  return loop_ ? loop_->at(row, 0).line : item_line_;
}

}  // namespace latfit::pdcif
