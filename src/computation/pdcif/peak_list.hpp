// A powder pattern's peak list in a pdCIF, as plain values: the peaks with their 2θ or d and
// s.u.s, their wavelengths, the indices already assigned to them, the trial cell, the space
// group and the conditions of the measurement.
//
// The peaks are the rows of the loop with _pd_peak_2theta_centroid (or, lacking it,
// _pd_peak_2theta_maximum) or _pd_peak_d_spacing, in one block: the only block with one, or
// the block named. The wavelengths, reflections, cell and space group come from that block or,
// when it lacks them, from the only other block that has them (a pdCIF may keep the phase apart
// from the pattern); with several such blocks they are left unset.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cif_syntax/document.hpp"
#include "cif_syntax/error.hpp"
#include "cif_syntax/number.hpp"

namespace latfit::pdcif {

using cif_syntax::Number;  // a value and its s.u., if it has one

struct Peak {
  std::string id;                   // _pd_peak_id; empty without that column
  std::optional<Number> two_theta;  // degrees
  std::optional<Number> d_spacing;  // Å
  // Å: the one its wavelength id names, or the only one (which, given without an id, any id
  // names).
  std::optional<Number> wavelength;
  std::string wavelength_id;  // as written; empty without one
  // From the reflection loop's rows with this peak's id: one for an indexed peak, several
  // for an overlap, none when unindexed.
  std::vector<std::array<int, 3>> indices;
  std::size_t line = 0;  // of the row's first value
};

struct Wavelength {
  std::string id;                // _diffrn_radiation_wavelength_id; empty without one
  Number wavelength;             // Å
  std::optional<double> weight;  // _diffrn_radiation_wavelength_wt
  std::size_t line = 0;
};

struct PeakList {
  std::string block;           // the code of the peaks' data block
  std::string two_theta_name;  // the column 2θ came from; empty without one
  std::vector<Peak> peaks;     // in the file's order
  std::vector<Wavelength> wavelengths;

  // a, b, c (Å), α, β, γ (degrees), each unset when the file has none.
  std::array<std::optional<Number>, 6> cell;
  std::string space_group;  // _space_group_name_H-M_alt or _symmetry_space_group_name_H-M
  std::optional<int> space_group_number;  // _space_group_IT_number, _symmetry_Int_Tables_number
  std::string crystal_system;             // _space_group_crystal_system, as written

  std::optional<Number> two_theta_offset;  // _pd_calib_2theta_offset: 2θ + offset is corrected
  std::optional<Number> temperature;       // K
  std::optional<Number> pressure;          // GPa, from the file's kPa
};

struct PeakListReading {
  std::optional<PeakList> peak_list;  // exactly one of the two is set
  std::optional<cif_syntax::Error> error;
};

// `file` names the source in errors; `block` picks a data block (case aside) when not empty.
PeakListReading read_peak_list(const cif_syntax::Document& document, std::string_view file,
                               std::string_view block = {});

// The CIF text read and its peak list taken, a syntax error or a peak list's alike.
PeakListReading read_peak_list_text(std::string_view bytes, std::string_view file,
                                    std::string_view block = {});

}  // namespace latfit::pdcif
