// One problem in a line: the summary on standard output and the row of the TSV table. The
// cell's s.u.s are the double-precision propagation's, in parenthesis notation by the rule of
// 19 on the summary line; the TSV gives each value and its s.u. in columns of their own,
// rounded alike. A line carries no line end.
//
//   examples/CUBIC.KVI  cubic  12 refl  a=5.64014(10) Å  V=179.419(10) Å³  zero=0.0490(16)°  fit
//   0.0246
#pragma once

#include <string>
#include <string_view>

#include "analysis/analyse.hpp"
#include "lattice/problem.hpp"
#include "lattice/solve.hpp"
#include "notation/su_notation.hpp"

namespace latfit::summary {

// Why a solution stopped, with its counts: "too few reflections (3 for 4 parameters)".
std::string stop_reason(const lattice::Problem& problem, const lattice::Solution& solution);

// `path` is the data file as messages show it. A stopped solution gets its reason in place
// of the figures; the line ends with M20 (M_N) and the count of flagged reflections when the
// analysis has them.
std::string summary_line(std::string_view path, const lattice::Problem& problem,
                         const lattice::Solution& solution, const analysis::Analysis& analysis,
                         notation::SuRule rule = notation::SuRule::rule_of_19);
// A problem that was not solved: `why` in place of the figures.
std::string summary_line(std::string_view path, std::string_view why);

// name, status, system, n, a, σa, b, σb, c, σc, alpha, σalpha, beta, σbeta, gamma, σgamma,
// V, σV, zero, σzero, qcorr, σqcorr, fit, reason.
std::string tsv_header();
// The status is 0 at the normal end, 1 at a stop, whose reason fills the last column.
std::string tsv_row(std::string_view path, const lattice::Problem& problem,
                    const lattice::Solution& solution, const analysis::Analysis& analysis,
                    notation::SuRule rule = notation::SuRule::rule_of_19);
// A problem that was not solved, with its exit status.
std::string tsv_row(std::string_view path, int status, std::string_view why);

}  // namespace latfit::summary
