/*
 * Fills the crystal and measurement fields of a peak list from a parsed document. Blocks are
 * chosen through block_with, except for the 2θ offset, which is taken from the peaks' block alone.
 * The values found then go through the field readers, which leave missing ones unset and throw on
 * malformed numbers.
 */
#include "pdcif/crystal.hpp"

#include <array>
#include <string>
#include <string_view>

#include "pdcif/block_choice.hpp"
#include "pdcif/fields.hpp"

namespace latfit::pdcif {
namespace {

using cif_syntax::Block;
using cif_syntax::Document;
using cif_syntax::Value;

// Passes a null block on as a null value, so callers need not test whether block_with found one.
const Value* value_of(const Block* block, std::string_view name) {
  const cif_syntax::Item* item = block ? block->item(name) : nullptr;
  return item ? &item->value : nullptr;
}

struct Named {
  std::string_view name;
  const Value* value = nullptr;
};

// The first of the names some block has, in the order given.
Named first_of(const Document& document, const Block& peaks,
               std::initializer_list<std::string_view> names) {
  // A name whose item is found ends the search even when its value is '?' or '.'; the next name is
  // then not tried.
  for (const std::string_view name : names)
    if (const Value* value = value_of(block_with(document, peaks, name), name))
      return {name, value};
  return {};
}

}  // namespace

void read_crystal(const Document& document, const Block& peaks, PeakList& list) {
  constexpr std::array<std::string_view, 6> kCell = {"_cell_length_a",   "_cell_length_b",
                                                     "_cell_length_c",   "_cell_angle_alpha",
                                                     "_cell_angle_beta", "_cell_angle_gamma"};
  // The six from one block, the one that has a.
  const Block* cell = block_with(document, peaks, kCell[0]);
  // With no block chosen, cell is null and all six stay unset. A chosen block that lacks one of
  // the names leaves just that one unset, with no search elsewhere.
  for (std::size_t p = 0; p < kCell.size(); ++p)
    list.cell[p] = p < 3 ? bounded_field(value_of(cell, kCell[p]), kCell[p], 0.0, 1e4, " Å")
                         : bounded_field(value_of(cell, kCell[p]), kCell[p], 0.0, 180.0, "°");

  list.space_group = text_field(
      first_of(document, peaks, {"_space_group_name_H-M_alt", "_symmetry_space_group_name_H-M"})
          .value);
  const Named number =
      first_of(document, peaks, {"_space_group_IT_number", "_symmetry_Int_Tables_number"});
  // integer_field limits both signs alike, from -230 to 230, so 0 and negative numbers have to be
  // refused here. A set n implies that number.value is not null.
  if (const auto n = integer_field(number.value, number.name, 230)) {
    if (*n < 1)
      fail_at(*number.value,
              std::string(number.name) + ": " + number.value->text + " is not from 1 to 230");
    list.space_group_number = n;
  }
  list.crystal_system = text_field(
      first_of(document, peaks, {"_space_group_crystal_system", "_symmetry_cell_setting"}).value);

  list.two_theta_offset =
      number_field(value_of(&peaks, "_pd_calib_2theta_offset"), "_pd_calib_2theta_offset");
  const Block* ambient = block_with(document, peaks, "_diffrn_ambient_temperature");
  list.temperature = bounded_field(value_of(ambient, "_diffrn_ambient_temperature"),
                                   "_diffrn_ambient_temperature", 0.0, 1e5, " K");
  ambient = block_with(document, peaks, "_diffrn_ambient_pressure");
  // kPa in the file; GPa is what a crystallographer reads for a cell under pressure.
  const Value* pressure = value_of(ambient, "_diffrn_ambient_pressure");
  // A pressure of 0 is accepted and there is no upper limit, which is why bounded_field, with its
  // open bounds, is not used.
  if (auto p = number_field(pressure, "_diffrn_ambient_pressure")) {
    if (p->value < 0.0)
      fail_at(*pressure, "_diffrn_ambient_pressure: " + pressure->text + " kPa is negative");
    // The s.u. must be scaled with its value: 250000 kPa with an s.u. of 1000 becomes 0.25 GPa
    // with 0.001.
    p->value /= 1e6;
    if (p->su) *p->su /= 1e6;
    list.pressure = p;
  }
}

}  // namespace latfit::pdcif
