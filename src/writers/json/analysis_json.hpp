// The diagnostics, the figures of merit and the data warnings as members of the JSON document.
// Numbers that are not finite are null.
#pragma once

#include <nlohmann/json.hpp>
#include <span>
#include <vector>

#include "analysis/diagnostics.hpp"
#include "analysis/figures_of_merit.hpp"
#include "json/json_text.hpp"
#include "lattice/data_warnings.hpp"

namespace latfit::json {

nlohmann::ordered_json warnings_json(std::span<const lattice::DataWarning> warnings);

// Per reflection, in card order: leverage, standardized residual, Rstudent, Cook's distance,
// the deletion shifts by cell parameter, and the flags with their reasons. Written straight:
// a table of 200 reflections built as library values first costs some milliseconds.
void write_diagnostics(JsonWriter& w, const analysis::Diagnostics& diagnostics);
void write_figures_of_merit(JsonWriter& w, const analysis::FiguresOfMerit& figures);

// The reflections flagged, by either cut-off.
int flagged_count(const analysis::Diagnostics& diagnostics);

}  // namespace latfit::json
