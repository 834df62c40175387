// The report's first section: the cell with its s.u.s and the figures of the refinement.
#include <charconv>  // for the card values' shortest digits
#include <cmath>     // for isfinite, isinf

#include "html/html_parts.hpp"
#include "notation/cell_names.hpp"

namespace latfit::html {
namespace {

using analysis::CellParameter;
using analysis::Constraint;

// A card value as it reads back: 1.54056, not the 1.5405600070953369 of its double.
std::string shortest(float value) {
  // Only finite values go on to to_chars; NaN and infinity get the spelling of the notation
  // functions.
  if (!std::isfinite(value)) return notation::format_shortest(static_cast<double>(value));
  char buffer[32];
  // The float overload matters here: it looks for the fewest digits that read back as the same
  // float, where a double argument would bring out the conversion's extra digits. 32 characters
  // hold any finite float in this form, so the error code is not looked at.
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

// An s.u. that is zero, negative, infinite or NaN counts as none, and the value then appears alone
// with its shortest digits: 1.54056 with an s.u. of 0 is written "1.54056".
std::string with_su(float value, float su, const notation::SuNotation& notation) {
  if (su > 0 && std::isfinite(su))
    return notation::format_with_su(static_cast<double>(value), static_cast<double>(su), notation);
  return shortest(value);
}

// Four significant digits, positional where that is short.
std::string significant(double value) {
  if (!std::isfinite(value)) return notation::format_shortest(value);
  char buffer[32];
  // Works like printf's %.4g: 0.98765 gives 0.9877 and 2.0 gives 2, while 12345.6 has too many
  // digits before the point and becomes 1.235e+04.
  return std::string(
      buffer,
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 4).ptr);
}

std::string_view symbol_of(CellParameter p) {
  return notation::cell_parameter_name(p).symbol;
}

// Writes one row per entry of kCellParameterNames, in that order. The row's parameter is the index
// into cell.direct, so the name table can be reordered without mixing up the values.
void append_cell(std::string& out, const analysis::CellUncertainty& cell,
                 const notation::SuNotation& notation) {
  out += "<table class=\"values cell\" id=\"cell\">\n";
  for (const notation::CellParameterName& row : notation::kCellParameterNames) {
    const analysis::CellValue& v = cell.direct[row.parameter];
    out += "<tr><th scope=\"row\">";
    out += row.symbol;
    out += "</th><td class=\"num\" id=\"cell-";
    out += row.long_name;
    out += "\">";
    // The s.u. is tested first, so a tied parameter that has one shows it as well. A value fixed
    // by the system is exact and needs no padding zeros. What is left has no s.u. to set its
    // precision, so the caller's decimals_without_su decides, or the row's page_decimals if that
    // is not set.
    if (v.su) {
      out += notation::format_with_su(v.value, *v.su, notation);
    } else if (v.constraint == Constraint::fixed) {
      out += notation::format_shortest(v.value);
    } else {
      out +=
          notation::format_fixed(v.value, notation.decimals_without_su.value_or(row.page_decimals));
    }
    out += "</td><td>";
    out += row.unit == "Å³" ? "Å<sup>3</sup>" : row.unit;
    out += "</td><td class=\"note\">";
    if (v.constraint == Constraint::fixed) out += "fixed by the system";
    // A tied parameter names the one it follows: if b is governed by a, its note reads "= a".
    if (v.constraint == Constraint::tied) {
      out += "= ";
      out += symbol_of(v.governor);
    }
    out += "</td></tr>\n";
  }
  out += "</table>\n";
}

// Leaves the data cell open for the caller to fill, so each call needs a close_row after the
// value. The heading goes out unescaped and may hold markup; the callers pass literals or strings
// built from a number.
void open_row(std::string& out, std::string_view heading) {
  out += "<tr><th scope=\"row\">";
  out += heading;
  out += "</th><td>";
}

void close_row(std::string& out) {
  out += "</td></tr>\n";
}

// The two figures are optional independently of each other, so a page may show both, one or
// neither.
void append_figures_of_merit(std::string& out, const analysis::FiguresOfMerit& figures) {
  if (const auto& m = figures.de_wolff) {
    open_row(out, "M(" + std::to_string(m->lines) + ")");
    // An infinite value is a valid result here, from a mean deviation of zero, and gets the sign ∞
    // instead of going through append_fixed.
    if (std::isinf(m->value))
      out += "∞ (a perfect fit)";
    else
      notation::append_fixed(out, m->value, 1);
    out += " <span class=\"note\">de Wolff; ";
    notation::append_integer(out, m->calculated_lines);
    out += " calculated lines</span>";
    close_row(out);
  }
  if (const auto& f = figures.smith_snyder) {
    open_row(out, "F(" + std::to_string(f->lines) + ")");
    if (std::isinf(f->value))
      out += "∞";
    else
      notation::append_fixed(out, f->value, 1);
    // The brackets hold the mean |Δ2θ| and the number of possible lines. For 20 lines with a mean
    // of 0.01° and 40 possible lines the figure is 20 / (0.01 × 40), and the row reads "F(20) 50.0
    // (0.0100°, 40)".
    out += " (";
    notation::append_fixed(out, f->mean_abs_delta_two_theta, 4);
    out += "°, ";
    notation::append_integer(out, f->possible_lines);
    out += ") <span class=\"note\">Smith &amp; Snyder</span>";
    close_row(out);
  }
}

void append_run(std::string& out, const lattice::Problem& problem,
                const lattice::Solution& solution, const analysis::Analysis& analysis,
                const notation::SuNotation& notation) {
  const lattice::Settings& settings = problem.settings;
  // Fitted values may be shown only if the run reached the observation table; the zero, the Q
  // correction and the fit statistics below all depend on this flag.
  const bool fitted = lattice::reached_table(solution.stop);
  out += "<table class=\"values run\" id=\"run\">\n";

  open_row(out, "Crystal system");
  const std::string_view system = system_name(settings.ISYM);
  if (system.empty())
    out += "invalid";
  else
    out += system;
  out += " <span class=\"note\">(ISYM ";
  notation::append_integer(out, settings.ISYM);
  out += ")</span>";
  close_row(out);

  open_row(out, "Wavelength");
  out += with_su(settings.wavelength, settings.wavelength_sigma, notation);
  out += " Å";
  if (problem.has_own_wavelengths())
    out += " <span class=\"note\">(some cards carry their own)</span>";
  close_row(out);

  // The sign of ICORR picks the one correction that is refined: positive the 2θ zero, negative the
  // Q correction, 0 neither. That is why both rows can take their s.u. from the same
  // correction_sigma.
  const bool refines_zero = settings.ICORR > 0;
  open_row(out, "2θ zero");
  if (refines_zero && fitted) {
    out += with_su(solution.refinement.zero_shift, solution.correction.correction_sigma, notation);
    out += "° <span class=\"note\">refined in ";
    notation::append_integer(out, static_cast<long long>(solution.refinement.cycles.size()));
    out += solution.refinement.cycles.size() == 1 ? " cycle" : " cycles";
    out += " from ";
    out += shortest(settings.zero_shift);
    out += "°</span>";
  } else {
    // Two cases meet here: a zero that was to be refined in a run that stopped too early, and one
    // that is held. Both show the card's value, and the note tells them apart.
    out += shortest(settings.zero_shift);
    out += refines_zero ? "° <span class=\"note\">(the starting value)</span>"
                        : "° <span class=\"note\">(not refined)</span>";
  }
  close_row(out);

  if (settings.ICORR < 0) {
    open_row(out, "Q correction");
    if (fitted) {
      out +=
          with_su(solution.refinement.correction, solution.correction.correction_sigma, notation);
      out +=
          " <span class=\"note\">× 4 sin<sup>2</sup>2θ / λ<sup>2</sup> "
          "added to Q</span>";
    } else {
      out += "<span class=\"note\">to be refined</span>";
    }
    close_row(out);
  }

  open_row(out, "Reflections");
  notation::append_integer(out, problem.reflection_count);
  // Cards beyond those kept are mentioned, not dropped in silence: 250 cards with an angle and 200
  // kept read "200 (the first of 250 cards with an angle)".
  if (problem.cards_with_angle > problem.reflection_count) {
    out += " <span class=\"note\">(the first of ";
    notation::append_integer(out, problem.cards_with_angle);
    out += " cards with an angle)</span>";
  }
  close_row(out);

  // How many parameters are free depends on the crystal system, so an invalid one leaves no count
  // to show.
  if (solution.stop != lattice::Stop::invalid_crystal_system) {
    open_row(out, "Refined parameters");
    notation::append_integer(out, solution.refinement.free_parameters);
    close_row(out);
  }

  if (fitted) {
    const lattice::FitStatistics& fit = solution.table.fit;
    open_row(out, "Error of fit");
    out += significant(static_cast<double>(fit.error_of_fit));
    close_row(out);
    open_row(out, "Degrees of freedom");
    notation::append_integer(out, fit.degrees_of_freedom);
    close_row(out);
  }
  if (analysis.figures_of_merit) append_figures_of_merit(out, *analysis.figures_of_merit);
  // The same condition as in append_plots, so the count appears on the pages that draw the flagged
  // triangles. Diagnostics that exist but are not ok give no row, which differs from a count of 0.
  if (analysis.diagnostics && analysis.diagnostics->status == analysis::DiagnosticsStatus::ok) {
    int flagged = 0;
    for (const auto& d : analysis.diagnostics->reflections) flagged += is_flagged(d) ? 1 : 0;
    open_row(out, "Flagged");
    notation::append_integer(out, flagged);
    out +=
        " <span class=\"note\">(&#x25B2;: |R<sub>student</sub>| &gt; 2, leverage &gt; 2p/n "
        "or one that alone fixes a parameter)</span>";
    close_row(out);
  }
  out += "</table>\n";
}

// The singular tensor's page has no direct cell; it shows the reciprocal tensor instead.
void append_reciprocal_tensor(std::string& out, const lattice::Solution& solution,
                              const notation::SuNotation& notation) {
  // In the order in which the tensor's six elements are stored: the diagonal first, then 12, 13
  // and 23. The same index picks the value and its sigma below, and append_parameter_name in
  // html_tables.cpp uses the same order.
  static constexpr const char* kNames[] = {"11", "22", "33", "12", "13", "23"};
  out += "<table class=\"values tensor\" id=\"reciprocal-tensor\">\n";
  for (std::size_t i = 0; i < 6; ++i) {
    out += "<tr><th scope=\"row\">g*<sub>";
    out += kNames[i];
    out += "</sub></th><td class=\"num\">";
    out += with_su(solution.refinement.reciprocal_tensor[i],
                   solution.reciprocal_cell.tensor_sigma[i], notation);
    out += "</td><td>Å<sup>−2</sup></td></tr>\n";
  }
  out += "</table>\n";
}

}  // namespace

// The presence of analysis.cell decides the heading and the left-hand block. Without a cell, only
// a singular reciprocal tensor puts something in its place; other stops show the run table alone,
// under "Problem".
void append_summary(std::string& out, const lattice::Problem& problem,
                    const lattice::Solution& solution, const analysis::Analysis& analysis,
                    const PageContext& context) {
  out += "<section id=\"summary\">\n<h2>";
  out += analysis.cell ? "Cell" : "Problem";
  out += "</h2>\n<div class=\"summary\">\n";
  if (analysis.cell) {
    out += "<div>\n";
    append_cell(out, *analysis.cell, context.notation);
    switch (analysis.cell->wavelength_term) {
      case analysis::WavelengthTerm::added:
        // With a wavelength s.u. of zero there is nothing to include, so the note would only
        // mislead.
        if (problem.settings.wavelength_sigma > 0)
          out += "<p class=\"note\">The s.u.s include the wavelength's.</p>\n";
        break;
      case analysis::WavelengthTerm::left_out:
        out +=
            "<p class=\"note\">The s.u.s leave out the wavelengths' own: the cards carry "
            "several.</p>\n";
        break;
      case analysis::WavelengthTerm::not_applicable:
        out += "<p class=\"note\">No s.u.s: the fit has no degrees of freedom.</p>\n";
        break;
    }
    out += "</div>\n";
  } else if (solution.stop == lattice::Stop::singular_reciprocal_tensor) {
    append_reciprocal_tensor(out, solution, context.notation);
  }
  append_run(out, problem, solution, analysis, context.notation);
  out += "</div>\n</section>\n";
}

}  // namespace latfit::html
