/*
 * Checks how space-group symbols become groups and how those groups are held against a crystal
 * system code and a cell. Symbols go through find_space_group, which yields either a group or an
 * error text; the first tests compare the setting, number or error that comes back. The later
 * tests pass a found group on to card_system_mismatch or cell_metric_mismatch, where an empty
 * result means agreement and a filled one holds the explanation. The cases are mostly tables
 * walked in a loop, and failure output names the symbol so the bad row can be found.
 */
#include "symmetry/symbol_lookup.hpp"

#include <gtest/gtest.h>

#include <string>

#include "symmetry/card_system.hpp"

namespace latfit::symmetry {
namespace {

struct SymbolCase {
  const char* symbol;
  const char* setting;  // setting_name of the group it must give
};

// Spellings of one group give one setting; a short symbol or a number gives the standard
// setting (unique axis b, hexagonal axes, origin choice 2).
const SymbolCase kSymbols[] = {
    {"Fm-3m", "F 4/m -3 2/m"},
    {"F m -3 m", "F 4/m -3 2/m"},
    {"F 4/m -3 2/m", "F 4/m -3 2/m"},
    {"  225 ", "F 4/m -3 2/m"},
    {"P42/mnm", "P 4_2/m 2_1/n 2/m"},
    {"P 42/m n m", "P 4_2/m 2_1/n 2/m"},
    {"P4_2/mnm", "P 4_2/m 2_1/n 2/m"},
    {"P 21/c", "P 1 2_1/c 1:b1"},
    {"14", "P 1 2_1/c 1:b1"},
    {"P 1 21/n 1", "P 1 2_1/n 1:b2"},
    {"P21/n", "P 1 2_1/n 1:b2"},
    {"P 1 1 21/b", "P 1 1 2_1/b:c3"},
    {"14:c3", "P 1 1 2_1/b:c3"},
    {"C2/c", "C 1 2/c 1:b1"},
    {"P2", "P 1 2 1:b"},
    {"R-3c", "R -3 2/c:H"},
    {"R-3c:H", "R -3 2/c:H"},
    {"R -3 c : h", "R -3 2/c:H"},
    {"R-3c:R", "R -3 2/c:R"},
    {"166:R", "R -3 2/m:R"},
    {"I 41/a m d:2", "I 4_1/a 2/m 2/d:2"},
    {"I41/amd", "I 4_1/a 2/m 2/d:2"},
    {"I41/amd:1", "I 4_1/a 2/m 2/d:1"},
    {"Fd-3m", "F 4_1/d -3 2/m:2"},
    {"227:1", "F 4_1/d -3 2/m:1"},
    {"Pnma", "P 2_1/n 2_1/m 2_1/a"},
    {"pnma", "P 2_1/n 2_1/m 2_1/a"},
    {"Pbnm", "P 2_1/b 2_1/n 2_1/m:cab"},
    {"P 21 21 21", "P 2_1 2_1 2_1"},
    {"P6_3/mmc", "P 6_3/m 2/m 2/c"},
    {"P-1", "P -1"},
    {"P2(1)/c", "P 1 2_1/c 1:b1"},
    {"P2(1)2(1)2(1)", "P 2_1 2_1 2_1"},
    {"Fm3m", "F 4/m -3 2/m"},
    {"Ia3d", "I 4_1/a -3 2/d"},
    {"Pa3", "P 2_1/a -3"},
    {"Fd3m", "F 4_1/d -3 2/m:2"},
    {"P4332", "P 4_3 3 2"},
};

TEST(SymbolLookup, SpellingsAndStandardSettings) {
  for (const SymbolCase& c : kSymbols) {
    const SymbolLookup found = find_space_group(c.symbol);
    // A failed lookup ends the whole test here, because the next line dereferences the group.
    ASSERT_TRUE(found.group) << c.symbol << ": " << found.error;
    EXPECT_EQ(setting_name(found.group->entry()), c.setting) << c.symbol;
  }
}

// Every name spglib gives a setting means a group of that setting's type.
TEST(SymbolLookup, EveryNameMeansItsOwnType) {
  for (const HallEntry& e : hall_entries()) {
    std::string_view names = e.names;
    // Names are split at " = ". For "A = B" the first pass takes "A" and moves to offset 4, the
    // second finds no separator, takes the rest and sets the position to npos, which ends the
    // loop. An entry without a separator is looked up once as a whole.
    for (std::size_t at = 0; at != std::string_view::npos;) {
      const std::size_t next = names.find(" = ", at);
      const std::string name(names.substr(at, next == std::string_view::npos ? next : next - at));
      const SymbolLookup found = find_space_group(name);
      ASSERT_TRUE(found.group) << name << ": " << found.error;
      // Only the number is compared, since a name shared by several settings resolves to the
      // standard one: "I41/amd" gives setting 2 in the table above, never setting 1.
      EXPECT_EQ(found.group->number(), e.number) << name;
      at = next == std::string_view::npos ? next : next + 3;
    }
  }
}

// The message is a fragment that must occur in the error, not the full text.
struct ErrorCase {
  const char* symbol;
  const char* message;
};

TEST(SymbolLookup, ErrorsSayWhatIsWrong) {
  const ErrorCase cases[] = {
      {"Fm-3q", "unknown space-group symbol 'Fm-3q' (close: Fm-3, Fm-3m, Fm-3c, Pm-3)"},
      {"Qx", "unknown space-group symbol 'Qx'"},
      {"231", "space group '231': the number must be 1 to 230"},
      {"0", "the number must be 1 to 230"},
      {"R-3c:Q", "space group 'R-3c:Q': no setting 'Q' (its settings: H, R)"},
      {"Fm-3m:2", "no setting '2' (it has one setting, named without a suffix)"},
      {"Fm-3m:", "nothing after the ':' names a setting"},
      {"  ", "no space-group symbol given"},
  };
  for (const ErrorCase& c : cases) {
    const SymbolLookup found = find_space_group(c.symbol);
    // This does not stop the test, so the error text is still checked and later rows still run.
    EXPECT_FALSE(found.group) << c.symbol;
    // A substring match lets a row give just the part it cares about, as "0" does. It also means
    // extra text after the fragment goes unnoticed.
    EXPECT_NE(found.error.find(c.message), std::string::npos) << c.symbol << ": " << found.error;
  }
}

struct SystemCase {
  const char* symbol;
  int isym;
  const char* message;  // empty: it fits
};

// The rows with an empty message cover codes 1 to 9 with at least one fitting group each. The
// others expect a refusal, which offers settings for the requested code when the group type has
// them, as No. 14 does for code 2.
TEST(CardSystem, GroupsAgainstCodes) {
  const SystemCase cases[] = {
      {"P-1", 1, ""},
      {"P 21/c", 3, ""},
      {"P 1 1 21/b", 2, ""},
      {"P 21 1 1", 4, ""},
      {"Pnma", 5, ""},
      {"I41/amd", 6, ""},
      {"P3_121", 7, ""},
      {"P6_3/mmc", 7, ""},
      {"R-3c:H", 7, ""},
      {"R-3c:R", 8, ""},
      {"Ia-3d", 9, ""},
      {"P 21/c", 2,
       "space group P 1 2_1/c 1:b1 (No. 14) needs crystal system code 3 (monoclinic, unique axis "
       "b), not 2 (monoclinic, unique axis c); for code 2 name a setting: P 1 1 2_1/a:c1, "
       "P 1 1 2_1/n:c2, P 1 1 2_1/b:c3"},
      {"R-3c", 8,
       "needs crystal system code 7 (hexagonal axes), not 8 (rhombohedral axes); "
       "for code 8 name a setting: R -3 2/c:R"},
      {"Fm-3m", 6, "needs crystal system code 9 (cubic), not 6 (tetragonal)"},
  };
  for (const SystemCase& c : cases) {
    // The group is copied out because the lookup result is a temporary that ends with this
    // statement.
    const SpaceGroup group = *find_space_group(c.symbol).group;
    const auto mismatch = card_system_mismatch(group, c.isym);
    if (*c.message == '\0') {
      EXPECT_FALSE(mismatch) << c.symbol << ": " << *mismatch;
    } else {
      ASSERT_TRUE(mismatch) << c.symbol;
      EXPECT_NE(mismatch->find(c.message), std::string::npos) << *mismatch;
    }
  }
}

TEST(CardSystem, CellMetric) {
  // Squared reciprocal lengths of a hexagonal cell with edges 3.25 and 5.21: a*² is 4/(3a²), about
  // 0.1262, and c*² is 1/c², about 0.0368.
  const double a = 1 / (3.25 * 3.25 * 0.75), c = 1 / (5.21 * 5.21);
  const SpaceGroup hexagonal = *find_space_group("P6_3/mmc").group;
  // The tensor order is g11, g22, g33, g12, g13, g23. The reciprocal angle of 60 degrees makes g12
  // half of g11.
  EXPECT_FALSE(cell_metric_mismatch(hexagonal, {a, a, c, a / 2, 0, 0}));
  const auto wrong = cell_metric_mismatch(hexagonal, {a, a, c, 0, 0, 0});
  ASSERT_TRUE(wrong);
  EXPECT_EQ(*wrong,
            "the cell contradicts space group P 6_3/m 2/m 2/c (No. 194): its hexagonal axes metric "
            "needs g12 = 1/2 g11 of the reciprocal tensor");
  const SpaceGroup cubic = *find_space_group("Fm-3m").group;
  // Equal g11 and g22 with a different g33 is a tetragonal metric, so the cubic group must refuse
  // it.
  const auto tetragonal = cell_metric_mismatch(cubic, {a, a, c, 0, 0, 0});
  ASSERT_TRUE(tetragonal);
  EXPECT_NE(tetragonal->find("needs g33 = g11"), std::string::npos) << *tetragonal;
  const SpaceGroup monoclinic = *find_space_group("P 21/c").group;
  // Unique axis b leaves g13 free, so -0.003 is accepted, while the nonzero g12 of the next check
  // is not.
  EXPECT_FALSE(cell_metric_mismatch(monoclinic, {0.02, 0.03, 0.01, 0, -0.003, 0}));
  EXPECT_TRUE(cell_metric_mismatch(monoclinic, {0.02, 0.03, 0.01, 0.001, 0, 0}));
}

}  // namespace
}  // namespace latfit::symmetry
