/*
 * Relates space-group settings to the crystal system codes 1 to 9. card_system derives the code
 * from a group's number and setting choice; one mismatch function compares it with a given code,
 * the other tests a reciprocal tensor against that system's constraints. Both return nothing on
 * agreement and otherwise a message for the user.
 */
#include "symmetry/card_system.hpp"

#include <algorithm>  // for max
#include <cmath>      // for fabs

#include "lattice/crystal_system.hpp"
#include "symmetry/text_list.hpp"

namespace latfit::symmetry {

namespace {

constexpr std::array<const char*, 6> kElements = {"g11", "g22", "g33", "g12", "g13", "g23"};

const char* code_name(int isym) {
  switch (isym) {
    case 1:
      return "triclinic";
    case 2:
      return "monoclinic, unique axis c";
    case 3:
      return "monoclinic, unique axis b";
    case 4:
      return "monoclinic, unique axis a";
    case 5:
      return "orthorhombic";
    case 6:
      return "tetragonal";
    case 7:
      return "hexagonal axes";
    case 8:
      return "rhombohedral axes";
    case 9:
      return "cubic";
    default:
      return "no crystal system";
  }
}

std::string described(const HallEntry& e) {
  std::string out = setting_name(e);
  out += " (No. ";
  out += std::to_string(e.number);
  out += ')';
  return out;
}

}  // namespace

int card_system(const HallEntry& e) {
  const int n = e.number;
  if (n <= 2) return 1;
  if (n <= 15) {
    // The choice names the unique axis: "b", "-c2", "a3".
    const char axis = e.choice.empty() ? 'b' : e.choice[e.choice.front() == '-' ? 1 : 0];
    // An axis letter other than a or c counts as b, as does an empty choice: "-c2" gives 2, "a3"
    // gives 4 and "" gives 3.
    return axis == 'c' ? 2 : axis == 'a' ? 4 : 3;
  }
  if (n <= 74) return 5;
  if (n <= 142) return 6;
  // Trigonal and hexagonal groups share the hexagonal code unless the setting is on rhombohedral
  // axes: No. 166 gives 8 with choice "R" and 7 with "H".
  if (n <= 194) return e.choice == "R" ? 8 : 7;
  return 9;
}

std::optional<std::string> card_system_mismatch(const SpaceGroup& group, int isym) {
  const HallEntry& e = group.entry();
  const int fits = card_system(e);
  if (fits == isym) return std::nullopt;
  std::string message = "space group " + described(e) + " needs crystal system code " +
                        std::to_string(fits) + " (" + code_name(fits) + "), not " +
                        std::to_string(isym) + " (" + code_name(isym) + ")";
  // Another setting of the same group may fit the code asked for, as with a monoclinic group on a
  // different unique axis. Where no setting does, the hint is left out.
  std::string others;
  for (const HallEntry& other : hall_entries())
    if (other.number == e.number && card_system(other) == isym)
      append_item(others, setting_name(other));
  if (!others.empty())
    message += "; for code " + std::to_string(isym) + " name a setting: " + others;
  return message;
}

std::optional<std::string> cell_metric_mismatch(const SpaceGroup& group,
                                                const std::array<double, 6>& g,
                                                double relative_tolerance) {
  const int isym = card_system(group.entry());
  // Not tested for null, since card_system gives only codes from 1 to 9.
  const latfit::lattice::CrystalSystem* system = latfit::lattice::crystal_system(isym);
  // Scaling by the largest diagonal element makes the test independent of the cell's size. With a
  // tolerance of 0.001 and a largest element of 0.04, a difference of up to 0.00004 passes.
  const double scale = std::max({std::fabs(g[0]), std::fabs(g[1]), std::fabs(g[2])});
  for (const latfit::lattice::Constraint& c : system->constraints()) {
    const auto d = static_cast<std::size_t>(c.dependent);
    // The value the constraint demands: zero, or a multiple of the governing element. A factor of
    // 0.5 on an element of 0.02 demands 0.01.
    const double tied =
        c.governing == latfit::lattice::kFixedAtZero
            ? 0.0
            : static_cast<double>(c.factor) * g[static_cast<std::size_t>(c.governing)];
    if (std::fabs(g[d] - tied) <= relative_tolerance * scale) continue;
    std::string rule(kElements[d]);
    rule += " = ";
    if (c.governing == latfit::lattice::kFixedAtZero) {
      rule += '0';
    } else {
      // Any factor but 1 is worded as 1/2, so a constraint with another factor would need its own
      // wording here.
      if (c.factor != 1.0f) rule += "1/2 ";
      rule += kElements[static_cast<std::size_t>(c.governing)];
    }
    return "the cell contradicts space group " + described(group.entry()) + ": its " +
           code_name(isym) + " metric needs " + rule + " of the reciprocal tensor";
  }
  return std::nullopt;
}

}  // namespace latfit::symmetry
