// Members that the card deck's document and the measured refinement's share: each cell
// parameter as {value, su, constraint, tied_to}, and the note that lists the figures written
// as null.
#pragma once

#include <array>
#include <cstddef>

#include "analysis/cell_uncertainty.hpp"
#include "json/json_text.hpp"

namespace latfit::json {

// "free", "tied", "fixed".
std::string_view constraint_name(analysis::Constraint c);

// The seven parameters of `cell`, each a one-line object under its long name (a, …, volume),
// each with "su_from_standard" from `from_standard` when `with_standard_share` (null without
// one).
void cell_parameters(
    JsonWriter& w, const analysis::CellWithUncertainty& cell, bool with_standard_share = false,
    const std::array<double, analysis::cell_parameter_count>* from_standard = nullptr);

// The last note of a document: the JSON pointers of every NaN or infinity written as null so
// far. Nothing when there was none.
void not_finite_note(JsonWriter& w);

}  // namespace latfit::json
