// The small text helpers of the HTML report's sections.
#include "html/html_parts.hpp"

namespace latfit::html {

void append_hkl(std::string& out, const std::array<std::int32_t, 3>& hkl) {
  for (std::size_t i = 0; i < 3; ++i) {
    if (i > 0) out += ' ';
    notation::append_integer(out, hkl[i]);
  }
}

// The view points into problem.title and is good only while that storage lives and stays
// unchanged.
std::string_view title_text(const lattice::Problem& problem) {
  std::string_view title(problem.title.data(), problem.title.size());
  // The length 2 is spelled out because a view built from the literal alone would end before the
  // NUL. Padding of blanks and NULs goes from the right end only; a title of nothing else gives
  // npos and an empty view.
  const std::size_t end = title.find_last_not_of(std::string_view(" \0", 2));
  return end == std::string_view::npos ? std::string_view() : title.substr(0, end + 1);
}

std::string_view system_name(std::int32_t ISYM) {
  switch (ISYM) {
    case 1:
      return "triclinic";
    case 2:
      return "monoclinic, unique axis c";
    case 3:
      return "monoclinic, unique axis b";
    case 4:
      return "monoclinic, unique axis a";
    case 5:
      return "orthorhombic";
    case 6:
      return "tetragonal";
    case 7:
      return "hexagonal";
    case 8:
      return "rhombohedral";
    case 9:
      return "cubic";
    default:
      return {};
  }
}

bool is_flagged(const analysis::ReflectionDiagnostics& d) {
  return d.large_residual || d.high_leverage || d.fixes_parameter;
}

std::string flag_text(const analysis::ReflectionDiagnostics& d) {
  // A reflection without flags gets no marker either; one with a large residual that also fixes a
  // parameter gives "▲ RF".
  if (!is_flagged(d)) return {};
  std::string text = "▲ ";  // the plots' marker of a flagged reflection
  if (d.large_residual) text += 'R';
  if (d.high_leverage) text += 'L';
  if (d.fixes_parameter) text += 'F';
  return text;
}

const analysis::ReflectionDiagnostics* diagnostics_of(const analysis::Analysis& analysis,
                                                      std::size_t i) {
  // The index counts from 0. Null covers both absent diagnostics and an index past their end, so
  // callers must test the result.
  if (!analysis.diagnostics || i >= analysis.diagnostics->reflections.size()) return nullptr;
  return &analysis.diagnostics->reflections[i];
}

}  // namespace latfit::html
