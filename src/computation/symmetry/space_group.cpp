/*
 * Builds a space group from one row of the Hall table, tests reflections against it and writes
 * settings and operations as text. The constructor sets entry_ first, because operations() slices
 * the shared operation table through it. One pass over that slice then fills translated_, which
 * is_absent scans, and laue_, the rotations without repeats.
 */
#include "symmetry/space_group.hpp"

#include <algorithm>  // for find
#include <numeric>    // for gcd
#include <stdexcept>

namespace latfit::symmetry {

namespace {

Rotation negated(Rotation r) {
  for (std::int8_t& x : r) x = static_cast<std::int8_t>(-x);
  return r;
}

}  // namespace

SpaceGroup::SpaceGroup(int hall_number) {
  const auto entries = hall_entries();
  if (hall_number < 1 || static_cast<std::size_t>(hall_number) > entries.size())
    throw std::out_of_range("no Hall setting " + std::to_string(hall_number));
  entry_ = &entries[static_cast<std::size_t>(hall_number - 1)];
  for (const Operation& op : operations()) {
    if (op.translation != std::array<std::int8_t, 3>{0, 0, 0}) translated_.push_back(op);
    // Centring repeats a rotation with other translations, and a centrosymmetric group already
    // holds -R, so each candidate is searched for before it is added.
    for (const Rotation& r : {op.rotation, negated(op.rotation)})
      if (std::find(laue_.begin(), laue_.end(), r) == laue_.end()) laue_.push_back(r);
  }
}

std::span<const Operation> SpaceGroup::operations() const {
  return hall_operations().subspan(entry_->first_operation, entry_->operation_count);
}

bool SpaceGroup::is_absent(const Miller& h) const {
  for (const Operation& op : translated_) {
    if (times(h, op.rotation) != h) continue;
    const int phase =
        h[0] * op.translation[0] + h[1] * op.translation[1] + h[2] * op.translation[2];
    // The phase is in 24ths of a turn. For a screw axis with t = (0, 12, 0), 0 1 0 gives 12 and is
    // absent, 0 2 0 gives 24 and is not. A negative phase works too, since its remainder is zero
    // only for whole turns.
    if (phase % kTranslationDenominator != 0) return true;
  }
  return false;
}

std::string setting_name(const HallEntry& entry) {
  std::string out(entry.full_symbol);
  if (!entry.choice.empty()) {
    out += ':';
    out += entry.choice;
  }
  return out;
}

std::string triplet(const Operation& op) {
  static constexpr char kAxes[] = {'x', 'y', 'z'};
  std::string out;
  for (std::size_t row = 0; row < 3; ++row) {
    if (row > 0) out += ',';
    std::string term;
    for (std::size_t col = 0; col < 3; ++col) {
      const int c = op.rotation[3 * row + col];
      if (c == 0) continue;
      if (c < 0)
        term += '-';
      else if (!term.empty())
        term += '+';
      if (c != 1 && c != -1) term += std::to_string(c > 0 ? c : -c);
      term += kAxes[col];
    }
    const int t = op.translation[row];
    if (t != 0) {
      // For t = 18 the divisor is 6, which gives +3/4.
      const int d = std::gcd(t, kTranslationDenominator);
      term += '+' + std::to_string(t / d) + '/' + std::to_string(kTranslationDenominator / d);
    }
    out += term;
  }
  return out;
}

}  // namespace latfit::symmetry
