// The report's tables: the correlations of the refined parameters, the reflections with their
// residuals and diagnostics, and for a stopped run the cards as read and the zero's cycles.
#include <algorithm>
#include <cmath>  // for fabs, lround, isfinite, sqrt
#include <limits>

#include "html/appender.hpp"
#include "html/html_parts.hpp"

namespace latfit::html {
namespace {

// −1 blue, 0 white, +1 red, linear in between (the ends are ColorBrewer's RdBu).
struct Rgb {
  // Channels on a scale of 0 to 255, kept as doubles so that a mixed colour is rounded once, in
  // append_hex_colour.
  double r, g, b;
};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlue{33, 102, 172};
constexpr Rgb kRed{178, 24, 43};

// Writes #rrggbb. The clamp keeps v / 16 and v % 16 inside the sixteen digits even if a channel
// falls outside 0 to 255.
void append_hex_colour(std::string& out, const Rgb& c) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out += '#';
  for (const double channel : {c.r, c.g, c.b}) {
    const long v = std::clamp(std::lround(channel), 0L, 255L);
    out += kDigits[v / 16];
    out += kDigits[v % 16];
  }
}

// Moves from white towards one end by |r|, capped at 1 so that a value rounded to just above 1
// does not overshoot the end colour. For r = 0.5 the channels are 216.5, 139.5 and 149, which
// append_hex_colour writes as #d98c95.
Rgb correlation_colour(double r) {
  const double t = std::min(1.0, std::fabs(r));
  const Rgb& end = r < 0 ? kBlue : kRed;
  return {kWhite.r + t * (end.r - kWhite.r), kWhite.g + t * (end.g - kWhite.g),
          kWhite.b + t * (end.b - kWhite.b)};
}

// Numbers 0 to 5 are tensor elements in storage order; any other number is the single correction,
// and the sign of ICORR says which one it is.
void append_parameter_name(std::string& out, int parameter, std::int32_t ICORR) {
  static constexpr const char* kElements[] = {"11", "22", "33", "12", "13", "23"};
  if (parameter >= 0 && parameter < 6) {
    out += "g*<sub>";
    out += kElements[parameter];
    out += "</sub>";
  } else {
    out += ICORR > 0 ? "2θ zero" : "Q corr.";
  }
}

void append_correlation_cell(std::string& out, double r) {
  // Has to come before the colour: with NaN the min in correlation_colour yields 1 and the sign
  // test fails, so an undefined correlation would appear in full red, like a perfect one.
  if (!std::isfinite(r)) {
    out += "<td class=\"corr\" style=\"background:#dddddd\">—</td>";
    return;
  }
  out += "<td class=\"corr\" style=\"background:";
  // The style attribute stays open after the background, because a strong correlation still adds
  // its text colour. The limit is on |r|, so both ends of the scale are treated alike, and exactly
  // 0.6 keeps the dark digits.
  append_hex_colour(out, correlation_colour(r));
  // Dark cells take white digits.
  if (std::fabs(r) > 0.6) out += ";color:#ffffff";
  out += "\">";
  notation::append_fixed(out, r, 3);
  out += "</td>";
}

void append_scale(std::string& out) {
  out += "<table class=\"scale\" aria-hidden=\"true\"><tr><th>−1</th>";
  // Eleven samples from −1 to +1 in steps of 0.2. The loop counts in integers to hit 0 and both
  // ends exactly, and the division by 10.0 must stay in floating point: -8 / 10 would be 0, which
  // is white.
  for (int i = -10; i <= 10; i += 2) {
    out += "<td style=\"background:";
    append_hex_colour(out, correlation_colour(i / 10.0));
    out += "\"></td>";
  }
  out += "<th>+1</th></tr></table>\n";
}

void append_cell_text(std::string& out, double value, int decimals) {
  out += "<td class=\"num\">";
  notation::append_fixed(out, value, decimals);
  out += "</td>";
}

}  // namespace

void append_correlations(std::string& out, const lattice::Problem& problem,
                         const analysis::Analysis& analysis) {
  // Stands in for absent correlations, so that a missing matrix and an empty one take the same
  // path below. Both arms of the conditional are const lvalues of one type, so c refers to the
  // matrix without copying it.
  static const analysis::ParameterCorrelations none;
  const analysis::ParameterCorrelations& c = analysis.correlations ? *analysis.correlations : none;
  out +=
      "<section id=\"correlation-section\">\n<h2>Correlations of the refined "
      "parameters</h2>\n";
  if (c.parameters.empty()) {
    out +=
        "<p class=\"note\">No correlations: the run stopped before the covariance "
        "matrix.</p>\n</section>\n";
    return;
  }
  out += "<table class=\"correlations\" id=\"correlations\">\n<tr><th></th>";
  for (const int p : c.parameters) {
    out += "<th scope=\"col\">";
    append_parameter_name(out, p, problem.settings.ICORR);
    out += "</th>";
  }
  out += "</tr>\n";
  for (std::size_t i = 0; i < c.parameters.size(); ++i) {
    out += "<tr><th scope=\"row\">";
    append_parameter_name(out, c.parameters[i], problem.settings.ICORR);
    out += "</th>";
    // i and j are positions in c.parameters, not parameter numbers: with the parameters 0 and 6,
    // the second row and column belong to parameter 6. Row and column headings run through the
    // same list and so stay in step with the matrix.
    for (std::size_t j = 0; j < c.parameters.size(); ++j)
      append_correlation_cell(out, c.correlation[i][j]);
    out += "</tr>\n";
  }
  out += "</table>\n";
  append_scale(out);
  out +=
      "<p class=\"note\">The elements g*<sub>ij</sub> of the reciprocal metric tensor that "
      "the crystal system leaves free";
  if (problem.settings.ICORR != 0) out += ", and the correction";
  out +=
      "; from s<sup>2</sup>(A<sup>T</sup>WA)<sup>−1</sup>, before any widening for "
      "the wavelength's s.u.</p>\n</section>\n";
}

void append_reflection_table(std::string& out, const lattice::Solution& solution,
                             const analysis::Analysis& analysis) {
  const auto rows = solution.table.rows();
  out +=
      "<section id=\"reflection-section\">\n<h2>Reflections</h2>\n<div class=\"table-wrap\">"
      "<table class=\"reflections\" id=\"reflections\">\n<thead><tr>"
      "<th>h</th><th>k</th><th>l</th><th>2θ obs<br/>(°)</th>"
      "<th>2θ calc<br/>(°)</th><th>Δ2θ<br/>(°)</th>"
      "<th>Δ/σ</th><th>d obs<br/>(Å)</th><th>d calc<br/>(Å)</th>"
      "<th>leverage</th><th>R<sub>student</sub></th><th>flag</th></tr></thead>\n<tbody>\n";
  {
    // Two hundred rows of twelve cells: the page's largest part.
    Appender row(out);
    // Takes the place of a leverage or Rstudent that a reflection does not have. It goes through
    // the same fixed() call as a real value, so the row keeps its twelve cells and the columns
    // stay under their headings.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const lattice::ObservationRow& r = rows[i];
      const analysis::ReflectionDiagnostics* d = diagnostics_of(analysis, i);
      // A flagged row implies that d is not null; the flags cell at the end of the row relies on
      // this when it dereferences d.
      const bool flagged = d != nullptr && is_flagged(*d);
      row.put(flagged ? std::string_view("<tr class=\"flag\"><td>") : "<tr><td>");
      row.integer(r.hkl[0]);
      row.put("</td><td>");
      row.integer(r.hkl[1]);
      row.put("</td><td>");
      row.integer(r.hkl[2]);
      row.put("</td><td>");
      row.fixed(static_cast<double>(r.two_theta_obs), 3);
      row.put("</td><td>");
      row.fixed(static_cast<double>(r.two_theta_calc), 3);
      row.put("</td><td>");
      row.fixed(static_cast<double>(r.delta_two_theta), 4);
      row.put("</td><td>");
      row.fixed(static_cast<double>(r.delta_over_sigma), 2);
      row.put("</td><td>");
      row.fixed(static_cast<double>(r.d_obs), 5);
      row.put("</td><td>");
      row.fixed(static_cast<double>(r.d_calc), 5);
      row.put("</td><td>");
      row.fixed(d != nullptr ? d->leverage : nan, 3);
      row.put("</td><td>");
      row.fixed(d != nullptr && d->rstudent ? *d->rstudent : nan, 2);
      row.put("</td><td class=\"flags\">");
      if (flagged) row.put(flag_text(*d));
      row.put("</td></tr>\n");
    }
  }
  // The block above has closed, which ended the Appender's life, so from here on the text goes
  // straight to out again.
  out +=
      "</tbody>\n</table></div>\n<p class=\"note\">2θ calc is that of the corrected "
      "angle 2θ obs − zero; Δ2θ = 2θ obs − zero − "
      "2θ calc. Flags: R |R<sub>student</sub>| &gt; 2, L leverage &gt; 2p/n, F the "
      "reflection alone fixes a parameter.</p>\n</section>\n";
}

// For a run that stopped before the observation table: it shows the input alone, with no
// calculated angle or residual. An empty input gets a sentence in place of a table with no rows.
void append_reflections_read(std::string& out, const lattice::Problem& problem) {
  out += "<section id=\"reflection-section\">\n<h2>Reflections read</h2>\n";
  if (problem.reflection_count == 0) {
    out += "<p class=\"note\">No reflection was read.</p>\n</section>\n";
    return;
  }
  // The Q factor that goes with the control card's wavelength; a card that differs from it has a
  // wavelength of its own.
  const float control = problem.q_factor();
  out +=
      "<div class=\"table-wrap\"><table class=\"reflections\" id=\"reflections\">\n<thead>"
      "<tr><th>h</th><th>k</th><th>l</th><th>2θ obs<br/>(°)</th>"
      "<th>σ(2θ)<br/>(°)</th><th>λ<br/>(Å)</th></tr></thead>\n"
      "<tbody>\n";
  for (const lattice::Reflection& r : problem.reflections()) {
    out += "<tr>";
    for (const float index : r.hkl) append_cell_text(out, static_cast<double>(index), 0);
    append_cell_text(out, static_cast<double>(r.two_theta_obs), 3);
    append_cell_text(out, static_cast<double>(r.sigma_two_theta), 4);
    out += "<td>";
    // The factor is 4/λ², so λ is 2 / √q: 1.6854 gives back 1.5406 Å. The test for a positive
    // factor keeps zero, negative and NaN values away from the root and the division; they get the
    // dot, as do cards that use the control wavelength.
    if (r.q_factor != control && r.q_factor > 0)
      notation::append_fixed(out, 2.0 / std::sqrt(static_cast<double>(r.q_factor)), 5);
    else
      out += "·";
    out += "</td></tr>\n";
  }
  out +=
      "</tbody>\n</table></div>\n<p class=\"note\">λ: a wavelength of the card's own; "
      "· the control card's.</p>\n</section>\n";
}

void append_zero_cycles(std::string& out, const lattice::Solution& solution) {
  const auto& cycles = solution.refinement.cycles;
  // Leaves out the whole section, heading included, if the run stopped before its first cycle or
  // refined no zero.
  if (cycles.empty()) return;
  out +=
      "<section id=\"cycle-section\">\n<h2>Zero cycles before the stop</h2>\n"
      "<table class=\"values\" id=\"cycles\"><tr><th>cycle</th><th class=\"num\">step "
      "(°)</th><th class=\"num\">zero (°)</th></tr>\n";
  for (std::size_t i = 0; i < cycles.size(); ++i) {
    out += "<tr><td class=\"num\">";
    // Cycles are counted from 1 on the page, while the vector starts at 0.
    notation::append_integer(out, static_cast<long long>(i + 1));
    out += "</td>";
    append_cell_text(out, static_cast<double>(cycles[i].zero_step), 4);
    append_cell_text(out, static_cast<double>(cycles[i].zero_shift), 4);
    out += "</tr>\n";
  }
  out += "</table>\n</section>\n";
}

}  // namespace latfit::html
