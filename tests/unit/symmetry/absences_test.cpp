#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>

#include "symmetry/symbol_lookup.hpp"

namespace latfit::symmetry {
namespace {

int mod(int x, int n) {
  return ((x % n) + n) % n;
}
bool even(int x) {
  return mod(x, 2) == 0;
}

// International Tables' reflection conditions, written out per group.
struct ConditionCase {
  const char* symbol;
  std::function<bool(int, int, int)> allowed;
};

const ConditionCase kConditions[] = {
    // hkl: h, k, l all odd or all even.
    {"Fm-3m", [](int h, int k, int l) { return even(h + k) && even(h + l); }},
    // h0l: l = 2n; 0k0: k = 2n.
    {"P 21/c",
     [](int h, int k, int l) { return !(k == 0 && !even(l)) && !(h == 0 && l == 0 && !even(k)); }},
    // h0l: h + l = 2n; 0k0: k = 2n.
    {"P 1 21/n 1",
     [](int h, int k, int l) {
       return !(k == 0 && !even(h + l)) && !(h == 0 && l == 0 && !even(k));
     }},
    // hkl: h+k+l = 2n; hk0: h, k = 2n; hhl (and h-hl): 2h + l = 4n, so 00l: l = 4n.
    {"I 41/a m d:2",
     [](int h, int k, int l) {
       if (!even(h + k + l)) return false;
       if (l == 0 && !(even(h) && even(k))) return false;
       if (std::abs(h) == std::abs(k) && mod(2 * h + l, 4) != 0) return false;
       return true;
     }},
    // Obverse: -h+k+l = 3n; h-h0l and its equivalents 0kl, h0l: l = 2n.
    {"R-3c:H",
     [](int h, int k, int l) {
       if (mod(-h + k + l, 3) != 0) return false;
       if ((h == -k || h == 0 || k == 0) && !even(l)) return false;
       return true;
     }},
};

TEST(Absences, InternationalTablesReflectionConditions) {
  for (const ConditionCase& c : kConditions) {
    const SymbolLookup found = find_space_group(c.symbol);
    ASSERT_TRUE(found.group) << c.symbol << ": " << found.error;
    int absent = 0;
    for (int h = -8; h <= 8; ++h)
      for (int k = -8; k <= 8; ++k)
        for (int l = -8; l <= 8; ++l) {
          if (h == 0 && k == 0 && l == 0) continue;
          const bool is_absent = found.group->is_absent({h, k, l});
          EXPECT_EQ(is_absent, !c.allowed(h, k, l)) << c.symbol << " " << h << " " << k << " " << l;
          absent += is_absent;
        }
    EXPECT_GT(absent, 0) << c.symbol;
  }
}

// Over every setting: the operations form a group modulo lattice translations; their number
// is the point group's order times the centring translations the lattice letter gives; the
// absences are the same for equivalent reflections; the setting's name reads back to it.
TEST(Absences, EverySettingIsConsistent) {
  for (const HallEntry& e : hall_entries()) {
    const SpaceGroup group(e.hall_number);
    const auto ops = group.operations();
    const std::string name = setting_name(e);
    std::set<Rotation> rotations;
    int centrings = 0;
    for (const Operation& op : ops) {
      rotations.insert(op.rotation);
      if (op.rotation == Rotation{1, 0, 0, 0, 1, 0, 0, 0, 1}) ++centrings;
    }
    const char lattice = e.full_symbol.front();
    const int expected_centrings = lattice == 'P'                      ? 1
                                   : lattice == 'F'                    ? 4
                                   : lattice == 'R' && e.choice == "H" ? 3
                                   : lattice == 'R'                    ? 1
                                                                       : 2;
    EXPECT_EQ(centrings, expected_centrings) << name;
    EXPECT_EQ(ops.size(), rotations.size() * static_cast<std::size_t>(centrings)) << name;
    for (const Operation& a : ops)
      for (const Operation& b : ops) {
        // (a b)(x) = Ra Rb x + Ra tb + ta, compared modulo whole translations.
        Operation ab{};
        for (std::size_t i = 0; i < 3; ++i) {
          int t = a.translation[i];
          for (std::size_t j = 0; j < 3; ++j) {
            int r = 0;
            for (std::size_t m = 0; m < 3; ++m) r += a.rotation[3 * i + m] * b.rotation[3 * m + j];
            ab.rotation[3 * i + j] = static_cast<std::int8_t>(r);
            t += a.rotation[3 * i + j] * b.translation[j];
          }
          ab.translation[i] = static_cast<std::int8_t>(mod(t, kTranslationDenominator));
        }
        const bool closed = std::any_of(ops.begin(), ops.end(), [&](const Operation& c) {
          return c.rotation == ab.rotation && c.translation == ab.translation;
        });
        ASSERT_TRUE(closed) << name << ": a product is not an operation";
      }
    for (int h = -3; h <= 3; ++h)
      for (int k = -3; k <= 3; ++k)
        for (int l = -3; l <= 3; ++l)
          for (const Rotation& r : group.laue_rotations())
            ASSERT_EQ(group.is_absent({h, k, l}), group.is_absent(times({h, k, l}, r)))
                << name << " " << h << " " << k << " " << l;
    const SymbolLookup back = find_space_group(name);
    ASSERT_TRUE(back.group) << name << ": " << back.error;
    EXPECT_EQ(back.group->hall_number(), e.hall_number) << name;
  }
}

TEST(Absences, TripletsInLowestTerms) {
  const SpaceGroup group = *find_space_group("P 21/c").group;
  std::vector<std::string> triplets;
  for (const Operation& op : group.operations()) triplets.push_back(triplet(op));
  EXPECT_EQ(triplets,
            (std::vector<std::string>{"x,y,z", "-x,-y,-z", "-x,y+1/2,-z+1/2", "x,-y+1/2,z+1/2"}));
}

}  // namespace
}  // namespace latfit::symmetry
