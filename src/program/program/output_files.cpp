/*
 * Makes the CIF, JSON and HTML files that go beside a problem's reports. A constant table ties
 * each option to an extension and a writer function, and output_path() gives the matching path.
 * The CIF and HTML writers return their whole text, while the JSON writer hands its text to a
 * sink. Each writer tests the solution pointer before it touches the run's reading, and reports
 * "no file" when there is no solution.
 */
#include "program/output_files.hpp"

#include <array>
#include <ctime>  // for time, localtime_r, strftime
#include <nlohmann/json.hpp>

#include "analysis/parameter_correlations.hpp"
#include "analysis/solution_analysis.hpp"
#include "cif/cif_writer.hpp"
#include "html/html_report.hpp"
#include "json/analysis_json.hpp"
#include "json/json_writer.hpp"
#include "version.hpp"

namespace latfit::program {

namespace {

// The block and file name: the data file's name without its folder and extension.
std::string problem_name(const driver::ProblemFiles& files) {
  const std::string& full = files.full;
  const std::size_t slash = full.rfind('/');
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  // The 4 is the length of the extension. For "out/run1.KVO", 12 characters long, start is 4 and
  // the count 12 - 4 - 4 = 4, which leaves "run1". The name must have at least four characters
  // after the slash, or the unsigned count wraps.
  return full.substr(start, full.size() - 4 - start);
}

std::optional<std::string> cif_text(const ProblemResult& r) {
  // The cell is null unless the solution ended normally, so this test also keeps a CIF from being
  // made for a run that stopped early. It must come before both pointers are dereferenced below.
  if (r.run.solution == nullptr || r.cell == nullptr) return std::nullopt;
  const std::string name = problem_name(r.files);
  const notation::ExportInput input{name, r.files.data, r.run.reading->problem, *r.run.solution,
                                    *r.cell};
  const cif::CifVerdict verdict = cif::may_write_cif(input);
  if (!verdict.allowed) {
    if (r.messages != nullptr) r.messages->push_back("no CIF written: " + verdict.reason);
    return std::nullopt;
  }
  return cif::cif_document(input, r.su_rule);
}

bool json_stream(const ProblemResult& r, const std::function<void(std::string_view)>& sink) {
  if (r.run.solution == nullptr) return false;
  const std::string name = problem_name(r.files);
  // Unlike the CIF, the JSON is written for a solution without a cell too, with this
  // value-initialised one in its place.
  const analysis::CellUncertainty none{};
  const notation::ExportInput input{name, r.files.data, r.run.reading->problem, *r.run.solution,
                                    r.cell != nullptr ? *r.cell : none};
  // The extras hold the address of this object, so it must live until the document is written.
  const nlohmann::ordered_json warnings = json::warnings_json(r.run.warnings);
  json::JsonExtras extras{&warnings, nullptr, nullptr};
  extras.diagnostic_values = r.diagnostics;
  extras.figures_of_merit_values = r.figures;
  json::write_json_document(input, extras, sink);
  return true;
}

// The local date and time of the run, "2026-12-20 14:03", for the page's footer.
std::string date_of_run() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char text[32] = "";
  // On failure the text stays empty and the page gets an empty date. localtime_r fills the local
  // struct, where localtime would share one between threads.
  if (localtime_r(&now, &local) != nullptr)
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

std::optional<std::string> html_text(const ProblemResult& r) {
  if (r.run.solution == nullptr) return std::nullopt;
  const lattice::Problem& problem = r.run.reading->problem;
  const lattice::Solution& solution = *r.run.solution;
  html::PageAnalysis page;
  // Both results are needed to reuse the earlier analysis; if either is missing, the page's
  // analysis is made afresh from the problem and solution.
  if (r.cell != nullptr && r.diagnostics != nullptr) {
    // The figures the command line made already, with the user's limits and lattice.
    page.cell = *r.cell;
    page.diagnostics = *r.diagnostics;
    page.figures_of_merit = r.figures != nullptr
                                ? *r.figures
                                : analysis::figures_of_merit(problem, solution, *r.diagnostics);
    page.correlations = analysis::parameter_correlations(problem, solution);
  } else {
    page = html::analyse_for_page(problem, solution);
  }
  // The page shows the data file with its extension, so "in/run1.KVI" becomes "run1.KVI", where
  // problem_name would give "run1".
  const std::size_t slash = r.files.data.rfind('/');
  const std::string input = r.files.data.substr(slash == std::string::npos ? 0 : slash + 1);
  const std::string date = date_of_run();
  const html::PageContext context{input, date, kVersion, {r.su_rule, {}}};
  return html::html_report(problem, solution, page, context);
}

constexpr std::array<OutputFile, 3> kOutputFiles = {{
    {OptionId::cif, ".cif", cif_text},
    {OptionId::json, ".json", nullptr, json_stream},
    {OptionId::html, ".html", html_text},
}};

}  // namespace

std::span<const OutputFile> output_files() {
  return kOutputFiles;
}

std::string output_path(const driver::ProblemFiles& files, std::string_view extension) {
  // The full report is NAME.KVO in the reports' folder.
  std::string path = files.full.substr(0, files.full.size() - 4);
  path += extension;
  return path;
}

}  // namespace latfit::program
