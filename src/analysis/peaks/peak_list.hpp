// A peak list: the settings, a header row naming the columns, and one indexed line per row.
//
//   # title = Si 640c, Cu Ka1        settings lines before the header: title, system,
//   # system = cubic                 wavelength (Å or an emission line), sigma, radius (mm),
//   # wavelength = CuKa1             detector_angle (2θ, degrees), difc, difa, tzero,
//   h,k,l,two_theta,sigma            temperature (K), pressure (GPa); other '#' lines are
//   1,1,1,28.4427,0.002              comments
//
// Columns, named case-insensitively in any order: h, k, l; exactly one axis column of
// two_theta, d, q, energy, tof; optional sigma (in the axis unit), wavelength or line (Å or
// an emission line name), phase (sample or standard), use (1 or 0: 0 keeps the line out of
// the fit), intensity, label. An empty optional field leaves the value unset.
//
// The layouts: `.csv` is RFC 4180 (quoted fields may hold commas, quotes and line breaks);
// `.tsv` is one record per line, fields separated by tabs, no quoting; `.txt` is read as
// CSV when its header row holds a comma, else as fields separated by runs of spaces or tabs
// (labels then cannot contain spaces).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "measured/peak_problem.hpp"

namespace latfit::peaks {

enum class Layout { csv, tsv, txt };

// By the file name's extension, case-insensitive; empty for any other.
std::optional<Layout> layout_of(std::string_view file_name);

struct ReadError {
  std::string file;
  std::size_t line = 0;    // from 1
  std::size_t column = 0;  // field number from 1; 0 when the fault is the line's
  std::string field;       // the column's name, where one applies
  std::string message;

  // "FILE:LINE: column C (FIELD): MESSAGE".
  std::string text() const;
};

struct PeakListReading {
  // Empty when there was any error: a list with faults is not refined in part.
  std::optional<measured::PeakProblem> problem;
  std::vector<ReadError> errors;  // every fault found, in file order
};

// `text` is the file's bytes (the caller reads them); `file_name` names it in errors.
PeakListReading read_peak_list(std::string_view text, std::string_view file_name, Layout layout);

}  // namespace latfit::peaks
