// The crystal direction [uvw] nearest a Cartesian axis (frame.hpp), as crystallographers label a
// principal axis: among the integer triples with |u|, |v|, |w| ≤ kLargestIndex and no common
// factor, pointing along the axis (positive projection), those within kDirectionTolerance of
// the axis are taken and the one with the smallest |u| + |v| + |w| is given (then the smallest
// angle, then the first in the order searched); with none so close, the nearest of all.
#pragma once

#include <array>

#include "strain/cell.hpp"

namespace latfit::strain {

inline constexpr int kLargestIndex = 6;
inline constexpr double kDirectionTolerance = 2.0;  // degrees

struct CrystalDirection {
  std::array<int, 3> uvw{};
  double angle = 0.0;  // degrees between [uvw] and the axis
};

// `axis` a unit vector in the frame of `cell`.
CrystalDirection nearest_direction(const Vector3& axis, const Cell& cell);

}  // namespace latfit::strain
