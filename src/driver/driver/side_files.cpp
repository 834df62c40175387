#include "driver/side_files.hpp"

#include <ctime>  // for time, localtime_r, strftime
#include <optional>

#include "cif/cif_writer.hpp"
#include "driver/run.hpp"
#include "driver/side_file.hpp"
#include "html/html_report.hpp"
#include "json/json_writer.hpp"
#include "records/failure.hpp"
#include "text/printable.hpp"

namespace latfit::driver {

namespace {

// The block and file name: the data file's name without its folder and extension.
std::string problem_name(const ProblemFiles& paths) {
  const std::string& full = paths.full;
  const std::size_t slash = full.rfind('/');
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  return full.substr(start, full.size() - 4 - start);
}

// The local date and time of the run, "2026-12-20 14:03", for the page's footer.
std::string date_of_run() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char text[32] = "";
  if (localtime_r(&now, &local) != nullptr)
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

// The CIF of a run that succeeded and may have one; otherwise none, and with a verdict against
// it, why not.
std::optional<std::string> cif_text(const ProblemFiles& paths, const ProblemRun& run,
                                    const ProblemRunOptions& options, std::string& why_not) {
  if (run.solution == nullptr || !lattice::succeeded(*run.solution)) return std::nullopt;
  const lattice::Problem& problem = run.reading->problem;
  const cif::CifVerdict verdict = cif::may_write_cif(problem, *run.solution, run.analysis);
  if (!verdict.allowed) {
    why_not = verdict.reason;
    return std::nullopt;
  }
  const std::string name = problem_name(paths);
  return cif::cif_document({name, paths.data}, problem, *run.solution, run.analysis,
                           options.su_rule);
}

std::optional<std::string> html_text(const ProblemFiles& paths, const ProblemRun& run,
                                     const ProblemRunOptions& options) {
  if (run.solution == nullptr) return std::nullopt;
  const std::size_t slash = paths.data.rfind('/');
  const std::string input = paths.data.substr(slash == std::string::npos ? 0 : slash + 1);
  const std::string date = date_of_run();
  const html::PageContext context{input, date, options.version, {options.su_rule, {}}};
  return html::html_report(run.reading->problem, *run.solution, run.analysis, context);
}

}  // namespace

void write_side_files(Files& files, const ProblemFiles& paths, const ProblemRunOptions& options,
                      ProblemRun& run) {
  const auto write = [&](std::string_view extension, const auto& write_file) {
    try {
      write_file(side_file_path(paths, extension));
    } catch (const records::FileLayerError& failure) {
      run.status = kFileLayerFailure;
      run.side_file_failures.push_back(text::printable(failure.what()));
    }
  };
  if (options.cif) {
    std::string why_not;
    const std::optional<std::string> text = cif_text(paths, run, options, why_not);
    write(".cif", [&](const std::string& path) { write_side_file(files, path, text); });
    // A run that gets no CIF says why (an older one has been removed).
    if (!why_not.empty()) run.side_file_notices.push_back("no CIF written: " + why_not);
  }
  if (options.json) {
    write(".json", [&](const std::string& path) {
      write_side_file(files, path, [&](const auto& sink) {
        if (run.solution == nullptr) return false;
        const std::string name = problem_name(paths);
        json::write_json_document({name, paths.data}, run.reading->problem, *run.solution,
                                  run.analysis, run.warnings, sink);
        return true;
      });
    });
  }
  if (options.html)
    write(".html", [&](const std::string& path) {
      write_side_file(files, path, html_text(paths, run, options));
    });
}

std::string side_file_path(const ProblemFiles& paths, std::string_view extension) {
  // The full report is NAME.KVO in the reports' folder.
  std::string path = paths.full.substr(0, paths.full.size() - 4);
  path += extension;
  return path;
}

}  // namespace latfit::driver
