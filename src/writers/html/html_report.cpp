/*
 * Writes the whole page by appending to one string from top to bottom, so the order of the calls
 * is the order on the page. append_html_report writes the head with kStyle inline, then the
 * heading, a boxed notice if the run stopped or its cell is invalid, the summary, the body
 * sections and the footer. What the body holds hangs on lattice::reached_table: a run that got
 * that far shows plots, correlations and the reflection table, while an earlier stop shows the
 * zero's cycles and the reflections as read. html_report is the same writer with a string of its
 * own, reserved in advance.
 */
#include "html/html_report.hpp"

#include "html/html_escape.hpp"
#include "html/html_parts.hpp"

namespace latfit::html {
namespace {

// Screen and A4 print in one sheet. Sizes in px for the screen; the print rules shrink the
// type so that the reflection table's thirteen columns fit the printable width, keep each plot
// and each small table on one page, and keep the colours that carry meaning.
constexpr std::string_view kStyle = R"(
:root { color-scheme: light; }
body { font-family: "DejaVu Sans", Verdana, sans-serif; font-size: 14px; line-height: 1.35;
  color: #111; background: #fff; max-width: 960px; margin: 0 auto; padding: 16px 24px; }
h1 { font-size: 20px; margin: 0 0 4px; overflow-wrap: anywhere; }
h2 { font-size: 16px; margin: 22px 0 8px; padding-bottom: 2px; border-bottom: 1px solid #bbb; }
p { margin: 4px 0; }
.subtitle { color: #444; }
.stop { border: 2px solid #b03a2e; background: #fdecea; padding: 8px 12px; margin: 14px 0; }
.summary { display: flex; flex-wrap: wrap; gap: 8px 48px; align-items: flex-start; }
table { border-collapse: collapse; }
th, td { padding: 2px 8px; }
table.values th { text-align: left; font-weight: normal; color: #333; padding-left: 0; }
table.values td { white-space: nowrap; }
.num { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
.note { color: #555; font-size: 12px; }
figure { margin: 6px 0 14px; break-inside: avoid; }
figcaption { font-size: 12px; color: #333; margin-top: 2px; }
svg.plot { display: block; width: 100%; max-width: 760px; height: auto; }
.mark-point { color: #1f4e9c; }
.mark-flag { color: #c0392b; }
table.correlations td { text-align: right; min-width: 4.2em; border: 1px solid #fff;
  font-variant-numeric: tabular-nums; }
table.correlations th { font-weight: normal; padding: 2px 6px; }
table.scale { margin-top: 4px; }
table.scale td { width: 2.6em; height: 10px; padding: 0; border: 1px solid #ddd; }
table.scale th { font-weight: normal; font-size: 11px; padding: 0 2px; }
.table-wrap { overflow-x: auto; }
table.reflections { font-size: 12.5px; }
table.reflections th { font-weight: bold; text-align: right; border-bottom: 1px solid #888;
  white-space: nowrap; vertical-align: bottom; }
table.reflections td { border-bottom: 1px solid #eee; text-align: right; white-space: nowrap;
  font-variant-numeric: tabular-nums; }
table.reflections tr.flag td { background: #fbe0dc; }
td.flags { color: #b03a2e; text-align: left; white-space: nowrap; }
footer { margin-top: 26px; padding-top: 6px; border-top: 1px solid #bbb; color: #555;
  font-size: 12px; }
@page { size: A4; margin: 14mm 12mm; }
@media print {
  body { max-width: none; margin: 0; padding: 0; font-size: 10pt; }
  h1 { font-size: 14pt; }
  h2 { font-size: 11.5pt; break-after: avoid; }
  svg.plot { max-width: 100%; }
  .summary, table.values, table.correlations, .stop { break-inside: avoid; }
  .table-wrap { overflow: visible; }
  table.reflections { font-size: 7.5pt; width: 100%; }
  table.reflections th, table.reflections td { padding: 1px 3px; }
  thead { display: table-header-group; }
  tr { break-inside: avoid; }
  * { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
}
)";

// Strings that come from the problem, the context or describe() go through here and not straight
// to out: a title with < or & in it would otherwise be read as markup.
void append_text(std::string& out, std::string_view text) {
  append_escaped(out, text);
}

// Meant for a stop other than none. The opening sentence comes from describe(), the switch adds
// what the reader can do or expect, and the paragraph and box are closed after the switch
// whichever case ran.
void append_stop(std::string& out, const lattice::Problem& problem,
                 const lattice::Solution& solution) {
  out += "<div class=\"stop\" role=\"alert\"><p><strong>The run stopped: ";
  append_text(out, lattice::describe(solution.stop));
  out += ".</strong> ";
  // There is no default: a new Stop value without a case here still gives a closed box, but with
  // the describe() sentence alone.
  switch (solution.stop) {
    case lattice::Stop::none:
      break;
    case lattice::Stop::invalid_crystal_system:
      out += "The control card gives ISYM = ";
      notation::append_integer(out, problem.settings.ISYM);
      out +=
          "; it must be 1 to 9 (1 triclinic, 2–4 monoclinic with unique axis c, b, a, "
          "5 orthorhombic, 6 tetragonal, 7 hexagonal, 8 rhombohedral, 9 cubic). The reflection "
          "cards were not read and nothing was refined.";
      break;
    case lattice::Stop::too_few_observations:
      // With 4 free parameters and 1 reflection this reads "4 free parameters need as many
      // reflections; 1 was read."; each count picks its own verb.
      notation::append_integer(out, solution.refinement.free_parameters);
      out += solution.refinement.free_parameters == 1 ? " free parameter needs"
                                                      : " free parameters need";
      out += " as many reflections; ";
      notation::append_integer(out, problem.reflection_count);
      out += problem.reflection_count == 1 ? " was read." : " were read.";
      out += " Nothing was refined.";
      break;
    case lattice::Stop::singular_normal_matrix:
      out +=
          "The reflections do not fix every free parameter of the least squares: check the "
          "2θ cards and their h k l.";
      break;
    case lattice::Stop::singular_reciprocal_tensor:
      out +=
          "The refined reciprocal metric tensor cannot be inverted, so there is no direct "
          "cell; the fit's residuals and diagnostics below are those of the refinement.";
      break;
  }
  out += "</p></div>\n";
}

void append_footer(std::string& out, const PageContext& context) {
  out += "<footer>latfit ";
  append_text(out, context.version);
  out += " · ";
  append_text(out, context.input_name);
  out += " · ";
  append_text(out, context.date);
  out += "</footer>\n";
}

}  // namespace

// Appends to what out already holds and does not clear it, so out has to be empty if the doctype
// is to come first.
void append_html_report(std::string& out, const lattice::Problem& problem,
                        const lattice::Solution& solution, const analysis::Analysis& analysis,
                        const PageContext& context) {
  const std::string_view title = title_text(problem);
  // The namespace and the self-closed tags let an XML parser take this markup as well as a
  // browser; new elements should be closed in the same way.
  out +=
      "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n<meta "
      "charset=\"utf-8\"/>\n";
  out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n";
  out += "<meta name=\"generator\" content=\"latfit ";
  append_text(out, context.version);
  out += "\"/>\n<title>";
  // Without a title the browser tab falls back on the input name, while the heading below says
  // that there is none.
  append_text(out, title.empty() ? context.input_name : title);
  out += " — latfit</title>\n<style>";
  // Not escaped, as that would spoil the quotes around the font name. The sheet must therefore not
  // contain a closing style tag.
  out += kStyle;
  out += "</style>\n</head>\n<body>\n<header>\n<h1>";
  if (title.empty())
    out += "<span class=\"note\">(no title)</span>";
  else
    append_text(out, title);
  out += "</h1>\n<p class=\"subtitle\">Lattice-parameter refinement of <code>";
  append_text(out, context.input_name);
  out += "</code></p>\n</header>\n";

  if (solution.stop != lattice::Stop::none) append_stop(out, problem, solution);
  // Excludes the box above: this one is for a run that reached its end with a cell that failed its
  // check, so a page has at most one of the two.
  if (solution.stop == lattice::Stop::none && solution.invalid_cell) {
    out += "<div class=\"stop\" role=\"alert\"><p><strong>";
    std::string verdict = lattice::describe(*solution.invalid_cell);
    // Makes the first letter a capital by ASCII arithmetic: 'n' is 110, and 110 - 97 + 65 = 78 is
    // 'N'. The verdict must start with a lower-case ASCII letter, as another character would be
    // shifted into something else. It is done before escaping, while index 0 is still the text's
    // own first character.
    verdict[0] = static_cast<char>(verdict[0] - 'a' + 'A');
    append_text(out, verdict);
    out +=
        ".</strong> The refinement ran to its end, but its figures below are not a cell: the "
        "reflections do not fix the free parameters well enough.</p></div>\n";
  }
  append_summary(out, problem, solution, analysis, context);
  // The notice for a singular reciprocal tensor promises residuals and diagnostics below, so this
  // test and that sentence in append_stop have to agree.
  if (lattice::reached_table(solution.stop)) {
    append_plots(out, solution, analysis);
    append_correlations(out, problem, analysis);
    append_reflection_table(out, solution, analysis);
  } else {
    append_zero_cycles(out, solution);
    append_reflections_read(out, problem);
  }
  append_footer(out, context);
  out += "</body>\n</html>\n";
}

std::string html_report(const lattice::Problem& problem, const lattice::Solution& solution,
                        const analysis::Analysis& analysis, const PageContext& context) {
  // The reservation below is only an estimate that saves reallocations: 200 reflections give 16384
  // + 204800 = 221184 bytes, and a longer page simply grows the string.
  std::string out;
  // About what a page takes: the style and the sections' frames, and per reflection its two
  // points and its table row.
  out.reserve(16 * 1024 + 1024 * static_cast<std::size_t>(problem.reflection_count));
  append_html_report(out, problem, solution, analysis, context);
  return out;
}

}  // namespace latfit::html
