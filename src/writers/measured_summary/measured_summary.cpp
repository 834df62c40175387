/*
 * Builds the one-line report of a refinement and the text of one term's F test. summary_line
 * starts from head's path, system and line count, and has_figures then decides the rest: without
 * figures the reason from stop_text closes the line, otherwise cell values, instrument terms,
 * quality of fit and warnings follow. Fields are set apart by two spaces, and no state is kept
 * between calls.
 */
#include "measured_summary/measured_summary.hpp"

#include <algorithm>  // for max
#include <cmath>      // for sqrt, abs, floor, log10, isfinite
#include <cstdio>     // for snprintf

#include "lattice/crystal_system.hpp"
#include "notation/cell_names.hpp"

namespace latfit::measured_summary {

namespace {

using analysis::Constraint;

std::string counted(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + ' ' + std::string(n == 1 ? one : many);
}

std::string head(std::string_view path, const measured::PeakProblem& problem,
                 const measured::Result& result) {
  std::string line(path);
  if (const lattice::CrystalSystem* system = lattice::crystal_system(problem.system)) {
    line += "  ";
    line += system->lower_name;
  }
  // A usage error ends the head before any count; summary_line appends the error's own text.
  if (result.usage_error) return line;
  const std::size_t in_fit = static_cast<std::size_t>(result.observations);
  line += "  ";
  // A stop before the table leaves the lines unlisted: then the count in the fit alone.
  if (in_fit < result.reflections.size())
    line += std::to_string(in_fit) + " of " + std::to_string(result.reflections.size()) + " lines";
  else
    line += counted(in_fit, "line", "lines");
  return line;
}

// Six significant digits, for a value without an s.u. (no degrees of freedom).
int decimals_without_su(double value) {
  // The negated comparison catches NaN as well as zero, so log10 sees only positive finite values
  // and the cast to int stays in range.
  if (!(std::abs(value) > 0.0) || !std::isfinite(value)) return 0;
  // 0.0123 has floor(log10) = -2, so 7 places: 0.0123000. 1234567 gives 5 - 6 = -1, raised to 0.
  return std::max(0, 5 - static_cast<int>(std::floor(std::log10(std::abs(value)))));
}

}  // namespace

// The iteration limit counts as having figures although stop_text still gives a reason for it, so
// the summary line can show both.
bool has_figures(const measured::Result& result) {
  using measured::StopReason;
  return !result.usage_error &&
         (result.stop == StopReason::converged || result.stop == StopReason::precision_limit ||
          result.stop == StopReason::iteration_limit);
}

std::string stop_text(const measured::Result& result) {
  if (result.usage_error) return *result.usage_error;
  if (result.stop == measured::StopReason::converged ||
      result.stop == measured::StopReason::precision_limit)
    return {};
  return std::string(measured::stop_reason_text(result.stop));
}

std::string_view shown_unit(std::string_view unit) {
  struct Shown {
    std::string_view unit, shown;
  };
  static constexpr Shown kShown[] = {
      {"deg", "°"},         {"mm", " mm"},    {"rad", " rad"}, {"1", ""},
      {"keV", " keV"},      {"us", " µs"},    {"A", " Å"},     {"us/A", " µs/Å"},
      {"us/A^2", " µs/Å²"}, {"A^-2", " Å⁻²"},
  };
  for (const Shown& s : kShown)
    if (s.unit == unit) return s.shown;
  // An unlisted unit comes back as the caller's own view, so the result must not outlive those
  // characters.
  return unit;
}

std::string comparison_text(const measured::TermComparison& c) {
  std::string text = "F test of ";
  text += c.in_reported_fit ? "leaving out " : "adding ";
  text += measured::term_name(c.term);
  if (!c.refit_succeeded) return text + ": the refit did not converge";
  if (c.degrees_of_freedom_with <= 0) return text + ": no degrees of freedom";
  char p[32];
  std::snprintf(p, sizeof p, "%.2g", c.p_value);
  return text + ": F = " + notation::format_fixed(c.f, 1) + " on 1 and " +
         std::to_string(c.degrees_of_freedom_with) + " degrees of freedom, p = " + p;
}

std::string summary_line(std::string_view path, const measured::PeakProblem& problem,
                         const measured::Result& result, notation::SuRule rule) {
  std::string line = head(path, problem, result);
  if (!has_figures(result)) return line + "  " + stop_text(result);

  for (const notation::CellParameterName& f : notation::kCellParameterNames) {
    const analysis::CellValue& v = result.cells.direct[f.parameter];
    if (v.constraint != Constraint::free) continue;
    line += "  ";
    line += f.symbol;
    line += '=';
    // A missing s.u. is passed as 0, which format_with_su takes as none: it then writes the value
    // to summary_decimals places.
    line += notation::format_with_su(v.value, v.su.value_or(0.0), {rule, f.summary_decimals});
    if (f.unit != "°") line += ' ';
    line += f.unit;
  }
  // The index doubles as the Term value, so result.instrument must stay in the order of that
  // enumeration.
  for (std::size_t t = 0; t < measured::kTermCount; ++t) {
    const measured::Term id = static_cast<measured::Term>(t);
    const measured::InstrumentValue& term = result.instrument[t];
    if (!term.refined) continue;
    line += "  ";
    line += measured::term_name(id);
    line += '=';
    line += notation::format_with_su(term.value, term.su.value_or(0.0),
                                     {rule, decimals_without_su(term.value)});
    line += shown_unit(measured::term_unit(id));
  }
  // The test also guards the division. A chi2 of 39.2 on 40 degrees of freedom prints 0.9800 with
  // sigma weights, or its root, 0.989949, without them.
  if (result.degrees_of_freedom > 0) {
    const double per_degree = result.chi2 / result.degrees_of_freedom;
    line += result.weights_from_sigma ? "  χ²/ν=" + notation::format_fixed(per_degree, 4)
                                      : "  fit " + notation::format_fixed(std::sqrt(per_degree), 6);
  }
  if (!result.warnings.empty())
    line += "  " + counted(result.warnings.size(), "warning", "warnings");
  // Past the early return above, only the iteration limit can still yield a reason.
  if (const std::string why = stop_text(result); !why.empty()) line += "  " + why;
  return line;
}

}  // namespace latfit::measured_summary
