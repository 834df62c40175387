/*
 * Builds the HTML report of solved decks and checks the page as text. A deck is solved by
 * solve_file() or solve_cards(), page_of() analyses the result and renders it, and the small
 * search helpers count or cut out parts of the page. The tests cover the figures shown, the
 * flagged reflections, escaping, independence from outside resources, and the pages of runs that
 * stopped.
 */
#include "html/html_report.hpp"

#include <gtest/gtest.h>

#include <string>

#include "analysis/analyse.hpp"
#include "solved_problem.hpp"

namespace latfit {
namespace {

using testing_support::cards_of;
using testing_support::solve_cards;
using testing_support::solve_file;
using testing_support::SolvedProblem;

// The date and version are fixed here, so the page depends only on the run and the input name, and
// the footer can be compared literally.
std::string page_of(const SolvedProblem& s, std::string_view input = "CUBIC.KVI") {
  html::PageContext context;
  context.input_name = input;
  context.date = "2026-01-01";
  context.version = "1.1.0";
  return html::html_report(s.problem, s.solution, analysis::analyse(s.problem, s.solution),
                           context);
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  // The search goes on one character after each match, so a prefix such as the opening of a
  // point's group counts its plain and its flagged form alike.
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

bool has(const std::string& text, const std::string& what) {
  return text.find(what) != std::string::npos;
}

// The text of the element that opens with `open`, up to `close`.
std::string element(const std::string& page, const std::string& open, const std::string& close) {
  const std::size_t at = page.find(open);
  // An absent element gives empty text, in which count() finds 0. The stopped run that read no
  // reflection relies on this.
  if (at == std::string::npos) return {};
  // The first closing text after the opening ends the cut, so this suits only elements that
  // contain no other of their own kind.
  return page.substr(at, page.find(close, at) + close.size() - at);
}

// Replaces everything before the first line end and keeps the line end itself. The cards must use
// CR LF: without one, find() gives npos and substr() throws.
std::string with_title(std::string cards, const std::string& title) {
  return title + cards.substr(cards.find("\r\n"));
}

// Counts the reflections with at least one flag, taken from the analysis and not from the page, so
// it can serve as the expected number. The conditional applies to the whole chain of ors, so a
// reflection with two flags still adds 1.
int flagged(const SolvedProblem& s) {
  int n = 0;
  // The analysis is held in a variable because the loop below refers into it; a temporary could be
  // gone before the first pass.
  const analysis::Analysis a = analysis::analyse(s.problem, s.solution);
  for (const auto& d : a.diagnostics->reflections)
    n += d.large_residual || d.high_leverage || d.fixes_parameter ? 1 : 0;
  return n;
}

// One finished run followed through the page: title, cell, zero, fit, correlations and footer. The
// correlation is expected twice because the matrix is symmetrical and is shown in full.
TEST(HtmlReport, TheCubicExample) {
  const SolvedProblem s = solve_file("../examples/CUBIC.KVI");
  const std::string page = page_of(s);
  // Searching backwards from position 0 can only match at the very start, so this says that the
  // page begins with the doctype.
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u);
  EXPECT_TRUE(has(page,
                  "<h1>SODIUM CHLORIDE, CU K-ALPHA1, SIMULATED WITH A 2-THETA ZERO ERROR "
                  "OF 0.05 DEG</h1>"));
  // The cell in parenthesis notation, as the full report's 5.640136 and 0.000100 round.
  EXPECT_TRUE(has(page, "id=\"cell-a\">5.64014(10)<"));
  EXPECT_TRUE(has(page, "id=\"cell-alpha\">90<"));
  EXPECT_TRUE(has(page, "0.0486(16)°"));  // the zero, with its s.u. of 0.00164
  // Twelve reflections less two refined parameters, g11 and the zero.
  EXPECT_TRUE(has(page, "<th scope=\"row\">Degrees of freedom</th><td>10<"));
  EXPECT_TRUE(has(page, "<th scope=\"row\">M(12)</th>"));
  // The full report's correlation of the zero with g11.
  EXPECT_EQ(count(element(page, "<table class=\"correlations\"", "</table>"), ">-0.901<"), 2u);
  EXPECT_TRUE(has(page, "<footer>latfit 1.1.0 · CUBIC.KVI · 2026-01-01</footer>"));
  EXPECT_EQ(page.substr(page.size() - 8), "</html>\n");
}

// The same reflections must be marked in both plots and in the table, whatever the lattice. Each
// place is cut out by itself, so that a mark too many in one cannot make up for one missing in
// another.
TEST(HtmlReport, OnePointPerReflectionAndTheFlaggedOnesMarkedEverywhere) {
  for (const char* file : {"../examples/CUBIC.KVI", "../examples/HEXAGONAL.KVI",
                           "../examples/MONOCLINIC.KVI", "../bench/data/TRICLINIC.KVI"}) {
    SCOPED_TRACE(file);
    const SolvedProblem s = solve_file(file);
    const std::string page = page_of(s);
    const std::size_t n = static_cast<std::size_t>(s.problem.reflection_count);
    const std::string residuals = element(page,
                                          "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                                          "id=\"residuals\"",
                                          "</svg>");
    const std::string leverages = element(page,
                                          "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                                          "id=\"leverages\"",
                                          "</svg>");
    const std::string table = element(page, "<table class=\"reflections\"", "</table>");
    // The class name is left without its closing quote, so plain and flagged points are both
    // counted.
    EXPECT_EQ(count(residuals, "<g class=\"pt"), n);
    EXPECT_EQ(count(leverages, "<g class=\"pt"), n);
    EXPECT_EQ(count(table, "<tr"), n + 1);  // and the heading's
    const auto flags = static_cast<std::size_t>(flagged(s));
    EXPECT_EQ(count(residuals, "<g class=\"pt flag\""), flags);
    EXPECT_EQ(count(leverages, "<g class=\"pt flag\""), flags);
    EXPECT_EQ(count(table, "<tr class=\"flag\">"), flags);
    EXPECT_EQ(count(table, "<td class=\"flags\">▲ "), flags);
  }
  // With no flagged reflection in any deck, the comparisons above would hold as 0 = 0 even if the
  // page marked nothing.
  EXPECT_EQ(flagged(solve_file("../examples/CUBIC.KVI")), 2);  // so the count is tested
}

// The title and the input name both come from outside the program and both reach the page, so each
// is given markup. The title is checked in the heading and in the title element, the name in its
// code element.
TEST(HtmlReport, ATitleOfMarkupShowsAsText) {
  const std::string cards =
      with_title(cards_of(std::string(LATFIT_TEST_DATA) + "/../examples/CUBIC.KVI"),
                 "<script>alert(1)</script>");
  const std::string page = page_of(solve_cards(cards), "<b>x</b>.KVI");
  // This holds for the whole page, so the report may have no script of its own either.
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  EXPECT_TRUE(has(page, "<h1>&lt;script&gt;alert(1)&lt;/script&gt;</h1>"));
  EXPECT_TRUE(has(page, "<title>&lt;script&gt;alert(1)&lt;/script&gt; — latfit</title>"));
  EXPECT_TRUE(has(page, "<code>&lt;b&gt;x&lt;/b&gt;.KVI</code>"));
}

TEST(HtmlReport, SelfContainedEverySvgWithTitleAndDesc) {
  const std::string page = page_of(solve_file("../examples/MONOCLINIC.KVI"));
  // These are the ways a page could ask for something else to be loaded. The namespace address in
  // the svg elements is only a name and is not fetched, so it is not looked for.
  for (const char* fetch : {"<script", "<link", "<img", "src=", "href=", "url(", "@import"})
    EXPECT_FALSE(has(page, fetch)) << fetch;
  EXPECT_TRUE(has(page, "@page { size: A4;"));
  EXPECT_TRUE(has(page, "@media print"));
  const std::size_t svgs = count(page, "<svg ");
  EXPECT_EQ(svgs, 2u);
  std::size_t at = 0;
  for (std::size_t i = 0; i < svgs; ++i) {
    // Starting one past the last match moves on to the next svg. The first search skips position
    // 0, where the doctype stands.
    at = page.find("<svg ", at + 1);
    const std::size_t open_end = page.find('>', at);
    const std::size_t title = page.find("<title", open_end);
    // The title must follow the svg's opening tag with nothing between, and the description must
    // follow the title in the same way; 8 is the length of the closing title tag.
    EXPECT_EQ(title, open_end + 1);
    const std::size_t desc = page.find("<desc", title);
    EXPECT_EQ(desc, page.find("</title>", title) + 8);
  }
}

struct StopCase {
  const char* file;
  const char* reason;
  const char* detail;
  // True only where the fit was finished before the run stopped, so that there are residuals to
  // plot.
  bool has_residuals;
};

// The four decks stop at different stages, so each page has a different amount to show. All must
// name the reason, give a detail that helps to mend the cards, and leave out the direct cell.
TEST(HtmlReport, AStoppedRunSaysWhyAndShowsWhatWasComputed) {
  const StopCase cases[] = {
      {"golden/abort_too_few_reflections/FEW.KVI", "too few reflections",
       "2 free parameters need as many reflections; 1 was read.", false},
      {"golden/abort_invalid_symmetry/BADSYM.KVI", "invalid crystal-system code",
       "The control card gives ISYM = 10", false},
      {"golden/abort_singular_ls_matrix/FLAT.KVI", "singular least-squares matrix",
       "check the 2θ cards", false},
      {"golden/abort_singular_tensor/ZEROG.KVI", "singular reciprocal tensor",
       "so there is no direct cell", true},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.file);
    const SolvedProblem s = solve_file(c.file);
    // A deck that ran to its end would make the checks below pointless, so the case is given up
    // here.
    ASSERT_NE(s.solution.stop, lattice::Stop::none);
    const std::string page = page_of(s, "X.KVI");
    EXPECT_TRUE(has(page, std::string("The run stopped: ") + c.reason + ".</strong>"));
    EXPECT_TRUE(has(page, c.detail));
    EXPECT_EQ(has(page, "id=\"residuals\""), c.has_residuals);
    EXPECT_FALSE(has(page, "id=\"cell\""));  // no direct cell in any of them
    EXPECT_TRUE(has(page, "<footer>latfit 1.1.0 · X.KVI · 2026-01-01</footer>"));
    const std::string table = element(page, "<table class=\"reflections\"", "</table>");
    // The cards as read, or the table of the fit; one row per reflection beside the heading.
    EXPECT_EQ(count(table, "<tr"),
              s.problem.reflection_count == 0 ? 0 : s.problem.reflection_count + 1);
  }
  // What the run had: the one reflection read, and the tensor of the singular one.
  const std::string few = page_of(solve_file(cases[0].file));
  EXPECT_TRUE(has(few, "<h2>Reflections read</h2>"));
  EXPECT_TRUE(has(few, ">19.322<"));
  // This run stopped at its control card, before any reflection card was taken in.
  EXPECT_TRUE(has(page_of(solve_file(cases[1].file)), "No reflection was read."));
  EXPECT_TRUE(has(page_of(solve_file(cases[3].file)), "id=\"reciprocal-tensor\""));
}

// With one reflection and one parameter the cell follows exactly: a = √3 · 1.54056/(2 sin
// 13.7067°), about 5.6305. The page must say why the s.u.s are missing.
TEST(HtmlReport, NoDegreesOfFreedomGivesACellWithoutSus) {
  const std::string cards =
      "ONE REFLECTION, ONE PARAMETER\r\n"
      "    0    9   1.54056   0.00000   0.00000\r\n"
      "    1             1   1   1   27.4134\r\n";
  const std::string page = page_of(solve_cards(cards));
  EXPECT_TRUE(has(page, "No s.u.s: the fit has no degrees of freedom."));
  EXPECT_TRUE(has(page, "id=\"cell-a\">5.63"));
  EXPECT_FALSE(has(element(page, "<table class=\"values cell\"", "</table>"), "("));
  // Its one reflection alone fixes the parameter.
  EXPECT_TRUE(has(page, "<tr class=\"flag\">"));
  EXPECT_TRUE(has(page, "<td class=\"flags\">▲ F</td>"));
  // The leverages add up to the number of parameters, so the one reflection carries the whole
  // 1.000.
  EXPECT_TRUE(has(page, "leverage 1.000 (flagged: fixes a parameter)</title>"));
}

// In the second deck the Q correction is refined in place of the 2θ zero, so it gets a column
// among the correlations and the zero is marked as not refined.
TEST(HtmlReport, OwnWavelengthsAndTheQCorrection) {
  const std::string own = page_of(solve_file("golden/cubic_own_wavelengths/CUBIC.KVI"));
  EXPECT_TRUE(has(own, "(some cards carry their own)"));
  EXPECT_TRUE(has(own, "The s.u.s leave out the wavelengths' own"));
  const std::string q = page_of(solve_file("golden/tetragonal_q_correction/TETRA.KVI"));
  EXPECT_TRUE(has(q, "<th scope=\"row\">Q correction</th>"));
  EXPECT_TRUE(has(element(q, "<table class=\"correlations\"", "</table>"), ">Q corr.</th>"));
  EXPECT_TRUE(has(q, "(not refined)"));  // the 2θ zero
}

// The date comes from the caller, so nothing in the page may vary between two calls.
TEST(HtmlReport, TheSameRunGivesTheSamePage) {
  const SolvedProblem s = solve_file("../bench/data/TRICLINIC.KVI");
  EXPECT_EQ(page_of(s), page_of(s));
}

}  // namespace
}  // namespace latfit
