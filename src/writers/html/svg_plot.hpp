// A small scatter-plot builder for inline SVG: a frame with ticks at readable values, axis
// labels with units, points with vertical error bars and a tooltip each, reference lines and
// curves. Plain text in, escaped on the way out; the SVG is well-formed XML on its own.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace latfit::html {

// Ticks at index · step for the indices first .. first + count - 1, the step 1, 2 or 5 times
// a power of ten.
struct Ticks {
  double step = 1;  // mantissa · 10^exponent
  long long first = 0;
  int count = 0;
  int decimals = 0;  // places after the point a label needs: 0.02 has 2, 50 has 0
  int mantissa = 1;  // 1, 2 or 5
  int exponent = 0;

  double value(int i) const { return static_cast<double>(first + i) * step; }
};

// The ticks inside [lo, hi] (its ends included, within rounding) at the finest 1-2-5 step
// that cuts the range into at most `max_intervals` intervals (two ticks or more from 5 up). An
// empty range (lo = hi) is opened around its value; lo > hi is taken as [hi, lo]. Non-finite ends
// give the ticks of [0, 1].
Ticks nice_ticks(double lo, double hi, int max_intervals = 6);

// The label of tick i: its value with the ticks' decimals ("0.02", "-0.5", never "-0"), or,
// for steps below 10^-6 or above 10^6, with the exponent of the largest tick ("1.5e-6",
// "-4e-30", "3e11"; zero is "0").
std::string tick_label(const Ticks& ticks, int i);

struct Axis {
  std::string label;  // "2θ"
  std::string unit;   // "°": written "2θ (°)"; empty for a pure number
  // Fixed ends of the axis; where one is empty it follows the points (and their error bars)
  // with a margin of 4 % of the span. The ticks fall inside.
  std::optional<double> min, max;
  bool include_zero = false;
  bool symmetric_about_zero = false;
  int max_intervals = 6;
};

enum class Marker { circle, triangle, square, diamond };

struct Point {
  double x = 0;
  double y = 0;
  double y_error = 0;  // the bar runs from y - y_error to y + y_error; 0: no bar
  std::string title;   // the tooltip
  // Drawn with the plot's highlight marker and colour, and the class "pt flag" instead of
  // "pt": colour is never the only carrier.
  bool highlighted = false;
};

enum class Direction { horizontal, vertical };

struct ReferenceLine {
  Direction direction = Direction::horizontal;
  double value = 0;
  // Beside the line, at whichever end and side hides the fewest points, on a white halo;
  // may be empty.
  std::string label;
  bool dashed = false;
};

struct Curve {
  std::vector<std::pair<double, double>> points;  // x, y in data units, drawn in this order
  std::string label;                              // the curve's tooltip
};

struct Layout {
  double width = 640;
  double height = 260;
  // Room between the frame and the picture's edges, for tick labels and axis labels; the left
  // room grows to hold the widest y tick label.
  double left = 64;
  double right = 16;
  double top = 12;
  double bottom = 44;
  double font_size = 12;
};

// Colours are written into the SVG as they are: the program's own, never the data's.
struct Style {
  const char* point_colour = "#1f4e9c";
  const char* highlight_colour = "#c0392b";
  Marker marker = Marker::circle;
  Marker highlight_marker = Marker::triangle;
  double marker_size = 3.2;  // radius of a circle; the other markers are alike in area
};

struct Plot {
  std::string id;  // of the <svg> element; unique on a page, it prefixes the inner ids
  std::string title;
  std::string description;
  Layout layout;
  Style style;
  Axis x;
  Axis y;
  std::vector<Point> points;
  std::vector<ReferenceLine> references;
  std::vector<Curve> curves;
};

// The range an axis shows, from its fixed ends, the points' coordinates (`errors`: with their
// bars) and the options; never empty.
std::pair<double, double> data_range(const Axis& axis, const std::vector<double>& values,
                                     const std::vector<double>& errors);

// Appends one <svg> element. Non-finite points are left out; error bars that leave the frame
// are cut at its edge and lose their cap there; points outside a fixed range sit on the
// frame's edge.
void append_svg(std::string& out, const Plot& plot);

std::string to_svg(const Plot& plot);

}  // namespace latfit::html
