/*
 * Takes one problem from its data file to a refined result and, if asked, a JSON document.
 * run_measured passes an empty MeasuredRun down to read_and_refine, whose steps fill it in turn:
 * read the file by the road its name selects, lay the command line's settings over it, validate,
 * refine. A step that cannot go on either records the end through fail and returns, or throws, and
 * run_measured turns the exception into a status. The JSON step comes last and runs after a
 * failure too.
 */
#include "driver/measured_run.hpp"

#include <cerrno>
#include <cstring>  // for strerror
#include <exception>

#include "driver/crlf_source.hpp"
#include "driver/run.hpp"
#include "driver/side_file.hpp"
#include "driver/side_files.hpp"
#include "lattice/data_file.hpp"
#include "measured/from_cards.hpp"
#include "measured/refinement.hpp"
#include "measured_json/measured_json.hpp"
#include "peaks/peak_list.hpp"
#include "records/failure.hpp"
#include "records/line_reader.hpp"
#include "text/printable.hpp"

namespace latfit::driver {

namespace {

constexpr int kUsage = 2;

// The shown path is printable already, so only the reason is converted before the two are joined.
void fail(MeasuredRun& run, const ProblemFiles& paths, int status, const std::string& reason) {
  run.status = status;
  run.reason = text::printable(reason);
  run.failure = paths.shown + ": " + run.reason;
}

// The card deck as a peak problem; false, with the run's failure set, when it cannot be.
bool read_cards(records::ByteSource& source, const ProblemFiles& paths, MeasuredRun& run) {
  CrLfSource cr_lf(paths.shown, source);
  records::LineReader input(paths.shown, cr_lf);
  lattice::CardLog log;
  lattice::DataFileReading reading;
  run.card_warnings = lattice::read_checked_data_file(input, reading, log);
  // Thrown only after the warnings are stored in the run, so the caller still has them beside the
  // failure.
  if (reading.failure) records::fail_file_layer(*reading.failure);
  auto [problem, request] = measured::from_cards(reading.problem, log);
  run.problem = std::move(problem);
  run.request = std::move(request);
  return true;
}

bool read_peaks(records::ByteSource& source, const ProblemFiles& paths, MeasuredRun& run) {
  const std::string text = records::read_whole(source);
  peaks::PeakListReading reading = peaks::read_peak_list(
      text, paths.shown, peaks::layout_of(paths.data).value_or(peaks::Layout::csv));
  // The faults go out one by one in read_errors, and the reason carries only their number: three
  // give "not read: 3 faults in the peak list".
  if (!reading.problem) {
    for (const peaks::ReadError& error : reading.errors)
      run.read_errors.push_back(text::printable(error.text()));
    const std::size_t n = reading.errors.size();
    fail(run, paths, kAborted,
         "not read: " + std::to_string(n) + (n == 1 ? " fault" : " faults") + " in the peak list");
    return false;
  }
  run.problem = std::move(*reading.problem);
  return true;
}

// The optional settings leave the file's value alone when absent; compare and excluded_lines are
// assigned either way and replace whatever the request held.
void apply(const MeasuredOptions& o, measured::PeakProblem& problem, measured::Request& request) {
  if (o.refine) request.refine = *o.refine;
  if (o.radius) problem.radius = o.radius;
  if (o.wavelength) problem.wavelength = o.wavelength;
  if (o.su_scale) request.su_scale = *o.su_scale;
  if (o.standard) request.standard = o.standard;
  request.compare = o.compare;
  request.excluded_lines = o.excluded_lines;
}

// Whether what validate refuses is the options' fault (a usage error) rather than the file's:
// a term the problem cannot refine, a line to exclude that is not there.
bool options_at_fault(const std::string& why) {
  // These tests rest on the wording of validate's messages: rewording one there can turn a usage
  // error into a fault of the file, and so change the exit status.
  return why.starts_with("refining ") || why.starts_with("the term ") ||
         why.find("cannot be excluded") != std::string::npos;
}

void read_and_refine(Files& files, const ProblemFiles& paths, bool strict,
                     const MeasuredOptions& options, MeasuredRun& run) {
  int error = 0;
  const auto source = files.open_for_reading(paths.data, error);
  if (!source) {
    fail(run, paths, kAborted,
         error == EISDIR ? "is a folder, not a data file"
                         : std::string("cannot open the data file: ") + std::strerror(error));
    return;
  }
  const bool read =
      is_peak_list(paths.data) ? read_peaks(*source, paths, run) : read_cards(*source, paths, run);
  if (!read) return;
  if (options.wavelength && !is_peak_list(paths.data)) {
    fail(run, paths, kUsage,
         "--wavelength is for a peak list: each card carries its wavelength, the control "
         "card's where it has none");
    return;
  }
  // A peak list leaves card_warnings empty, so strict can stop only a card deck here.
  if (strict && !run.card_warnings.empty()) {
    const std::size_t n = run.card_warnings.size();
    fail(run, paths, kAborted,
         "stopped by --strict: " + std::to_string(n) + (n == 1 ? " warning" : " warnings"));
    return;
  }
  // Must follow the reading, since read_cards replaces the whole request, and precede validate,
  // which has to judge the merged settings.
  apply(options, *run.problem, run.request);
  if (const auto why = measured::validate(*run.problem, run.request)) {
    fail(run, paths, options_at_fault(*why) ? kUsage : kAborted, *why);
    return;
  }
  // The result is kept even when the refinement stops short, so such a run has status 1 and still
  // gets its JSON.
  run.result = measured::refine(*run.problem, run.request);
  const measured::StopReason stop = run.result->stop;
  if (stop != measured::StopReason::converged && stop != measured::StopReason::precision_limit)
    run.status = kAborted;
}

// The data file's name without its folder and extension.
std::string name_of(const std::string& data) {
  // A dot before the last slash belongs to a folder: in "a.b/peak" the name starts at 4 and the
  // dot is at 1, so all of "peak" is kept, while "a.b/peak.csv" is cut at 8.
  const std::size_t slash = data.rfind('/');
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = data.rfind('.');
  return data.substr(start,
                     dot == std::string::npos || dot < start ? std::string::npos : dot - start);
}

}  // namespace

bool is_peak_list(const std::string& data_file) {
  return peaks::layout_of(data_file).has_value();
}

MeasuredRun run_measured(Files& files, const ProblemFiles& paths, const ProblemRunOptions& options,
                         const MeasuredOptions& measured_options) {
  MeasuredRun run;
  try {
    read_and_refine(files, paths, options.strict, measured_options, run);
  } catch (const records::FileLayerError& failure) {
    fail(run, paths, kFileLayerFailure, failure.what());
  } catch (const std::exception& failure) {
    fail(run, paths, kFileLayerFailure, std::string("internal error: ") + failure.what());
  }
  if (!options.json) return run;
  try {
    // Stays empty when there is no result, and write_side_file is called with it all the same.
    std::optional<std::string> text;
    if (run.result) {
      const std::string name = name_of(paths.data);
      text =
          measured_json::json_document({name, paths.data}, *run.problem, run.request, *run.result);
    }
    write_side_file(files, side_file_path(paths, ".json"), text);
  } catch (const records::FileLayerError& failure) {
    // Overrides a status of 0 or 1 from the refinement, but leaves the result, failure and reason
    // as they were.
    run.status = kFileLayerFailure;
    run.side_file_failures.push_back(text::printable(failure.what()));
  }
  return run;
}

}  // namespace latfit::driver
