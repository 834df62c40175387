// A space group in one Hall setting: its operations, the systematic absences they imply and
// the Laue class that merges equivalent reflections.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "symmetry/hall_table.hpp"

namespace latfit::symmetry {

using Miller = std::array<int, 3>;
using Rotation = std::array<std::int8_t, 9>;  // row by row

class SpaceGroup {
 public:
  // The setting of a Hall number, 1..530 (hall_entries() has them all).
  explicit SpaceGroup(int hall_number);

  const HallEntry& entry() const { return *entry_; }
  int number() const { return entry_->number; }
  int hall_number() const { return entry_->hall_number; }
  std::span<const Operation> operations() const;

  // F(hR) = exp(-2πi h·t) F(h) for x' = Rx + t with h a row vector: h is absent when some
  // operation has hR = h and h·t not an integer. Centring translations are operations too.
  bool is_absent(const Miller& h) const;
  // The distinct rotations ±R of the point group: hR over them is the set of reflections of
  // equal intensity in a powder pattern (Friedel's law holds).
  const std::vector<Rotation>& laue_rotations() const { return laue_; }

 private:
  const HallEntry* entry_;
  std::vector<Operation> translated_;  // the operations whose t is not 0: only these forbid
  std::vector<Rotation> laue_;
};

// h R, h taken as a row vector.
inline Miller times(const Miller& h, const Rotation& r) {
  return {h[0] * r[0] + h[1] * r[3] + h[2] * r[6], h[0] * r[1] + h[1] * r[4] + h[2] * r[7],
          h[0] * r[2] + h[1] * r[5] + h[2] * r[8]};
}

// The setting's full symbol, with ":choice" when the type has several settings:
// "P 1 1 2_1/b:c3", "R -3 2/c:H", "F 4_1/d -3 2/m:2".
std::string setting_name(const HallEntry& entry);

// "-x,y+1/2,-z+1/2": the operation as coordinate triplets, translations in lowest terms.
std::string triplet(const Operation& operation);

}  // namespace latfit::symmetry
