/*
 * Writes one problem, solved or not, as a single line, either for reading or as a tab-separated
 * row. Both forms test for success before they use the cell, because a stopped solution gives only
 * its reason. Figures with an s.u. are first written in parenthesis notation; the row then splits
 * that text into two columns, so under the same rule both outputs show the same digits. Each kind
 * of row must write as many tabs as the header.
 */
#include "summary/summary.hpp"

#include <array>
#include <charconv>  // for to_chars
#include <cmath>     // for isfinite
#include <optional>

#include "lattice/crystal_system.hpp"
#include "notation/cell_names.hpp"
#include "notation/su_notation.hpp"

namespace latfit::summary {

namespace {

using analysis::CellParameter;
using analysis::CellValue;
using analysis::Constraint;

// The shortest decimal that reads back to the same float, the value as the run holds it,
// written positionally (1e-05 as 0.00001).
std::string shortest(float x) {
  // The text is made from the float and then read as a double, because a plain cast would bring
  // out the float's binary error: 0.1f would print as 0.10000000149011612.
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, x).ptr;
  double decimal = 0.0;
  std::from_chars(text, end, decimal);
  return notation::format_shortest(decimal);
}

// NaN, infinity, zero and negative values all count as having no e.s.d.
bool has_su(float su) {
  return std::isfinite(su) && su > 0.0f;
}

// A fixed parameter is written bare. Any other goes through the s.u. rule, with 0 passed for an
// s.u. that is missing.
std::string with_su(const CellValue& v, int decimals_without_su, notation::SuRule rule) {
  if (v.constraint == Constraint::fixed) return notation::format_shortest(v.value);
  return notation::format_with_su(v.value, v.su.value_or(0.0), {rule, decimals_without_su});
}

// A refined figure of the run's own, with its e.s.d. when there are degrees of freedom, and
// otherwise to `decimals` places (none given: as the run holds it).
std::string with_su(float value, float su, const lattice::Solution& solution, notation::SuRule rule,
                    std::optional<int> decimals = {}) {
  // Even a positive e.s.d. is left out when the fit has no degrees of freedom, as with as many
  // reflections as parameters.
  if (!has_su(su) || solution.table.fit.degrees_of_freedom <= 0) {
    return decimals ? notation::format_fixed(static_cast<double>(value), *decimals)
                    : shortest(value);
  }
  return notation::format_with_su(static_cast<double>(value), static_cast<double>(su), {rule, {}});
}

constexpr int kZeroDecimals = 4;  // of a refined zero without an e.s.d.

// The value and its s.u. of the parenthesis notation in columns of their own: 5.64014(10) is
// 5.64014 and 0.00010.
std::pair<std::string, std::string> split(const std::string& written) {
  const std::size_t open = written.find('(');
  if (open == std::string::npos) return {written, ""};
  const std::string value = written.substr(0, open);
  // The length leaves out both parentheses, so the text must end with the closing one.
  std::string digits = written.substr(open + 1, written.size() - open - 2);
  const std::size_t point = value.find('.');
  // A value without decimals needs no scaling: 1234(5) gives 1234 and 5.
  if (point == std::string::npos) return {value, digits};
  const std::size_t decimals = value.size() - point - 1;
  // Zeros are added until one digit stands before the point. For 5.64014(10) there are 5 decimals,
  // so 10 becomes 000010, and the point after its first digit makes 0.00010.
  if (digits.size() < decimals + 1) digits.insert(0, decimals + 1 - digits.size(), '0');
  digits.insert(digits.size() - decimals, 1, '.');
  return {value, digits};
}

// The zero of 2-theta the run used: refined, or set on the control card.
float zero_used(const lattice::Problem& problem, const lattice::Solution& solution) {
  return problem.settings.ICORR > 0 ? solution.refinement.zero_shift : problem.settings.zero_shift;
}

std::string head(std::string_view path, const lattice::Problem& problem) {
  std::string line(path);
  // An ISYM without a known system gives null, and then the system and the reflection count are
  // both left off.
  if (const lattice::CrystalSystem* system = lattice::crystal_system(problem.settings.ISYM)) {
    line += "  ";
    line += system->lower_name;
    line += "  " + std::to_string(problem.reflection_count) + " refl";
  }
  return line;
}

}  // namespace

std::string stop_reason(const lattice::Problem& problem, const lattice::Solution& solution) {
  // The invalid cell is the reason only when no stop was set; a stop takes precedence.
  if (solution.stop == lattice::Stop::none && solution.invalid_cell)
    return lattice::describe(*solution.invalid_cell);
  std::string reason(lattice::describe(solution.stop));
  switch (solution.stop) {
    case lattice::Stop::invalid_crystal_system:
      reason += ' ';
      reason += std::to_string(problem.settings.ISYM);
      break;
    case lattice::Stop::too_few_observations: {
      const std::int32_t n = solution.refinement.free_parameters;
      reason += " (";
      reason += std::to_string(problem.reflection_count);
      reason += " for ";
      reason += std::to_string(n);
      reason += n == 1 ? " parameter)" : " parameters)";
      break;
    }
    default:
      break;
  }
  return reason;
}

std::string summary_line(std::string_view path, const lattice::Problem& problem,
                         const lattice::Solution& solution, const analysis::Analysis& analysis,
                         notation::SuRule rule) {
  std::string line = head(path, problem);
  // The cell is dereferenced below without a test, so a solution that succeeded must come with an
  // analysis that holds one.
  if (!lattice::succeeded(solution)) return line + "  " + stop_reason(problem, solution);

  for (const notation::CellParameterName& f : notation::kCellParameterNames) {
    const CellValue& v = analysis.cell->direct[f.parameter];
    // Fixed and dependent parameters are left out, which is why a cubic line shows a and V but not
    // b or c.
    if (v.constraint != Constraint::free) continue;
    line += "  ";
    line += f.symbol;
    line += '=';
    line += with_su(v, f.summary_decimals, rule);
    // Lengths and volumes a blank after the number, degrees none.
    if (f.unit != "°") line += ' ';
    line += f.unit;
  }
  const std::int32_t ICORR = problem.settings.ICORR;
  const float zero = zero_used(problem, solution);
  // A refined zero is shown whatever its value, a set one only when it differs from 0.
  if (ICORR > 0) {
    line += "  zero=" +
            with_su(zero, solution.correction.correction_sigma, solution, rule, kZeroDecimals) +
            "°";
  } else if (zero != 0.0f) {
    line += "  zero=" + shortest(zero) + "°";
  }
  // The zero and qcorr share correction_sigma. The sign of ICORR tells which of them it belongs
  // to, so a line never gives it to both.
  if (ICORR < 0) {
    line += "  qcorr=" + with_su(solution.refinement.correction,
                                 solution.correction.correction_sigma, solution, rule);
  }
  line +=
      "  fit " + notation::format_fixed(static_cast<double>(solution.table.fit.error_of_fit), 4);
  const auto& figures = analysis.figures_of_merit;
  // The figure of merit may be missing as a set or alone, or may not be finite; in each case it is
  // left out. Its own line count goes into the name, as in M20.
  if (figures && figures->de_wolff && std::isfinite(figures->de_wolff->value))
    line += "  M" + std::to_string(figures->de_wolff->lines) + "=" +
            notation::format_fixed(figures->de_wolff->value, 1);
  if (analysis.diagnostics && analysis.diagnostics->status == analysis::DiagnosticsStatus::ok) {
    // A reflection with both marks counts once. A count of 0 is printed too, which tells it from a
    // run without diagnostics.
    int flagged = 0;
    for (const auto& r : analysis.diagnostics->reflections)
      if (r.high_leverage || r.large_residual) ++flagged;
    line += "  " + std::to_string(flagged) + " flagged";
  }
  return line;
}

std::string summary_line(std::string_view path, std::string_view why) {
  std::string line(path);
  line += "  ";
  line += why;
  return line;
}

std::string tsv_header() {
  std::string header = "name\tstatus\tsystem\tn";
  // The rows walk this same list, so a change to it moves the header and the solved rows together.
  for (const notation::CellParameterName& f : notation::kCellParameterNames) {
    header += '\t';
    header += f.name;
    header += "\tσ";
    header += f.name;
  }
  return header + "\tzero\tσzero\tqcorr\tσqcorr\tfit\treason";
}

std::string tsv_row(std::string_view path, const lattice::Problem& problem,
                    const lattice::Solution& solution, const analysis::Analysis& analysis,
                    notation::SuRule rule) {
  const lattice::CrystalSystem* system = lattice::crystal_system(problem.settings.ISYM);
  // The solved row needs the system's name, so a null system takes this branch as well.
  if (!lattice::succeeded(solution) || system == nullptr) {
    std::string row(path);
    row += "\t1\t";
    if (system != nullptr) {
      row += system->lower_name;
      row += '\t';
      row += std::to_string(problem.reflection_count);
    } else {
      row += '\t';
    }
    // After n come two tabs for each cell parameter, four for zero, qcorr and their s.u.s, one for
    // fit and one for reason. Seven parameters make 20 tabs.
    row.append(2 * notation::kCellParameterNames.size() + 6, '\t');
    row += stop_reason(problem, solution);
    return row;
  }

  std::string row(path);
  row += "\t0\t";
  row += system->lower_name;
  row += '\t';
  row += std::to_string(problem.reflection_count);
  // The tab goes before each field, so pairs can follow one another directly and an empty pair
  // still keeps its two columns.
  const auto columns = [&row](const std::pair<std::string, std::string>& value_su) {
    row += '\t';
    row += value_su.first;
    row += '\t';
    row += value_su.second;
  };
  for (const notation::CellParameterName& f : notation::kCellParameterNames)
    columns(split(with_su(analysis.cell->direct[f.parameter], f.summary_decimals, rule)));
  const float sigma = solution.correction.correction_sigma;
  const std::int32_t ICORR = problem.settings.ICORR;
  // Unlike the summary line, the row writes a set zero even when it is 0.
  columns(split(ICORR > 0
                    ? with_su(zero_used(problem, solution), sigma, solution, rule, kZeroDecimals)
                    : shortest(zero_used(problem, solution))));
  columns(ICORR < 0 ? split(with_su(solution.refinement.correction, sigma, solution, rule))
                    : std::pair<std::string, std::string>{});
  row += '\t';
  row += notation::format_fixed(static_cast<double>(solution.table.fit.error_of_fit), 4);
  // This tab opens the reason column, which stays empty at a normal end.
  row += '\t';
  return row;
}

std::string tsv_row(std::string_view path, int status, std::string_view why) {
  std::string row(path);
  row += '\t';
  row += std::to_string(status);
  // Two tabs more than in a stopped row, because system and n are empty here too.
  row.append(2 * notation::kCellParameterNames.size() + 8, '\t');
  row += why;
  return row;
}

}  // namespace latfit::summary
