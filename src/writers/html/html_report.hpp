// The HTML report of one run: a single self-contained page (inline CSS and SVG, no script,
// nothing fetched) with the cell and its s.u.s, the residual and leverage plots, the
// correlation matrix of the refined parameters and the reflection table. A stopped run's page
// says why and shows what the run had computed by then.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "analysis/analyse.hpp"
#include "html/svg_plot.hpp"
#include "lattice/problem.hpp"
#include "lattice/solve.hpp"
#include "notation/su_notation.hpp"

namespace latfit::html {

// What the page says about the run that is not in its values. The page shows the analysis as
// far as the run got.
struct PageContext {
  std::string_view input_name;    // the data file as the user named it: "CUBIC.KVI"
  std::string_view date;          // of the run, as the caller writes it: "2026-12-20 14:03"
  std::string_view version;       // of the program: the footer reads "latfit 1.1.0"
  notation::SuNotation notation;  // of the cell's, the zero's and the wavelength's s.u.s
};

void append_html_report(std::string& out, const lattice::Problem& problem,
                        const lattice::Solution& solution, const analysis::Analysis& analysis,
                        const PageContext& context);

std::string html_report(const lattice::Problem& problem, const lattice::Solution& solution,
                        const analysis::Analysis& analysis, const PageContext& context);

// The page's two plots, for a solution that reached the observation table: Δ2θ against 2θ
// with ±σ(2θ) bars and a zero line, and the leverage against 2θ with the 2p/n line. A point
// per row of the table; the flagged reflections are highlighted (`diagnostics` may be null).
Plot residual_plot(const lattice::Solution& solution, const analysis::Diagnostics* diagnostics);
Plot leverage_plot(const lattice::Solution& solution, const analysis::Diagnostics& diagnostics);

}  // namespace latfit::html
