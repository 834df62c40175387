// Every Hall setting of the 230 space-group types (530 of them, numbered as spglib numbers
// them) with its symbols and its symmetry operations. The table is written at build time by
// tools/space_group_table from spglib's database, so the program needs no spglib itself.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace latfit::symmetry {

// Translations are exact in units of 1/24 of a cell edge (every setting's translations are
// multiples of 1/24), reduced to 0..23.
inline constexpr int kTranslationDenominator = 24;

// x' = R x + t on fractional coordinates; R row by row.
struct Operation {
  std::array<std::int8_t, 9> rotation;
  std::array<std::int8_t, 3> translation;  // in 1/kTranslationDenominator
};

struct HallEntry {
  int hall_number;                // 1..530
  int number;                     // space-group type, 1..230
  std::string_view short_symbol;  // the type's short symbol in its standard setting, "P2_1/c"
  std::string_view full_symbol;   // this setting's full symbol, "P 1 2_1/n 1"
  // This setting's names joined by " = ", "P 2_1/c = P 1 1 2_1/b = P 2_1/b".
  std::string_view names;
  std::string_view choice;        // "", "b1", "-c2", "1", "2", "H", "R", "ba-c", "1cab", ...
  std::string_view hall_symbol;   // "-P 2ybc"
  std::uint32_t first_operation;  // into hall_operations()
  std::uint32_t operation_count;  // with the centring translations
};

// Ordered by Hall number: entry i has hall_number i + 1.
std::span<const HallEntry> hall_entries();
std::span<const Operation> hall_operations();

}  // namespace latfit::symmetry
