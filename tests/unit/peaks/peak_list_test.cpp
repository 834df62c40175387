/*
 * Reads small peak lists, written here as text, and checks the problem or the errors that come
 * back. A reading is expected to hold either a problem or errors, so the tests look at one before
 * they rely on the other. Settings, columns and separators are checked on lists that read well,
 * and the exact error texts on a table of faulty ones. The last test goes a step further: it
 * computes peak positions from a known cell, reads them and refines them, and must get that cell
 * back. The tests share no changing state, so their order does not matter.
 */
#include "peaks/peak_list.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>

#include "measured/refinement.hpp"

namespace latfit::peaks {
namespace {

using measured::Axis;
using measured::Phase;

const char* const kCsv =
    "\xEF\xBB\xBF# title = Si 640c, Cu\r\n"
    "# a comment without a setting\r\n"
    "# System = cubic\r\n"
    "# wavelength = Cu Ka1\r\n"
    "#radius=240\r\n"
    "# temperature = 295.65\r\n"
    "\r\n"
    "H,K,L,Two_Theta,Sigma,Line,Phase,Use,Intensity,Label\r\n"
    "1,1,1,28.4427,0.002,,standard,1,100,\"Si 111, strong\"\r\n"
    "2,2,0,47.3026,,CuKa2,sample,0,,\r\n"
    "# a comment between rows\r\n"
    "3,1,1,56.1227,0.003,1.5405929,,,,\r\n";

TEST(PeakList, CsvSettingsColumnsAndQuotedFields) {
  const PeakListReading r = read_peak_list(kCsv, "si.csv", Layout::csv);
  ASSERT_TRUE(r.errors.empty()) << r.errors.front().text();
  ASSERT_TRUE(r.problem);
  const measured::PeakProblem& p = *r.problem;
  // The comma stays in the title: a setting line is not split into fields.
  EXPECT_EQ(p.title, "Si 640c, Cu");
  EXPECT_EQ(p.system, 9);
  EXPECT_EQ(p.wavelength, 1.5405929);
  EXPECT_EQ(p.radius, 240.0);
  EXPECT_EQ(p.temperature, 295.65);
  EXPECT_EQ(p.axis, measured::Axis::two_theta);
  ASSERT_EQ(p.peaks.size(), 3u);
  EXPECT_EQ(p.peaks[0].line, 9u);
  EXPECT_EQ(p.peaks[0].hkl, (std::array<double, 3>{1, 1, 1}));
  EXPECT_EQ(p.peaks[0].observed, 28.4427);
  EXPECT_EQ(p.peaks[0].sigma, 0.002);
  EXPECT_EQ(p.peaks[0].phase, Phase::standard);
  EXPECT_EQ(p.peaks[0].intensity, 100.0);
  EXPECT_EQ(p.peaks[0].label, "Si 111, strong");
  EXPECT_FALSE(p.peaks[0].wavelength);
  // An empty field means that the value is not given, so the optional is empty and not zero.
  EXPECT_FALSE(p.peaks[1].sigma);
  // The Line column takes an emission line's name or a number. A name is looked up and kept beside
  // its wavelength; a number, as in the third row, leaves the name empty.
  EXPECT_EQ(p.peaks[1].wavelength, 1.5444274);
  EXPECT_EQ(p.peaks[1].wavelength_name, "CuKa2");
  // A peak with Use 0 stays in the list, which still has three peaks, and is only marked.
  EXPECT_FALSE(p.peaks[1].use);
  EXPECT_EQ(p.peaks[2].line, 12u);
  EXPECT_EQ(p.peaks[2].wavelength, 1.5405929);
  EXPECT_TRUE(p.peaks[2].wavelength_name.empty());
}

TEST(PeakList, TabAndWhitespaceAndCommaLayoutsReadAlike) {
  const std::string settings = "# system = 7\n# sigma = 0.0001\n";
  const auto read = [&](const std::string& body, Layout layout) {
    const PeakListReading r = read_peak_list(settings + body, "x", layout);
    EXPECT_TRUE(r.errors.empty()) << (r.errors.empty() ? "" : r.errors.front().text());
    return r.problem.value_or(measured::PeakProblem{});
  };
  const auto tsv =
      read("h\tk\tl\td\tlabel\n1\t0\t0\t2.78\tfirst one\n0\t0\t2\t2.605\t\n", Layout::tsv);
  // A run of spaces or a tab is one separator here, so a label cannot hold a space, and the second
  // row may end before its last column.
  const auto spaces = read("h k l d label\n 1  0 0\t2.78 first\n0 0 2 2.605\n", Layout::txt);
  // The same layout as the list before it: for txt the reader tells commas from white space by the
  // text itself.
  const auto commas = read("h,k,l,d,label\n1,0,0,2.78,first\n0,0,2,2.605,\n", Layout::txt);
  for (const auto* p : {&tsv, &spaces, &commas}) {
    ASSERT_EQ(p->peaks.size(), 2u);
    EXPECT_EQ(p->axis, measured::Axis::d);
    EXPECT_EQ(p->sigma, 0.0001);
    EXPECT_EQ(p->peaks[1].hkl, (std::array<double, 3>{0, 0, 2}));
    EXPECT_EQ(p->peaks[1].observed, 2.605);
    EXPECT_EQ(p->peaks[1].line, 5u);
  }
  EXPECT_EQ(tsv.peaks[0].label, "first one");
  EXPECT_EQ(layout_of("A.TSV"), Layout::tsv);
  // The dot in the folder's name is not taken for the start of the extension.
  EXPECT_EQ(layout_of("dir.v2/a.txt"), Layout::txt);
  EXPECT_FALSE(layout_of("a.KVI"));
}

TEST(PeakList, FaultsNameFileLineAndColumnAndAllAreReported) {
  struct Case {
    std::string text;
    std::string expected;  // the first error's text
  };
  const std::string header = "h,k,l,two_theta,sigma\n";
  // An error's text leaves out the parts that do not apply: a missing column has a name but no
  // number, a surplus field has a number but no name, and a row of 0 0 0 has neither.
  const Case cases[] = {
      {"h,k,l,two_theta,width\n1,0,0,20,1\n", "p.csv:1: column 5 (width): unknown column"},
      {"h,k,l,two_theta,d\n",
       "p.csv:1: column 5 (d): a second axis column: the peaks already give two_theta"},
      {"h,k,two_theta\n", "p.csv:1: (l): the header has no column l"},
      {"h,k,l,sigma\n", "p.csv:1: the header has no axis column (two_theta, d, q, energy or tof)"},
      {"h,k,l,h,two_theta\n", "p.csv:1: column 4 (h): the column is named twice"},
      {header + "1,1,0,20,0\n", "p.csv:2: column 5 (sigma): sigma must be positive, not 0"},
      {header + "1,1,0,20,-0.1\n", "p.csv:2: column 5 (sigma): sigma must be positive, not -0.1"},
      {header + "1,x,0,20,0.1\n", "p.csv:2: column 2 (k): 'x' is not a number"},
      {header + "1,1,0,nan,0.1\n", "p.csv:2: column 4 (two_theta): 'nan' is not a number"},
      {header + "1,1,,20,0.1\n", "p.csv:2: column 3 (l): no value"},
      {header + "1,1,0,20,0.1,7\n",
       "p.csv:2: column 6: more fields (6) than the header has columns (5)"},
      {header + "0,0,0,20,0.1\n", "p.csv:2: h k l is 0 0 0"},
      {header + "1,1,0,\"20,0.1\n", "p.csv:2: a quoted field is not closed"},
      {"# sytem = cubic\n" + header, "p.csv:1: (sytem): unknown setting"},
      {"# wavelength = CuKb\n" + header,
       "p.csv:1: (wavelength): 'CuKb' is neither a wavelength nor a known emission line"},
      {"# radius = -3\n" + header, "p.csv:1: (radius): must be a positive number, not '-3'"},
      {"# system = cubic\n# system = 9\n" + header,
       "p.csv:2: (system): the setting is given twice"},
      {"# only settings\n", "p.csv:1: no header row naming the columns"},
      {"\xEF\xBB\xBF\xEF\xBB\xBF",
       "p.csv:1: no header row naming the columns"},  // found by fuzzing
      {header, "p.csv:1: the list has no peaks after its header"},
      {"h,k,l,q,use\n1,0,0,0.1,2\n", "p.csv:2: column 5 (use): use must be 1 or 0, not '2'"},
      {"h,k,l,q,phase\n1,0,0,0.1,impurity\n",
       "p.csv:2: column 5 (phase): 'impurity' is no phase (sample or standard)"},
  };
  for (const Case& c : cases) {
    const PeakListReading r = read_peak_list(c.text, "p.csv", Layout::csv);
    EXPECT_FALSE(r.problem) << c.expected;
    ASSERT_FALSE(r.errors.empty()) << c.expected;
    EXPECT_EQ(r.errors.front().text(), c.expected);
  }
  // Every faulty row is reported, not only the first; the good rows are not refined alone.
  const PeakListReading r =
      read_peak_list(header + "1,0,0,20,0.1\n1,1,0,x,0.1\n1,1,1,30,0\n", "p.csv", Layout::csv);
  ASSERT_EQ(r.errors.size(), 2u);
  EXPECT_EQ(r.errors[0].line, 3u);
  EXPECT_EQ(r.errors[1].line, 4u);
  EXPECT_FALSE(r.problem);
}

TEST(PeakList, AListRefinesInTheMeasuredVariable) {
  // Silicon's lines at Cu Kα1, computed from a = 5.4311946 Å.
  std::string text = "# system = cubic\n# wavelength = CuKa1\n# sigma = 0.001\nh,k,l,two_theta\n";
  const double a = 5.4311946, lambda = 1.5405929;
  // The first element fixes the type as std::array<int, 3>, and the braced ones after it convert
  // to it.
  for (const auto& hkl : {std::array{1, 1, 1}, {2, 2, 0}, {3, 1, 1}, {4, 0, 0}, {3, 3, 1}}) {
    // For a cubic cell d = a / √(h² + k² + l²), and 2θ = 2 asin(λ / 2d). For 1 1 1, d is 5.4311946
    // / √3 ≈ 3.1357 Å and 2θ about 28.44°.
    const double d = a / std::sqrt(double(hkl[0] * hkl[0] + hkl[1] * hkl[1] + hkl[2] * hkl[2]));
    char row[96];
    // Ten decimals keep the rounding of the angles far below the 1e-8 Å allowed for the refined
    // cell; fewer could make the check fail on the text alone.
    std::snprintf(row, sizeof row, "%d,%d,%d,%.10f\n", hkl[0], hkl[1], hkl[2],
                  2.0 * std::asin(lambda / (2.0 * d)) * 180.0 / std::numbers::pi);
    text += row;
  }
  const PeakListReading r = read_peak_list(text, "si.csv", Layout::csv);
  ASSERT_TRUE(r.problem);
  const measured::Result fit = measured::refine(*r.problem, measured::Request{});
  EXPECT_NEAR(fit.cells.direct.a().value, a, 1e-8);
}

}  // namespace
}  // namespace latfit::peaks
