// The seven cell parameters as the outputs name and show them: one table that every writer
// reads, the differences between outputs its columns.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "analysis/cell_parameter.hpp"

namespace latfit::notation {

struct CellParameterName {
  analysis::CellParameter parameter;
  std::string_view symbol;  // α: the summary line, the page and the plots
  // alpha: the TSV's and the series tables' columns, the JSON's diagnostics, Python's repr
  std::string_view name;
  // volume, where the JSON's cells, Python's Cell and the page's ids spell it out
  std::string_view long_name;
  std::string_view cif;             // _cell_angle_alpha
  std::string_view cif_reciprocal;  // _cell_reciprocal_angle_alpha; the core has no name for V*
  std::string_view unit;            // Å, °, Å³
  // Places without an s.u. (no degrees of freedom): the summary line and the TSV, the page.
  int summary_decimals;
  int page_decimals;
};

inline constexpr std::array<CellParameterName, analysis::cell_parameter_count> kCellParameterNames =
    {{
        {analysis::CellParameter::a, "a", "a", "a", "_cell_length_a", "_cell_reciprocal_length_a",
         "Å", 5, 5},
        {analysis::CellParameter::b, "b", "b", "b", "_cell_length_b", "_cell_reciprocal_length_b",
         "Å", 5, 5},
        {analysis::CellParameter::c, "c", "c", "c", "_cell_length_c", "_cell_reciprocal_length_c",
         "Å", 5, 5},
        {analysis::CellParameter::alpha, "α", "alpha", "alpha", "_cell_angle_alpha",
         "_cell_reciprocal_angle_alpha", "°", 5, 4},
        {analysis::CellParameter::beta, "β", "beta", "beta", "_cell_angle_beta",
         "_cell_reciprocal_angle_beta", "°", 5, 4},
        {analysis::CellParameter::gamma, "γ", "gamma", "gamma", "_cell_angle_gamma",
         "_cell_reciprocal_angle_gamma", "°", 5, 4},
        {analysis::CellParameter::volume, "V", "V", "volume", "_cell_volume", "", "Å³", 3, 3},
    }};

constexpr const CellParameterName& cell_parameter_name(analysis::CellParameter p) {
  return kCellParameterNames[static_cast<std::size_t>(p)];
}

}  // namespace latfit::notation
