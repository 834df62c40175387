// The summary line of a peak problem refined in the measured variable: the path, the system,
// the lines in the fit, the free cell parameters and V, each refined instrument term, the
// χ²/ν (the error of fit when the lines weigh alike) and the count of warnings. Values with
// their s.u.s in parenthesis notation; no line end.
//
//   si.csv  cubic  12 lines  a=5.431195(4) Å  V=160.2060(4) Å³  zero=-0.0012(3)°
//   displacement=0.101(4) mm  χ²/ν=0.98  1 warning
#pragma once

#include <string>
#include <string_view>

#include "measured/peak_problem.hpp"
#include "measured/result.hpp"
#include "notation/su_notation.hpp"

namespace latfit::measured_summary {

// Whether the refinement gave figures: it converged, or stopped at its iteration limit (then
// the line ends with the reason).
bool has_figures(const measured::Result& result);

// Why a refinement gave no figures (or stopped short of converging); empty when it converged.
std::string stop_text(const measured::Result& result);

// A unit as the summary line writes it after a value: "°", " mm", " µs/Å²"; "" for none.
std::string_view shown_unit(std::string_view unit);

// One term's F test of --compare, for standard error: "F test of adding displacement:
// F = 1523.7 on 1 and 37 degrees of freedom, p = 3.1e-32", or why it has none.
std::string comparison_text(const measured::TermComparison& comparison);

std::string summary_line(std::string_view path, const measured::PeakProblem& problem,
                         const measured::Result& result,
                         notation::SuRule rule = notation::SuRule::rule_of_19);

}  // namespace latfit::measured_summary
