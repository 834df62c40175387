/*
 * Checks that a peak problem can supply what a request asks for, and gives back the first fault
 * found as a message for the user. The checks go from the whole to the parts: crystal system,
 * refined terms, constants of the axis, standard, excluded lines, then the peaks one by one. The
 * pass over the peaks also counts, by phase, the lines that enter the fit. The last checks need
 * those counts, so they can only come after it.
 */
#include "measured/request.hpp"

#include <algorithm>  // for find
#include <cmath>      // for isfinite

#include "lattice/crystal_system.hpp"
#include "measured/text_match.hpp"

namespace latfit::measured {

namespace {

std::string line_text(const Peak& peak) {
  return "line " + std::to_string(peak.line);
}

// Matches by source line number, not by position in `peaks`, so blank or comment lines in the
// source do not shift the meaning.
bool excluded(const Request& request, const Peak& peak) {
  return std::find(request.excluded_lines.begin(), request.excluded_lines.end(), peak.line) !=
         request.excluded_lines.end();
}

std::string named(Term term) {
  std::string text(1, '\'');
  text += term_name(term);
  text += '\'';
  return text;
}

}  // namespace

std::string_view su_scale_name(SuScale rule) {
  switch (rule) {
    case SuScale::fit:
      return "fit";
    case SuScale::at_least_one:
      return "at-least-one";
    case SuScale::none:
      break;
  }
  return "none";
}

std::optional<SuScale> parse_su_scale(std::string_view name) {
  // Compares with the names that su_scale_name gives, so parsing and printing cannot drift apart.
  // A new rule has to be added to this list as well as to the switch, or it could be printed but
  // not read back.
  for (const SuScale r : {SuScale::fit, SuScale::at_least_one, SuScale::none})
    if (equal_ignoring_case(su_scale_name(r), name)) return r;
  return std::nullopt;
}

bool Request::refines(Term term) const {
  return std::find(refine.begin(), refine.end(), term) != refine.end();
}

std::optional<std::string> validate(const PeakProblem& problem, const Request& request) {
  const lattice::CrystalSystem* system = lattice::crystal_system(problem.system);
  if (system == nullptr)
    return "the crystal system " + std::to_string(problem.system) + " is not one of 1..9";
  const std::string axis(axis_name(problem.axis));
  for (const Term t : request.refine) {
    if (term_axis(t) != problem.axis)
      return "the term " + named(t) + " belongs to the " + std::string(axis_name(term_axis(t))) +
             " axis, and these peaks are on the " + axis + " axis";
    // The test is negated as a whole, so a NaN radius fails it like a missing, zero or negative
    // one. An infinite radius passes here and is caught by the radius check below.
    if (t == Term::displacement && !(problem.radius && *problem.radius > 0.0))
      return "refining 'displacement' needs the goniometer radius (mm)";
    // Only the presence of a standard is tested here. Whether any of its lines is in the fit is
    // not known until the peaks have been counted, so a second check follows that loop.
    if (scales_with_cell(t) && !request.standard)
      return "refining " + named(t) +
             " needs an internal standard: it scales every d-spacing as the cell does, so "
             "without lines of a fixed cell it cannot be told apart from the cell";
    if (t == Term::wavelength && !problem.wavelength)
      return "refining 'wavelength' needs the problem's default wavelength";
  }
  if (problem.axis == Axis::energy && !problem.detector_angle)
    return "energy-dispersive peaks need the detector angle";
  if (problem.axis == Axis::tof && !problem.difc) return "time-of-flight peaks need DIFC";
  if (problem.radius && !(*problem.radius > 0.0 && std::isfinite(*problem.radius)))
    return "the goniometer radius must be a positive number of mm";
  if (problem.sigma && !(*problem.sigma > 0.0 && std::isfinite(*problem.sigma)))
    return "the default sigma must be positive";
  if (request.standard && lattice::crystal_system(request.standard->system) == nullptr)
    return "the standard's crystal system is not one of 1..9";
  for (const std::size_t line : request.excluded_lines) {
    const bool found = std::any_of(problem.peaks.begin(), problem.peaks.end(),
                                   [line](const Peak& p) { return p.line == line; });
    if (!found)
      return "line " + std::to_string(line) + " cannot be excluded: there is no such line";
  }

  std::size_t sample_lines = 0, standard_lines = 0;
  for (const Peak& p : problem.peaks) {
    if (!std::isfinite(p.observed) || !std::isfinite(p.hkl[0]) || !std::isfinite(p.hkl[1]) ||
        !std::isfinite(p.hkl[2]))
      return line_text(p) + ": the observed value and h k l must be numbers";
    if (p.hkl[0] == 0.0 && p.hkl[1] == 0.0 && p.hkl[2] == 0.0)
      return line_text(p) + ": h k l is 0 0 0";
    if (p.sigma && !(*p.sigma > 0.0 && std::isfinite(*p.sigma)))
      return line_text(p) + ": sigma must be positive";
    if (problem.axis == Axis::two_theta) {
      // A line's own wavelength takes precedence over the problem's default, and the one chosen is
      // the one checked. A list may therefore lack a default as long as each line brings its own.
      const auto lambda = p.wavelength ? p.wavelength : problem.wavelength;
      if (!lambda) return line_text(p) + ": no wavelength, and the problem has no default";
      if (!(*lambda > 0.0 && std::isfinite(*lambda)))
        return line_text(p) + ": the wavelength must be positive";
    }
    if (p.phase == Phase::standard && !request.standard)
      return line_text(p) + ": lines of the standard's phase need the standard's cell";
    // This comes after the checks above on purpose: a line out of the fit must still be well
    // formed, and only its place in the counts is dropped.
    if (!p.use || excluded(request, p)) continue;
    (p.phase == Phase::standard ? standard_lines : sample_lines) += 1;
  }
  for (const Term t : request.refine)
    if (scales_with_cell(t) && standard_lines == 0)
      return "refining " + named(t) + " needs lines of the standard's phase in the fit";
  // One parameter for each tensor element the system's constraints leave free, plus one for each
  // different term. With five constraints, one element is free; refining `zero` twice and
  // `displacement` once adds two, so three lines are needed.
  std::size_t parameters = 6 - system->constraints().size();
  std::vector<Term> distinct;
  for (const Term t : request.refine)
    if (std::find(distinct.begin(), distinct.end(), t) == distinct.end()) distinct.push_back(t);
  parameters += distinct.size();
  // Equality passes: as many lines as parameters is accepted, which leaves no degrees of freedom.
  if (sample_lines + standard_lines < parameters)
    return "too few lines: " + std::to_string(sample_lines + standard_lines) + " in the fit for " +
           std::to_string(parameters) + " parameters";
  if (sample_lines == 0) return "no line of the sample's phase is in the fit";
  return std::nullopt;
}

}  // namespace latfit::measured
