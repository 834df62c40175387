// Card decks for the data file reader, and reading one from text.
#pragma once

#include <string>
#include <vector>

#include "lattice/data_file.hpp"
#include "records/byte_source.hpp"

namespace latfit::fixtures {

// The lines of a file, each ending in CR LF.
inline std::string crlf_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// A reflection card: 15 label columns, the three indices in 12 columns, then 2-theta, its
// e.s.d. and the card's own wavelength, each in 10 columns; empty trailing fields are left off.
inline std::string card(const std::string& hkl, std::string two_theta, std::string esd = "",
                        const std::string& lambda = "") {
  std::string line = std::string(15, ' ') + hkl;
  if (two_theta.empty() && esd.empty()) return line;
  two_theta.resize(10, ' ');
  line += two_theta;
  if (esd.empty() && lambda.empty()) return line;
  esd.resize(10, ' ');
  return line + esd + lambda;
}

inline lattice::DataFileReading read_text(const std::string& text) {
  records::TextSource in(text);
  records::LineReader lines("TEST.KVI", in);
  return lattice::read_data_file(lines);
}

}  // namespace latfit::fixtures
