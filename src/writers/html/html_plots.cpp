// The report's two plots: the residuals and the leverages against 2θ.
#include <algorithm>
#include <charconv>  // for the tooltips' huge values
#include <cmath>     // for fabs, isfinite
#include <cstring>   // for memcpy
#include <limits>
#include <utility>  // for move
#include <vector>

#include "html/html_parts.hpp"

namespace latfit::html {
namespace {

std::string fixed(double value, int decimals) {
  std::string text;
  notation::append_fixed(text, value, decimals);
  return text;
}

// "1 1 1: 2θ 27.413°, Δ2θ -0.0010° ± 0.1000°, Rstudent -0.43, leverage 0.243 (flagged: R)"
// Four hundred of them on a page: written in a block, then made a string once.
std::string point_title(const lattice::ObservationRow& row,
                        const analysis::ReflectionDiagnostics* d) {
  char text[512];
  char* p = text;
  const auto put = [&p](std::string_view piece) {
    std::memcpy(p, piece.data(), piece.size());
    p += piece.size();
  };
  // A value near a tie goes the exact way; a huge or non-finite one is written shortest
  // (1e+30), as no one reads thirty digits in a tooltip.
  const auto number = [&](double value, int decimals) {
    if (char* end = notation::write_fixed_short(p, value, decimals)) {
      p = end;
    } else if (std::fabs(value) < 1e9) {
      std::string exact;
      notation::append_fixed(exact, value, decimals);
      put(exact);
    } else {
      p = std::to_chars(p, p + 32, value).ptr;
    }
  };
  for (std::size_t i = 0; i < 3; ++i) {
    if (i > 0) *p++ = ' ';
    p = notation::write_integer(p, row.hkl[i]);
  }
  put(": 2θ ");
  number(static_cast<double>(row.two_theta_obs), 3);
  put("°, Δ2θ ");
  number(static_cast<double>(row.delta_two_theta), 4);
  put("° ± ");
  number(static_cast<double>(row.sigma_two_theta), 4);
  put("°");
  if (d != nullptr) {
    if (d->rstudent) {
      put(", Rstudent ");
      number(*d->rstudent, 2);
    }
    if (std::isfinite(d->leverage)) {
      put(", leverage ");
      number(d->leverage, 3);
    }
    if (is_flagged(*d)) {
      std::string_view separator = " (flagged: ";
      for (const auto& [flag, what] : {std::pair{d->large_residual, "large residual"},
                                       std::pair{d->high_leverage, "high leverage"},
                                       std::pair{d->fixes_parameter, "fixes a parameter"}}) {
        if (!flag) continue;
        put(separator);
        put(what);
        separator = ", ";
      }
      put(")");
    }
  }
  return std::string(text, p);
}

const analysis::ReflectionDiagnostics* reflection(const analysis::Diagnostics* diagnostics,
                                                  std::size_t i) {
  if (diagnostics == nullptr || i >= diagnostics->reflections.size()) return nullptr;
  return &diagnostics->reflections[i];
}

// Room for tick labels of up to six characters, so that the two plots line up.
constexpr double kLeftMargin = 80;

Axis two_theta_axis() {
  Axis x;
  x.label = "2θ observed";
  x.unit = "°";
  return x;
}

}  // namespace

Plot residual_plot(const lattice::Solution& solution, const analysis::Diagnostics* diagnostics) {
  Plot plot;
  plot.id = "residuals";
  plot.layout.left = kLeftMargin;
  plot.x = two_theta_axis();
  plot.y.label = "Δ2θ, obs − calc";
  plot.y.unit = "°";
  plot.y.max_intervals = 6;

  const auto rows = solution.table.rows();
  double largest = 0, reach = 0;
  std::size_t largest_at = 0;
  int flagged = 0;
  plot.points.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const lattice::ObservationRow& row = rows[i];
    const analysis::ReflectionDiagnostics* d = reflection(diagnostics, i);
    Point p;
    p.x = static_cast<double>(row.two_theta_obs);
    p.y = static_cast<double>(row.delta_two_theta);
    p.y_error = static_cast<double>(row.sigma_two_theta);
    p.title = point_title(row, d);
    p.highlighted = d != nullptr && is_flagged(*d);
    flagged += p.highlighted ? 1 : 0;
    if (std::isfinite(p.y) && std::fabs(p.y) > largest) largest = std::fabs(p.y), largest_at = i;
    if (std::isfinite(p.y) && std::isfinite(p.y_error))
      reach = std::max(reach, std::fabs(p.y) + std::fabs(p.y_error));
    plot.points.push_back(std::move(p));
  }
  // Symmetric about the zero line. Error bars far longer than the residuals would flatten
  // every trend onto that line, so the range covers them only up to four times the largest
  // residual and cuts the rest at the frame.
  // Residuals all zero: bars of up to a tenth of a degree, or a thousandth without bars.
  double half = largest > 0 ? std::min(reach, 4 * largest) : std::min(reach, 0.1);
  if (!(half > 0)) half = 0.001;
  const bool cut = reach > half;
  plot.y.min = -half * 1.05;
  plot.y.max = half * 1.05;
  plot.references.push_back({Direction::horizontal, 0.0, "", false});

  plot.title =
      "Residuals Δ"
      "2θ against 2θ";
  std::string& desc = plot.description;
  desc = "One point per reflection (";
  notation::append_integer(desc, static_cast<long long>(rows.size()));
  desc += "), with error bars of ±σ(2θ) and a line at zero. ";
  if (diagnostics != nullptr) {
    notation::append_integer(desc, flagged);
    desc += flagged == 1 ? " flagged reflection is" : " flagged reflections are";
    desc += " drawn as red triangles. ";
  }
  if (!rows.empty()) {
    desc +=
        "The largest |Δ"
        "2θ| is ";
    notation::append_fixed(desc, largest, 4);
    desc += "° at ";
    append_hkl(desc, rows[largest_at].hkl);
    desc += '.';
  }
  if (cut) desc += " Error bars longer than the plot are cut at its edge, without a cap.";
  return plot;
}

namespace {

// The leverage plot over the residual plot's points: the same reflections, 2θ and tooltips,
// built once.
Plot leverages_over(std::vector<Point> points, const analysis::Diagnostics& diagnostics) {
  Plot plot;
  plot.id = "leverages";
  plot.layout.left = kLeftMargin;
  plot.x = two_theta_axis();
  plot.y.label = "leverage hᵢᵢ";
  plot.y.min = 0;

  double highest = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const analysis::ReflectionDiagnostics* d = reflection(&diagnostics, i);
    Point& p = points[i];
    p.y = d != nullptr ? d->leverage : std::numeric_limits<double>::quiet_NaN();
    p.y_error = 0;
    if (std::isfinite(p.y)) highest = std::max(highest, p.y);
  }
  const std::size_t n = points.size();
  plot.points = std::move(points);
  const double limit = diagnostics.leverage_limit;
  double top = std::max(highest, std::isfinite(limit) ? limit : 0.0) * 1.08;
  if (highest <= 1 && limit <= 1) top = std::min(top, 1.0);
  plot.y.max = top > 0 ? top : 1.0;
  plot.references.push_back({Direction::horizontal, limit, "2p/n = " + fixed(limit, 3), true});

  plot.title = "Leverages against 2θ";
  plot.description = "The leverage (the diagonal of the hat matrix) of each of the ";
  notation::append_integer(plot.description, static_cast<long long>(n));
  plot.description += " reflections, with a dashed line at 2p/n = ";
  plot.description += fixed(limit, 3);
  plot.description +=
      " (p refined parameters, n reflections); reflections above it pull the fit most.";
  return plot;
}

}  // namespace

Plot leverage_plot(const lattice::Solution& solution, const analysis::Diagnostics& diagnostics) {
  return leverages_over(residual_plot(solution, &diagnostics).points, diagnostics);
}

void append_plots(std::string& out, const lattice::Solution& solution,
                  const analysis::Analysis& analysis) {
  const analysis::Diagnostics* diagnostics = nullptr;
  if (analysis.diagnostics && analysis.diagnostics->status == analysis::DiagnosticsStatus::ok)
    diagnostics = &*analysis.diagnostics;

  out += "<section id=\"residual-section\">\n<h2>Residuals</h2>\n<figure>\n";
  Plot residuals = residual_plot(solution, diagnostics);
  append_svg(out, residuals);
  out +=
      "<figcaption>Δ2θ = 2θ obs − zero − 2θ calc. "
      "<span class=\"mark-point\">&#x25CF;</span> a reflection, with ±σ(2θ)";
  if (diagnostics != nullptr)
    out += "; <span class=\"mark-flag\">&#x25B2;</span> flagged (see the table)";
  out += ".";
  const bool cut =
      std::any_of(residuals.points.begin(), residuals.points.end(),
                  [&](const Point& p) { return std::fabs(p.y) + p.y_error > *residuals.y.max; });
  if (cut) out += " Error bars longer than the plot are cut at its edge, without a cap.";
  out += " Hover over a point for its h k l.</figcaption>\n</figure>\n";

  out += "<h2>Leverages</h2>\n";
  if (diagnostics != nullptr) {
    out += "<figure>\n";
    append_svg(out, leverages_over(std::move(residuals.points), *diagnostics));
    out +=
        "<figcaption>The dashed line is 2p/n; <span class=\"mark-flag\">&#x25B2;</span> "
        "flagged.</figcaption>\n</figure>\n";
  } else {
    out +=
        "<p class=\"note\">No leverages: the design of the least squares is unusable "
        "(too few reflections, or values that are not finite).</p>\n";
  }
  out += "</section>\n";
}

}  // namespace latfit::html
