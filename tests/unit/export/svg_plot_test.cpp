/*
 * Checks how a plot's axes are divided and labelled, and the SVG text written for it. The tick
 * tests go from a range to a step, a first value and a count, and then to the label of each tick;
 * fixed cases pin exact answers, and random ranges check the rules that any answer must keep. The
 * SVG tests change one small sample plot and search the resulting text for fragments, so they
 * depend on the exact spelling of tags and attributes and on the order of elements.
 */
#include "html/svg_plot.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace latfit::html {
namespace {

// The search resumes one character after each match, so overlapping matches count too.
std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The first three members are the input to nice_ticks; the others are the ticks wanted for it.
struct TickCase {
  double lo, hi;
  int max_intervals;
  double step;
  double first_value;
  int count;
  int decimals;
};

TEST(NiceTicks, FinestOneTwoFiveStepInsideTheRange) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  // With [0, 1] in at most 4 intervals, a step of 0.2 would need 5, so the next one, 0.5, is taken
  // and gives 3 ticks. For [9.1, 49.8] in 6, a step of 5 is too fine, and 10 puts ticks at 10, 20,
  // 30 and 40, inside the ends.
  const TickCase cases[] = {
      {0, 1, 6, 0.2, 0, 6, 1},
      {0, 1, 5, 0.2, 0, 6, 1},
      {0, 1, 4, 0.5, 0, 3, 1},
      {9.1, 49.8, 6, 10, 10, 4, 0},           // a 2θ range
      {-0.021, 0.021, 6, 0.01, -0.02, 5, 2},  // a residual range, symmetric
      {0, 0.0745, 6, 0.02, 0, 4, 2},          // leverages
      {0.3, 0.9, 6, 0.1, 0.3, 7, 1},          // ends on ticks, within rounding
      {-7, -3, 6, 1, -7, 5, 0},
      {1234.5, 1236.5, 6, 0.5, 1234.5, 5, 1},
      {1e5, 6e5, 6, 1e5, 1e5, 6, 0},
      {1, 0, 6, 0.2, 0, 6, 1},    // the ends swapped
      {5, 5, 6, 0.1, 4.8, 5, 1},  // an empty range, opened by 5 %
      {0, 0, 6, 0.5, -1, 5, 1},   // zero, opened by one
      {nan, 1, 6, 0.2, 0, 6, 1},  // not finite: [0, 1]
  };
  for (const TickCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "[" << c.lo << ", " << c.hi << "] in " << c.max_intervals);
    const html::Ticks t = html::nice_ticks(c.lo, c.hi, c.max_intervals);
    EXPECT_DOUBLE_EQ(t.step, c.step);
    // The tolerance is a fraction of the step because the first value may be 0, where a relative
    // comparison would allow nothing.
    EXPECT_NEAR(t.value(0), c.first_value, 1e-9 * c.step);
    EXPECT_EQ(t.count, c.count);
    EXPECT_EQ(t.decimals, c.decimals);
  }
}

// The rules checked are a step of 1, 2 or 5 times a power of ten, ticks inside the range, no more
// intervals than allowed, and no finer step that would also fit. The next step below 5 is 2, a
// factor of 2.5; from 2 to 1 and from 1 to 0.5 the factor is 2.
TEST(NiceTicks, OverRandomRanges) {
  std::mt19937_64 random(17);
  std::uniform_real_distribution<double> exponent(-8, 8), unit(-1, 1);
  for (int i = 0; i < 20000; ++i) {
    const double scale = std::pow(10.0, exponent(random));
    // The width is at least 0.001 of the scale, so the ends are in order and the range is not
    // empty; the fixed cases above cover the other ranges.
    const double lo = unit(random) * scale, hi = lo + (unit(random) + 1.001) * scale;
    const int max_intervals = 5 + i % 6;
    const html::Ticks t = html::nice_ticks(lo, hi, max_intervals);
    SCOPED_TRACE(testing::Message() << lo << " " << hi << " " << max_intervals);
    // A step of 1, 2 or 5 times a power of ten.
    const double mantissa = t.step / std::pow(10.0, std::floor(std::log10(t.step) + 1e-12));
    // The 1e-12 in the exponent keeps a step whose logarithm falls just short of a whole number
    // from getting a mantissa of 10 in place of 1.
    EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-9 || std::fabs(mantissa - 2) < 1e-9 ||
                std::fabs(mantissa - 5) < 1e-9)
        << t.step;
    // The comparison of labels at the end needs a second tick, so the test stops here without one.
    ASSERT_GE(t.count, 2);
    EXPECT_LE(t.count - 1, max_intervals);
    const double slack = 1e-9 * t.step;
    EXPECT_GE(t.value(0), lo - slack);
    EXPECT_LE(t.value(t.count - 1), hi + slack);
    // No finer step would do: the next finer one gives too many intervals.
    EXPECT_GT((hi - lo) / (t.step / (std::lround(mantissa) == 5 ? 2.5 : 2)),
              max_intervals * (1 - 1e-9));
    // The labels tell neighbouring ticks apart.
    EXPECT_NE(html::tick_label(t, 0), html::tick_label(t, 1));
  }
}

TEST(NiceTicks, HugeEndsDoNotOverflow) {
  // The width, 2e308, is beyond the largest double, about 1.8e308, so subtracting the ends
  // directly would give infinity.
  const html::Ticks t = html::nice_ticks(-1e308, 1e308, 6);
  EXPECT_TRUE(std::isfinite(t.step));
  EXPECT_GE(t.count, 2);
}

TEST(TickLabel, DecimalsNoNegativeZeroAndExponentsForExtremeSteps) {
  // Joins the labels of all the ticks of a range, so that one comparison covers their values,
  // decimals and number.
  const auto labels = [](double lo, double hi) {
    const html::Ticks t = html::nice_ticks(lo, hi, 6);
    std::string all;
    for (int i = 0; i < t.count; ++i) {
      if (i > 0) all += ' ';
      all += html::tick_label(t, i);
    }
    return all;
  };
  EXPECT_EQ(labels(0.3, 0.9), "0.3 0.4 0.5 0.6 0.7 0.8 0.9");  // not 0.30000000000000004
  EXPECT_EQ(labels(-0.021, 0.021), "-0.02 -0.01 0.00 0.01 0.02");
  // The range starts just below zero, yet the first label is a zero without a minus.
  EXPECT_EQ(labels(-1e-17, 1), "0.0 0.2 0.4 0.6 0.8 1.0");
  EXPECT_EQ(labels(20, 130), "20 40 60 80 100 120");
  // The labels share one exponent and one number of decimals, hence 2.0e-6 beside 1.5e-6. A step
  // of 0.0005, in the next check, is still written without an exponent.
  EXPECT_EQ(labels(1.5e-6, 4.5e-6), "1.5e-6 2.0e-6 2.5e-6 3.0e-6 3.5e-6 4.0e-6 4.5e-6");
  EXPECT_EQ(labels(0.0015, 0.0045), "0.0015 0.0020 0.0025 0.0030 0.0035 0.0040 0.0045");
  // Zero has no exponent, even among labels that do.
  EXPECT_EQ(labels(-4.2e-30, 4.2e-30), "-4e-30 -2e-30 0 2e-30 4e-30");
  EXPECT_EQ(labels(1e10, 6e10), "1e10 2e10 3e10 4e10 5e10 6e10");
  EXPECT_EQ(labels(3e11, 9e11), "3e11 4e11 5e11 6e11 7e11 8e11 9e11");
}

// The sample covers the cases the tests count: two plain points and a flagged one, a point whose
// error is zero, and markup characters in the title, the description and a tooltip. A change to
// the points changes the counts expected below.
html::Plot three_points() {
  html::Plot plot;
  plot.id = "test";
  plot.title = "A <test> plot";
  plot.description = "Three points & a line";
  plot.x.label = "2θ";
  plot.x.unit = "°";
  plot.y.label = "Δ";
  plot.points = {{10, 0.1, 0.05, "1 0 0", false},
                 {20, -0.2, 0.05, "1 1 0", true},
                 {30, 0.0, 0.0, "<b>", false}};
  plot.references = {{html::Direction::horizontal, 0.0, "zero", true}};
  return plot;
}

TEST(SvgPlot, OnePointGroupPerFinitePointWithItsTooltip) {
  html::Plot plot = three_points();
  // One point is not finite in x and the other in y, and either is enough to leave it out. The
  // second is flagged, so drawing it would also upset the count of flagged groups.
  plot.points.push_back({std::nan(""), 1, 0, "not drawn", false});
  plot.points.push_back({40, std::numeric_limits<double>::infinity(), 0, "not drawn", true});
  const std::string svg = html::to_svg(plot);
  // Two patterns are needed because a plain group's tag ends after its class, while a flagged
  // group's is matched only up to the quote.
  EXPECT_EQ(count(svg, "<g class=\"pt\">") + count(svg, "<g class=\"pt flag\""), 3u);
  EXPECT_EQ(count(svg, "<g class=\"pt flag\""), 1u);
  EXPECT_EQ(count(svg, "not drawn"), 0u);
  EXPECT_NE(svg.find("<title>1 1 0</title>"), std::string::npos);
  EXPECT_NE(svg.find("<title>&lt;b&gt;</title>"), std::string::npos);
}

TEST(SvgPlot, FlaggedPointsHaveTheirOwnMarkerAsWellAsTheirColour) {
  const std::string svg = html::to_svg(three_points());
  const std::size_t flag = svg.find("<g class=\"pt flag\"");
  // The group is cut at the first closing tag after it, which holds as long as a point's group has
  // no group inside.
  const std::string group = svg.substr(flag, svg.find("</g>", flag) - flag);
  EXPECT_NE(group.find("#c0392b"), std::string::npos);
  EXPECT_NE(group.find("Z\"/>"), std::string::npos);  // the triangle's path
  EXPECT_EQ(group.find("<circle"), std::string::npos);
  // The circles are those of the two plain points, so nothing else in the drawing may use one.
  EXPECT_EQ(count(svg, "<circle"), 2u);
}

TEST(SvgPlot, StartsWithTitleAndDescAndEscapesItsTexts) {
  const std::string svg = html::to_svg(three_points());
  // Searching backwards from position 0 can match only at the start, so this tests the beginning
  // of the text.
  EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\" id=\"test\"", 0), 0u);
  const std::size_t open = svg.find('>');
  // The title must follow the opening tag directly, with the description right after it. The first
  // '>' is taken as the end of that tag, so no attribute in it may contain one.
  EXPECT_EQ(svg.find("<title id=\"test-title\">A &lt;test&gt; plot</title><desc"), open + 1);
  EXPECT_NE(svg.find("<desc id=\"test-desc\">Three points &amp; a line</desc>"), std::string::npos);
  EXPECT_NE(svg.find(">2θ (°)</text>"), std::string::npos);
  EXPECT_NE(svg.find(">Δ</text>"), std::string::npos);  // no unit, no parentheses
  EXPECT_NE(svg.find(">zero</text>"), std::string::npos);
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
}

TEST(SvgPlot, BarsCutAtTheFrameLoseTheirCap) {
  html::Plot plot = three_points();
  // With the frame set to -1 to 1, a bar of 5 runs past both edges and one of 0.5 stays inside.
  plot.points = {{10, 0.0, 5.0, "long bar", false}, {20, 0.0, 0.5, "short bar", false}};
  plot.y.min = -1;
  plot.y.max = 1;
  const std::string svg = html::to_svg(plot);
  // The path data of the point's bar.
  const auto bar = [&](const std::string& title) {
    // Finds the tooltip first and then the next path data, so the bar must be written after the
    // title and before any other path. The 4 skips the space, the d, the equals sign and the
    // quote.
    const std::size_t d = svg.find(" d=\"", svg.find("<title>" + title)) + 4;
    return svg.substr(d, svg.find('"', d) - d);
  };
  EXPECT_EQ(count(bar("long bar"), "h"), 0u);   // M x y V y, no caps
  EXPECT_EQ(count(bar("short bar"), "h"), 2u);  // both caps
}

TEST(SvgPlot, TickLabelsUseATypographicMinus) {
  html::Plot plot = three_points();
  plot.y.min = -0.3;
  plot.y.max = 0.3;
  const std::string svg = html::to_svg(plot);
  // The tick labels themselves have a plain hyphen, as the label tests above show, so the sign is
  // replaced when the SVG is written.
  EXPECT_NE(svg.find(">−0.2</text>"), std::string::npos);
  EXPECT_EQ(svg.find(">-0.2</text>"), std::string::npos);
}

TEST(SvgPlot, NoPointsStillDrawsAnAxis) {
  html::Plot plot = three_points();
  plot.points.clear();
  plot.references.clear();
  const std::string svg = html::to_svg(plot);
  EXPECT_NE(svg.find("class=\"frame\""), std::string::npos);
  // The class is left without its closing quote so that it matches plain and flagged groups alike.
  EXPECT_EQ(count(svg, "class=\"pt"), 0u);
  // Four texts are more than the two axis labels alone.
  EXPECT_GE(count(svg, "<text"), 4u);
}

}  // namespace
}  // namespace latfit::html
