// A small matrix of single-precision values with fixed dimensions, stored row by row:
// element (row, column), both from 0, at row * Columns + column.
#pragma once

#include <array>
#include <cstddef>

namespace latfit::numeric {

template <std::size_t Rows, std::size_t Columns>
struct Matrix {
  static constexpr std::size_t rows = Rows;
  static constexpr std::size_t columns = Columns;

  std::array<float, Rows * Columns> values{};

  constexpr float& operator()(std::size_t row, std::size_t column) {
    return values[row * Columns + column];
  }
  constexpr float operator()(std::size_t row, std::size_t column) const {
    return values[row * Columns + column];
  }
  bool operator==(const Matrix&) const = default;
};

using Matrix6 = Matrix<6, 6>;
using Matrix7 = Matrix<7, 7>;

}  // namespace latfit::numeric
