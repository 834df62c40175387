/*
 * Turns a Plot into one SVG element of text. append_svg gathers the finite data, data_range makes
 * the two axis ranges from them, and nice_ticks, through fitting_ticks, picks tick steps whose
 * labels have room. The y ticks must come before the x ticks, because their label width sets the
 * left margin and so the width left for x. Two Scale objects then map data units to pixels for the
 * grid, lines, curves, points and labels. The order of writing is the order of painting: later
 * elements lie over earlier ones.
 */
#include "html/svg_plot.hpp"

#include <algorithm>
#include <cmath>  // for floor, ceil, log10, isfinite
#include <cstdint>
#include <cstring>  // for memcpy
#include <limits>

#include "html/appender.hpp"
#include "html/html_escape.hpp"
#include "notation/number_text.hpp"
#include "notation/su_notation.hpp"

namespace latfit::html {
namespace {

// No font metrics without a browser: a DejaVu Sans digit is 0.64 em wide, a minus 0.84, a
// point 0.32; labels are sized as if every character were 0.64 em.
constexpr double kCharWidth = 0.64;

void append_text(std::string& out, const std::string& text) {
  append_escaped(out, text);
}

// Coordinates are written to a tenth of a pixel: all a screen or a printer resolves.
void append_coordinate(std::string& out, double v) {
  // write_tenths returns the end of what it wrote, and the difference of the pointers is the
  // length, so the buffer needs no terminator.
  char text[24];
  out.append(text, static_cast<std::size_t>(notation::write_tenths(text, v) - text));
}

void append_xy(std::string& out, double x, double y) {
  char text[48];
  char* p = notation::write_tenths(text, x);
  *p++ = ' ';
  p = notation::write_tenths(p, y);
  out.append(text, static_cast<std::size_t>(p - text));
}

// ` name="v"`, in one append.
void append_attribute(std::string& out, std::string_view name, double v) {
  // The 64 bytes must hold the name, four bytes of punctuation and the number. The name is copied
  // without a length test, so pass short literals only; the longest used here is font-size.
  char text[64];
  char* p = text;
  *p++ = ' ';
  std::memcpy(p, name.data(), name.size());
  p += name.size();
  *p++ = '=';
  *p++ = '"';
  p = notation::write_tenths(p, v);
  *p++ = '"';
  out.append(text, static_cast<std::size_t>(p - text));
}

// A typographic minus, as wide as the digits' plus would be.
void append_tick_label(std::string& out, const std::string& label) {
  // Only a leading minus is replaced: "-4e-30" keeps the plain hyphen in its exponent. The label
  // is written unescaped, so it must come from tick_label and not from the data.
  if (!label.empty() && label.front() == '-') {
    out += "−";
    out.append(label, 1);
  } else {
    out += label;
  }
}

std::string axis_title(const Axis& axis) {
  return axis.unit.empty() ? axis.label : axis.label + " (" + axis.unit + ")";
}

// The length is signed so that one formula serves both axes. SVG's y grows downwards, so the y
// scale starts at the bottom edge with a negative length: with lo 0, hi 10, start 216 and length
// -204, the value 5 lands at 114 and 10 at 12.
struct Scale {
  double lo = 0, hi = 1;         // data units at the frame's edges
  double start = 0, length = 1;  // pixels: the edge at lo, signed length to the edge at hi
  double map(double v) const {
    // Needs lo and hi to differ, which data_range sees to. The clamp puts a value beyond the range
    // on the frame's edge: 12 on an axis from 0 to 10 is drawn at 10.
    const double t = std::clamp((v - lo) / (hi - lo), 0.0, 1.0);
    return start + t * length;
  }
};

// The ticks of an axis whose labels, `room` pixels along it, must not touch.
Ticks fitting_ticks(double lo, double hi, const Axis& axis, double room, double font_size,
                    bool labels_side_by_side) {
  // Tries the finest ticks first and allows one interval fewer each time the labels are too tight.
  // At two intervals the ticks are taken whether they fit or not, which ends the loop.
  for (int intervals = std::max(2, axis.max_intervals);; --intervals) {
    const Ticks t = nice_ticks(lo, hi, intervals);
    if (intervals == 2) return t;
    double need = font_size * 1.6;  // labels stacked: a line each, with a gap
    if (labels_side_by_side) {
      std::size_t widest = 0;
      for (int i = 0; i < t.count; ++i) widest = std::max(widest, tick_label(t, i).size());
      // One em is added to the widest label as a gap: three characters at a font size of 12 need
      // (3 · 0.64 + 1) · 12 = 35 pixels.
      need = (static_cast<double>(widest) * kCharWidth + 1.0) * font_size;
    }
    // The left side is the distance between neighbouring ticks in pixels: 560 pixels for a span of
    // 100 with step 20 gives 112.
    if (room * t.step / (hi - lo) >= need) return t;
  }
}

// The drawing area, in pixels.
struct Frame {
  double x0, y0, x1, y1;
};

std::size_t code_points(const std::string& text) {
  // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so "2θ", three bytes
  // long, counts as 2. Counting bytes would make the estimated box of such a label too wide.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

struct LabelPlace {
  double x = 0;
  double baseline = 0;
  bool anchor_end = false;
};

// A reference line's label just beside the line, at either end of it and on either side: the
// first of those places, inside the frame, whose box covers the fewest points.
LabelPlace label_place(const ReferenceLine& r, double at, const Frame& f, double font,
                       const std::vector<std::pair<double, double>>& points, double reach) {
  const double width = static_cast<double>(code_points(r.label)) * kCharWidth * font;
  const double gap = 4;
  LabelPlace best;
  std::size_t fewest = static_cast<std::size_t>(-1);
  // The order of the places decides ties, because a later place must cover strictly fewer points
  // to win: far end on the first side, near end on the first side, then the same two ends on the
  // other side.
  for (int k = 0; k < 4; ++k) {
    const bool far_end = k % 2 == 0;  // the right end of a horizontal line, the top of a vertical
    const bool first_side = k < 2;    // above a horizontal line, left of a vertical
    double x0, y0;
    LabelPlace place;
    if (r.direction == Direction::horizontal) {
      x0 = far_end ? f.x1 - gap - width : f.x0 + gap;
      y0 = first_side ? at - gap - font : at + gap;
      // The box is reckoned from its top, but SVG places text by its baseline, taken here as 0.8
      // em lower. At the far end the text is anchored at its end, so an error in the estimated
      // width moves the label's inner end and not the one next to the frame.
      place = {far_end ? f.x1 - gap : f.x0 + gap, y0 + 0.8 * font, far_end};
    } else {
      x0 = first_side ? at - gap - width : at + gap;
      y0 = far_end ? f.y0 + gap : f.y1 - gap - font;
      place = {first_side ? at - gap : at + gap, y0 + 0.8 * font, first_side};
    }
    const double x1 = x0 + width, y1 = y0 + font;
    if (x0 < f.x0 || x1 > f.x1 || y0 < f.y0 || y1 > f.y1) continue;
    std::size_t covered = 0;
    // The box is widened by reach on all sides, since a marker centred just outside it would still
    // run into the text.
    for (const auto& [px, py] : points)
      if (px > x0 - reach && px < x1 + reach && py > y0 - reach && py < y1 + reach) ++covered;
    if (covered < fewest) fewest = covered, best = place;
  }
  if (fewest == static_cast<std::size_t>(-1)) {
    // No place fits inside the frame: on the line at its far end.
    best = r.direction == Direction::horizontal ? LabelPlace{f.x1 - gap, at - gap, true}
                                                : LabelPlace{at - gap, f.y0 + font, true};
  }
  return best;
}

std::size_t widest_label(const Ticks& t) {
  std::size_t widest = 0;
  // Measured before append_tick_label puts in the typographic minus, which takes three bytes in
  // UTF-8; size() of its output would count a negative label as two characters too wide.
  for (int i = 0; i < t.count; ++i) widest = std::max(widest, tick_label(t, i).size());
  return widest;
}

void put_xy(Appender& out, double x, double y) {
  out.tenths(x);
  out.put(' ');
  out.tenths(y);
}

// The factors give the shapes nearly the area of a circle of radius size, about 3.14 · size²: the
// square has 1.78² = 3.17, the diamond 2 · 1.26² = 3.18, the triangle 1.35 · 2.33 = 3.15. Change a
// shape's factors together, or one marker will look heavier than the others.
void append_marker(Appender& out, Marker marker, double x, double y, double size) {
  switch (marker) {
    case Marker::circle:
      out.put("<circle cx=\"");
      out.tenths(x);
      out.put("\" cy=\"");
      out.tenths(y);
      out.put("\" r=\"");
      out.tenths(size);
      out.put("\"/>");
      return;
    case Marker::square:
      out.put("<rect x=\"");
      out.tenths(x - 0.89 * size);
      out.put("\" y=\"");
      out.tenths(y - 0.89 * size);
      out.put("\" width=\"");
      out.tenths(1.78 * size);
      out.put("\" height=\"");
      out.tenths(1.78 * size);
      out.put("\"/>");
      return;
    case Marker::triangle:
      // Point up, its centroid on the data point.
      out.put("<path d=\"M");
      put_xy(out, x, y - 1.55 * size);
      out.put('L');
      put_xy(out, x + 1.35 * size, y + 0.78 * size);
      out.put('L');
      put_xy(out, x - 1.35 * size, y + 0.78 * size);
      out.put("Z\"/>");
      return;
    case Marker::diamond:
      out.put("<path d=\"M");
      put_xy(out, x, y - 1.26 * size);
      out.put('L');
      put_xy(out, x + 1.26 * size, y);
      out.put('L');
      put_xy(out, x, y + 1.26 * size);
      out.put('L');
      put_xy(out, x - 1.26 * size, y);
      out.put("Z\"/>");
      return;
  }
}

void append_point(Appender& out, const Point& p, const Scale& sx, const Scale& sy,
                  const Style& style) {
  const double x = sx.map(p.x);
  const double y = sy.map(p.y);
  // The colours on the group override those inherited from the enclosing points group, so the bar
  // and the marker inside both take the highlight colour.
  if (p.highlighted) {
    out.put("<g class=\"pt flag\" fill=\"");
    out.put(style.highlight_colour);
    out.put("\" stroke=\"");
    out.put(style.highlight_colour);
    out.put("\"><title>");
  } else {
    out.put("<g class=\"pt\"><title>");
  }
  out.escaped(p.title);
  out.put("</title>");
  // Zero, negative, NaN and infinite errors all mean no bar; the point itself is still drawn.
  if (p.y_error > 0 && std::isfinite(p.y_error)) {
    // The bar is cut at the frame, and a cut end has no cap.
    const double low = p.y - p.y_error, high = p.y + p.y_error;
    const double y_low = sy.map(low), y_high = sy.map(high);
    const double cap = 0.9 * style.marker_size;
    out.put("<path stroke-opacity=\"0.45\" d=\"M");
    put_xy(out, x, y_low);
    out.put('V');
    out.tenths(y_high);
    // Tested in data units, because after the clamp in map a cut end and one exactly on the edge
    // have the same pixel. On an axis from 0 to 10, a point at 9 with error 2 gets a cap at 7 and
    // none at the top, where the bar is cut at 10.
    if (low >= sy.lo) {
      out.put('M');
      put_xy(out, x - cap, y_low);
      out.put('h');
      out.tenths(2 * cap);
    }
    if (high <= sy.hi) {
      out.put('M');
      put_xy(out, x - cap, y_high);
      out.put('h');
      out.tenths(2 * cap);
    }
    out.put("\"/>");
  }
  if (p.highlighted)
    append_marker(out, style.highlight_marker, x, y, 1.25 * style.marker_size);
  else
    append_marker(out, style.marker, x, y, style.marker_size);
  out.put("</g>\n");
}

}  // namespace

Ticks nice_ticks(double lo, double hi, int max_intervals) {
  if (!std::isfinite(lo) || !std::isfinite(hi)) lo = 0, hi = 1;
  if (lo > hi) std::swap(lo, hi);
  // An empty range would give a raw step of 0, whose logarithm is no usable exponent. A range of
  // 20 to 20 becomes 19 to 21, and one at 0 becomes -1 to 1.
  if (lo == hi) {
    const double pad = lo == 0 ? 1 : std::fabs(lo) * 0.05;
    lo -= pad;
    hi += pad;
  }
  max_intervals = std::max(1, max_intervals);
  // Halved first, so that a span of two huge ends does not overflow.
  const double raw = (hi / 2 - lo / 2) / max_intervals * 2;
  // The power of ten at or below the raw step, so the first candidates may be too small and the
  // search goes upwards. It ends at the latest with 1 times the next power. For 0 to 100 in 6
  // intervals raw is 16.7 and the exponent 1: 10 is refused, 20 is taken, and the indices 0 to 5
  // give six ticks.
  int exponent = static_cast<int>(std::floor(std::log10(raw)));
  for (;; ++exponent) {
    for (const int m : {1, 2, 5}) {
      // Divided by an exact power of ten, so that 0.002 is the double nearest 0.002.
      const double power = std::pow(10.0, std::abs(exponent));
      const double step = exponent < 0 ? m / power : m * power;
      // The small tolerance keeps a step that equals raw but for rounding. Without it, 0 to 100 in
      // 5 intervals could skip 20 and jump to 50.
      if (step < raw * (1 - 1e-9)) continue;
      // Ticks on the ends count, within rounding.
      const double first = std::ceil(lo / step - 1e-9);
      const double last = std::floor(hi / step + 1e-9);
      Ticks t;
      t.step = step;
      t.first = static_cast<long long>(first);
      t.count = static_cast<int>(last - first) + 1;
      // A step of 0.02 has exponent -2 and needs two places; steps of 1 and above need none.
      t.decimals = std::max(0, -exponent);
      t.mantissa = m;
      t.exponent = exponent;
      return t;
    }
  }
}

std::string tick_label(const Ticks& ticks, int i) {
  if (ticks.exponent >= -6 && ticks.exponent <= 6)
    return notation::format_fixed(ticks.value(i), ticks.decimals);
  // Zero is settled before the logarithm below: for a tick other than zero, the largest magnitude
  // is above zero too.
  if (ticks.first + i == 0) return "0";
  // One exponent for all, that of the largest tick, and as many places as the step needs.
  const double largest =
      std::max(std::fabs(ticks.value(0)), std::fabs(ticks.value(ticks.count - 1)));
  // The indices rise evenly, so the largest magnitude is at the first or the last tick. For 0 to
  // 3e-6 in steps of 5e-7, e is -6 and the step's exponent -7, which leaves one decimal, and tick
  // 3 reads "1.5e-6".
  const int e = static_cast<int>(std::floor(std::log10(largest)));
  return notation::format_fixed(ticks.value(i) / std::pow(10.0, e),
                                std::max(0, e - ticks.exponent)) +
         "e" + std::to_string(e);
}

// The steps build on each other: the data with their errors, then zero, then symmetry, then the
// margin, and last the fixed ends, which override all of these and get no margin.
std::pair<double, double> data_range(const Axis& axis, const std::vector<double>& values,
                                     const std::vector<double>& errors) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  // Starting inverted makes lo > hi the sign that no finite value was found; the range is then 0
  // to 1.
  double lo = inf, hi = -inf;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double v = values[i];
    if (!std::isfinite(v)) continue;
    // The errors may be shorter than the values or empty, as for the x axis; a missing or
    // non-finite error counts as 0.
    const double e = i < errors.size() && std::isfinite(errors[i]) ? std::fabs(errors[i]) : 0;
    lo = std::min(lo, v - e);
    hi = std::max(hi, v + e);
  }
  if (lo > hi) lo = 0, hi = 1;
  if (axis.include_zero) lo = std::min(lo, 0.0), hi = std::max(hi, 0.0);
  // hi must be set first, since lo is taken from it: -2 to 5 becomes -5 to 5. The margin is then
  // equal at both ends, so the symmetry lasts.
  if (axis.symmetric_about_zero) hi = std::max(std::fabs(lo), std::fabs(hi)), lo = -hi;
  const double margin = 0.04 * (hi - lo);
  // With include_zero, an end lying at zero stays there, so the axis starts exactly at its
  // baseline: data from 10 to 50 show 0 to 52, not -2 to 52.
  if (!(axis.include_zero && lo == 0)) lo -= margin;
  if (!(axis.include_zero && hi == 0)) hi += margin;
  if (axis.min && std::isfinite(*axis.min)) lo = *axis.min;
  if (axis.max && std::isfinite(*axis.max)) hi = *axis.max;
  if (lo > hi) std::swap(lo, hi);
  if (lo == hi) {
    const double pad = lo == 0 ? 1 : std::fabs(lo) * 0.05;
    lo -= pad;
    hi += pad;
  }
  return {lo, hi};
}

void append_svg(std::string& out, const Plot& plot) {
  const Layout& layout = plot.layout;
  const double font = layout.font_size;

  std::vector<double> xs, ys, errors;
  xs.reserve(plot.points.size());
  ys.reserve(plot.points.size());
  errors.reserve(plot.points.size());
  for (const Point& p : plot.points) {
    // Both coordinates must be finite, or a point that is never drawn would still stretch the
    // other axis.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    xs.push_back(p.x);
    ys.push_back(p.y);
    errors.push_back(p.y_error);
  }
  // Curves count towards the ranges too. The error of 0 keeps errors in step with ys, which
  // data_range reads by the same index; non-finite coordinates are skipped there.
  for (const Curve& c : plot.curves)
    for (const auto& [x, y] : c.points) xs.push_back(x), ys.push_back(y), errors.push_back(0);
  const auto [x_lo, x_hi] = data_range(plot.x, xs, {});
  const auto [y_lo, y_hi] = data_range(plot.y, ys, errors);

  // The y ticks first: their widest label sets the left margin.
  const double plot_height = layout.height - layout.top - layout.bottom;
  const Ticks y_ticks = fitting_ticks(y_lo, y_hi, plot.y, plot_height, font, false);
  // The room is the widest label, 8 pixels between it and the frame, and 1.8 em for the turned
  // axis title. At font size 12, five characters need 38.4 + 8 + 21.6 = 68 pixels, more than the
  // default 64, so the frame moves right.
  const double y_label_room =
      static_cast<double>(widest_label(y_ticks)) * kCharWidth * font + 8 + 1.8 * font;
  // Absurdly long labels may leave the picture, but the frame keeps most of its width.
  const double left = std::min(std::max(layout.left, y_label_room), 0.4 * layout.width);
  const double plot_width = layout.width - left - layout.right;
  const Ticks x_ticks = fitting_ticks(x_lo, x_hi, plot.x, plot_width, font, true);

  const Scale sx{x_lo, x_hi, left, plot_width};
  const Scale sy{y_lo, y_hi, layout.top + plot_height, -plot_height};
  const double bottom_edge = layout.top + plot_height;

  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" id=\"";
  append_text(out, plot.id);
  out += "\" class=\"plot\" viewBox=\"0 0 ";
  append_xy(out, layout.width, layout.height);
  out += '"';
  append_attribute(out, "width", layout.width);
  append_attribute(out, "height", layout.height);
  // This attribute is a list of ids separated by spaces, so plot.id must not contain a space
  // itself. The two ids must match those on the title and desc elements below.
  out += " role=\"img\" aria-labelledby=\"";
  append_text(out, plot.id);
  out += "-title ";
  append_text(out, plot.id);
  out += "-desc\" font-family=\"DejaVu Sans, Verdana, sans-serif\"";
  append_attribute(out, "font-size", font);
  out += "><title id=\"";
  append_text(out, plot.id);
  out += "-title\">";
  append_text(out, plot.title);
  out += "</title><desc id=\"";
  append_text(out, plot.id);
  out += "-desc\">";
  append_text(out, plot.description);
  out += "</desc>\n";

  // Background, grid, then the frame over the grid's ends.
  out += "<rect";
  append_attribute(out, "x", left);
  append_attribute(out, "y", layout.top);
  append_attribute(out, "width", plot_width);
  append_attribute(out, "height", plot_height);
  out += " fill=\"#ffffff\"/>\n<path class=\"grid\" stroke=\"#e4e4e4\" d=\"";
  // Not along the frame itself.
  for (int i = 0; i < x_ticks.count; ++i) {
    const double at = sx.map(x_ticks.value(i));
    // A grid line within half a pixel of the frame's edge would only thicken the frame.
    if (at < left + 0.5 || at > left + plot_width - 0.5) continue;
    out += 'M';
    append_xy(out, at, layout.top);
    out += 'V';
    append_coordinate(out, bottom_edge);
  }
  for (int i = 0; i < y_ticks.count; ++i) {
    const double at = sy.map(y_ticks.value(i));
    if (at < layout.top + 0.5 || at > bottom_edge - 0.5) continue;
    out += 'M';
    append_xy(out, left, at);
    out += 'H';
    append_coordinate(out, left + plot_width);
  }
  out += "\"/>\n<rect class=\"frame\"";
  append_attribute(out, "x", left);
  append_attribute(out, "y", layout.top);
  append_attribute(out, "width", plot_width);
  append_attribute(out, "height", plot_height);
  out += " fill=\"none\" stroke=\"#444444\"/>\n";

  // Ticks outward, and their labels.
  out += "<path class=\"ticks\" stroke=\"#444444\" d=\"";
  for (int i = 0; i < x_ticks.count; ++i) {
    out += 'M';
    append_xy(out, sx.map(x_ticks.value(i)), bottom_edge);
    out += "v5";
  }
  for (int i = 0; i < y_ticks.count; ++i) {
    out += 'M';
    append_xy(out, left, sy.map(y_ticks.value(i)));
    out += "h-5";
  }
  out += "\"/>\n<g class=\"tick-labels\" fill=\"#222222\"><g text-anchor=\"middle\">";
  for (int i = 0; i < x_ticks.count; ++i) {
    out += "<text";
    append_attribute(out, "x", sx.map(x_ticks.value(i)));
    append_attribute(out, "y", bottom_edge + 6 + font);
    out += '>';
    append_tick_label(out, tick_label(x_ticks, i));
    out += "</text>";
  }
  out += "</g><g text-anchor=\"end\">";
  for (int i = 0; i < y_ticks.count; ++i) {
    out += "<text";
    append_attribute(out, "x", left - 8);
    // Lowers the baseline by about half a digit's height, so that the label is centred on its
    // tick.
    append_attribute(out, "y", sy.map(y_ticks.value(i)) + 0.36 * font);
    out += '>';
    append_tick_label(out, tick_label(y_ticks, i));
    out += "</text>";
  }
  out += "</g></g>\n";

  // Axis labels: x centred under its tick labels, y turned along the left edge.
  out += "<g class=\"axis-labels\" fill=\"#000000\" text-anchor=\"middle\"><text";
  append_attribute(out, "x", left + plot_width / 2);
  append_attribute(out, "y", layout.height - 0.5 * font);
  out += '>';
  append_text(out, axis_title(plot.x));
  out += "</text><text transform=\"translate(";
  // The rotation turns about the translated origin, so the point given here is the middle of the
  // turned title.
  append_xy(out, 1.1 * font, layout.top + plot_height / 2);
  out += ") rotate(-90)\">";
  append_text(out, axis_title(plot.y));
  out += "</text></g>\n";

  if (!plot.references.empty()) {
    out += "<g class=\"references\" stroke=\"#555555\" fill=\"#333333\">";
    for (const ReferenceLine& r : plot.references) {
      if (!std::isfinite(r.value)) continue;
      const bool across = r.direction == Direction::horizontal;
      // A value outside the axis range is clamped by map, and its line then runs along the frame's
      // edge.
      const double at = across ? sy.map(r.value) : sx.map(r.value);
      out += "<path d=\"M";
      if (across) {
        append_xy(out, left, at);
        out += 'H';
        append_coordinate(out, left + plot_width);
      } else {
        append_xy(out, at, layout.top);
        out += 'V';
        append_coordinate(out, bottom_edge);
      }
      out += '"';
      if (r.dashed) out += " stroke-dasharray=\"5 4\"";
      out += "/>";
    }
    out += "</g>\n";
  }

  if (!plot.curves.empty()) {
    out += "<g class=\"curves\" fill=\"none\" stroke=\"";
    out += plot.style.point_colour;
    out += "\" stroke-width=\"1.5\">";
    for (const Curve& c : plot.curves) {
      out += "<path d=\"";
      // M starts a new piece and L continues it, so a non-finite point breaks the line instead of
      // being bridged. Points a, b, NaN, c, d give M a L b M c L d.
      char command = 'M';
      for (const auto& [x, y] : c.points) {
        if (!std::isfinite(x) || !std::isfinite(y)) {
          command = 'M';  // a gap
          continue;
        }
        out += command;
        append_xy(out, sx.map(x), sy.map(y));
        command = 'L';
      }
      out += "\"><title>";
      append_text(out, c.label);
      out += "</title></path>";
    }
    out += "</g>\n";
  }

  // Highlighted points last, so that they lie on top.
  out += "<g class=\"points\" fill=\"";
  out += plot.style.point_colour;
  out += "\" stroke=\"";
  out += plot.style.point_colour;
  out += "\">\n";
  {
    // The block ends the Appender's life before the next direct write to out; while it lives, the
    // points are written through it alone.
    Appender points(out);
    for (const bool highlighted : {false, true}) {
      for (const Point& p : plot.points) {
        if (p.highlighted != highlighted || !std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        append_point(points, p, sx, sy, plot.style);
      }
    }
  }
  out += "</g>\n";

  // The reference lines' labels over the points, each where it hides the fewest of them, on
  // a white halo where it still crosses one.
  std::vector<std::pair<double, double>> drawn;
  // Pixel positions after clamping, as the markers are drawn, so that label_place counts what a
  // label would really hide.
  drawn.reserve(plot.points.size());
  for (const Point& p : plot.points)
    if (std::isfinite(p.x) && std::isfinite(p.y)) drawn.emplace_back(sx.map(p.x), sy.map(p.y));
  const Frame frame{left, layout.top, left + plot_width, bottom_edge};
  bool labels = false;
  for (const ReferenceLine& r : plot.references) {
    if (r.label.empty() || !std::isfinite(r.value)) continue;
    // The group is opened by the first label that is drawn, and closed after the loop only if it
    // was opened. Plots whose references have no label or no finite value get no empty group.
    if (!labels)
      out +=
          "<g class=\"reference-labels\" fill=\"#222222\" stroke=\"#ffffff\" "
          "stroke-width=\"3\" stroke-linejoin=\"round\" paint-order=\"stroke\">";
    labels = true;
    const double at = r.direction == Direction::horizontal ? sy.map(r.value) : sx.map(r.value);
    const LabelPlace place = label_place(r, at, frame, font, drawn, 1.4 * plot.style.marker_size);
    out += "<text";
    append_attribute(out, "x", place.x);
    append_attribute(out, "y", place.baseline);
    out += place.anchor_end ? " text-anchor=\"end\">" : ">";
    append_text(out, r.label);
    out += "</text>";
  }
  if (labels) out += "</g>\n";
  out += "</svg>\n";
}

std::string to_svg(const Plot& plot) {
  std::string out;
  append_svg(out, plot);
  return out;
}

}  // namespace latfit::html
