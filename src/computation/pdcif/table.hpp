// A category's rows in a frame: a loop's, or the frame's items as a single row, the way CIF
// writes a category of one row.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "cif_syntax/document.hpp"

namespace latfit::pdcif {

class Table {
 public:
  // The rows holding `key`: its loop, or one row of the frame's items; nothing without it.
  static std::optional<Table> of(const cif_syntax::Frame& frame, std::string_view key);

  std::size_t rows() const { return loop_ ? loop_->row_count() : 1; }
  // The row's value of the name, or null when the table has no such column.
  const cif_syntax::Value* get(std::size_t row, std::string_view name) const;
  bool has(std::string_view name) const { return get(0, name) != nullptr; }
  std::size_t line(std::size_t row) const;  // of the row's first value

 private:
  const cif_syntax::Frame* frame_ = nullptr;
  const cif_syntax::Loop* loop_ = nullptr;  // null: the frame's items
  std::size_t item_line_ = 0;               // of the key, for the items
};

}  // namespace latfit::pdcif
