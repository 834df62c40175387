#include "program/series_run.hpp"

#include <malloc.h>    // for mallopt
#include <sys/stat.h>  // for stat

#include <algorithm>  // for max, min
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <thread>
#include <variant>
#include <vector>

#include "analysis/calculated_lines.hpp"
#include "driver/report_commit.hpp"
#include "driver/run.hpp"
#include "parallel/ordered_map.hpp"
#include "program/manifest.hpp"
#include "program/problem_lines.hpp"
#include "program/problem_list.hpp"
#include "program/progress_line.hpp"
#include "program/series_point.hpp"
#include "records/failure.hpp"
#include "series/series_plot.hpp"
#include "series/series_table.hpp"
#include "summary/summary.hpp"
#include "text/printable.hpp"

namespace latfit::program {

namespace {

constexpr int kSeriesFault = 2;

// The resolved reports' paths seen so far, by a 64-bit hash (FNV-1a) and the line they were on:
// 16 bytes a row, open addressing.
class SeenReports {
 public:
  // The line of an earlier row with the same hash, or 0 after adding this one.
  std::size_t add(const std::string& path, std::size_t line) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : path) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    if (hash == 0) hash = 1;  // 0 marks a free slot
    if (2 * (used_ + 1) > slots_.size()) grow();
    for (std::size_t i = hash & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
      if (slots_[i].first == hash) return slots_[i].second;
      if (slots_[i].first == 0) {
        slots_[i] = {hash, line};
        ++used_;
        return 0;
      }
    }
  }

 private:
  void grow() {
    std::vector<std::pair<std::uint64_t, std::size_t>> old(
        std::max<std::size_t>(64, 2 * slots_.size()));
    old.swap(slots_);
    for (const auto& slot : old) {
      if (slot.first == 0) continue;
      std::size_t i = slot.first & (slots_.size() - 1);
      while (slots_[i].first != 0) i = (i + 1) & (slots_.size() - 1);
      slots_[i] = slot;
    }
  }
  std::vector<std::pair<std::uint64_t, std::size_t>> slots_;
  std::size_t used_ = 0;
};

// The summary lines are off with -q and when the table goes to standard output.
bool prints_summary(const Options& options) {
  return !options.quiet && !(options.table && *options.table == "-");
}

using Clock = std::chrono::steady_clock;

// The rows a run will go through, for the progress line; none when the manifest is not a
// regular file, which a second reading could take rows from.
std::optional<std::size_t> rows_to_run(driver::Files& files, const std::string& path,
                                       const std::optional<Shard>& shard) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  auto opened = Manifest::open(files, path);
  auto* manifest = std::get_if<std::unique_ptr<Manifest>>(&opened);
  if (manifest == nullptr) return std::nullopt;
  std::size_t rows = 0;
  for (ManifestRow row; (*manifest)->next(row);) rows = row.number;
  if (!shard) return rows;
  const auto k = static_cast<std::size_t>(shard->k), n = static_cast<std::size_t>(shard->n);
  return rows < k ? 0 : (rows - k) / n + 1;
}

struct Task {
  ManifestRow row;
  std::string fault;  // of the row, or of its data file's name
  std::optional<driver::ProblemFiles> paths;
};

struct RowResult {
  ManifestRow row;
  ProblemLines lines;
  std::string table_row;
  std::string reason;  // why it did not end normally
  std::optional<SeriesPoint> point;
};

class Series {
 public:
  Series(const Options& options, Environment& environment, Manifest& manifest)
      : options_(options), environment_(environment), manifest_(manifest) {
    run_options_.strict = options.strict;
    // A series writes listings only with --reports, and lays them out only then.
    run_options_.reports = options.reports;
    // The diagnostics cost a hat matrix a row: only when the table shows them.
    run_options_.analysis.diagnostics = options.diagnostics;
    run_options_.analysis.correlations = false;
    if (options.diagnostics) {
      run_options_.analysis.limits = {options.flag_leverage, options.flag_rstudent};
      run_options_.analysis.centring =
          analysis::centring_from_letter(options.centring).value_or(analysis::Centring::P);
    }
    telling_ = telling(options);
    telling_.output_line = prints_summary(options);
    telling_.centring_warning = options.diagnostics;
  }

  // Runs the row on this thread.
  RowResult run(Task task) const {
    RowResult result;
    const std::string at = manifest_.path() + " line " + std::to_string(task.row.line);
    if (!task.fault.empty()) {
      result.lines.status = 1;
      result.lines.errors.push_back(at + ": " + task.fault);
      result.lines.output = summary::summary_line(at, task.fault);
      result.table_row = series::series_table_row(
          task.row.number, task.row.fields,
          {.status = 1, .reason = task.fault, .diagnostic_columns = options_.diagnostics});
      result.reason = std::move(task.fault);
      result.row = std::move(task.row);
      return result;
    }
    const driver::ProblemFiles& paths = *task.paths;
    driver::ProblemRun run;
    try {
      run = driver::run_problem(environment_.files, paths, run_options_);
      result.lines = tell(paths, run, telling_);
    } catch (const std::exception& failure) {
      run = driver::ProblemRun{};
      run.status = 255;
      run.reason = std::string("internal error: ") + failure.what();
      result.lines = ProblemLines{};
      result.lines.status = 255;
      result.lines.errors.push_back(paths.shown + ": " + run.reason);
      result.lines.output = summary::summary_line(paths.shown, run.reason);
    }
    for (std::string& error : result.lines.errors) error = at + ": " + error;
    const lattice::Problem* problem = run.reading ? &run.reading->problem : nullptr;
    const lattice::Solution* solution = run.solution.get();
    std::string reason = run.reason;
    if (reason.empty() && problem != nullptr && solution != nullptr &&
        !lattice::succeeded(*solution))
      reason = summary::stop_reason(*problem, *solution);
    const analysis::CellUncertainty* cell =
        run.analysis.cell && run.status == 0 ? &*run.analysis.cell : nullptr;
    result.table_row =
        series::series_table_row(task.row.number, task.row.fields,
                                 {result.lines.status, reason, problem, solution,
                                  solution ? &run.analysis : nullptr, options_.diagnostics});
    result.reason = reason.empty() && cell == nullptr ? "stopped" : reason;
    if (cell != nullptr) {
      SeriesPoint point;
      for (std::size_t p = 0; p < analysis::cell_parameter_count; ++p) {
        const analysis::CellValue& v = cell->direct.parameter[p];
        point.value[p] = v.value;
        point.su[p] = v.su;
        point.free[p] = v.constraint == analysis::Constraint::free;
      }
      result.point = point;
    }
    result.row = std::move(task.row);
    return result;
  }

 private:
  const Options& options_;
  Environment& environment_;
  Manifest& manifest_;
  driver::ProblemRunOptions run_options_;
  Telling telling_;
};

// Some 1.5 KB a row held: a window of 64 rows a worker, but 6 MB at most unless there are more
// than 2048 workers. The window is wide enough that a worker the system holds back a while
// does not stop the others.
std::size_t rows_held(std::size_t workers) {
  constexpr std::size_t kRowsPerWorker = 64, kMostRowsHeld = 4096;
  return std::max(2 * workers, std::min(kRowsPerWorker * workers, kMostRowsHeld));
}

// Where the table, the fit and the shard's record go: a file, or standard output.
class Output {
 public:
  Output(Environment& environment, const std::optional<std::string>& path)
      : environment_(environment) {
    if (path && *path != "-") file_ = environment.files.report(*path);
  }
  void put(const std::string& text) {
    if (file_) {
      file_->put(text);
    } else {
      environment_.standard_output.write(text);
    }
  }
  void close() {
    if (file_) driver::commit_reports({file_.get()});
  }

 private:
  Environment& environment_;
  std::unique_ptr<driver::ReportChannel> file_;
};

std::string fault_text(const std::string& error) {
  return "latfit: " + text::printable(error) + "\n";
}

}  // namespace

std::string fit_path(const std::string& table) {
  const std::string stem = table.ends_with(".csv") ? table.substr(0, table.size() - 4) : table;
  return stem + ".fit.csv";
}

std::string shard_path(const std::string& table) {
  return table + ".shard";
}

int run_series(const Options& options, Environment& environment) {
  auto opened = Manifest::open(environment.files, *options.manifest);
  if (const auto* error = std::get_if<std::string>(&opened)) {
    environment.standard_error.write(fault_text(*error));
    return kSeriesFault;
  }
  Manifest& manifest = *std::get<std::unique_ptr<Manifest>>(opened);
  const std::string header_at = manifest.path() + " line 1: ";
  for (const std::string& column : manifest.columns()) {
    if (series::is_series_column(column, options.diagnostics)) {
      environment.standard_error.write(
          fault_text(header_at + "the column " + text::in_quotes(column) +
                     " has the name of a column of the table; rename it"));
      return kSeriesFault;
    }
  }
  std::optional<std::size_t> x_column;
  if (options.x) {
    x_column = manifest.column(*options.x);
    if (!x_column) {
      environment.standard_error.write(
          fault_text(header_at + "no column " + text::in_quotes(*options.x) + " for --x"));
      return kSeriesFault;
    }
  }
  if (options.reports && options.output_dir) {
    if (std::string error = check_output_folder(*options.output_dir); !error.empty()) {
      environment.standard_error.write(usage_error_text(error));
      return kSeriesFault;
    }
  }
  const std::string folder = resolved_path(manifest.folder().empty() ? "./" : manifest.folder());
  // Every row allocates and frees the same few blocks (the reading, the solution, the chunks of
  // the data file's reader). Handed back to the system after each row, their pages would be
  // faulted in afresh for the next, which costs more than the row's own work; the heap keeps
  // them instead, and stays as small as the rows in flight need.
  mallopt(M_TRIM_THRESHOLD, 256 << 20);

  try {
    Output table(environment, options.table);
    const bool table_on_stdout = options.table && *options.table == "-";
    const bool summary = prints_summary(options);
    if (options.table)
      table.put(series::series_table_header(manifest.columns(), options.diagnostics));
    SeriesFigures figures(options);

    int status = 0;
    // The progress line gives way to whatever is printed, on either stream, and stands again
    // below it; otherwise it is redrawn ten times a second.
    std::optional<ProgressLine> progress;
    std::optional<std::size_t> total;
    if (environment.terminal && !options.quiet && !options.no_screen) {
      progress.emplace(environment.standard_error, environment.terminal->columns);
      total = rows_to_run(environment.files, *options.manifest, options.shard);
    }
    const Clock::time_point start = Clock::now();
    Clock::time_point drawn = start;
    std::size_t done = 0;
    const auto make_way = [&] {
      if (progress) progress->clear();
    };
    const auto tell = [&](RowResult& result) {
      if (!result.lines.errors.empty()) make_way();
      for (const std::string& error : result.lines.errors)
        environment.standard_error.write(error + "\n");
      if (summary) {
        make_way();
        environment.standard_output.write(result.lines.output + "\n");
      }
      if (table_on_stdout) make_way();
      if (options.table) table.put(result.table_row);
      status = std::max(status, result.lines.status);
      const std::string left_out =
          figures.add(result.row.number, x_column ? &result.row.fields[*x_column] : nullptr,
                      result.point, result.reason);
      if (!left_out.empty()) {
        make_way();
        environment.standard_error.write(manifest.path() + " line " +
                                         std::to_string(result.row.line) + ": " + left_out + "\n");
      }
    };

    const auto write = [&](RowResult& result) {
      tell(result);
      ++done;
      if (!progress) return;
      const Clock::time_point now = Clock::now();
      if (progress->standing() && now - drawn < std::chrono::milliseconds(100)) return;
      drawn = now;
      progress->draw(
          series_progress_text(done, total, std::chrono::duration<double>(now - start).count()));
    };

    const Series series(options, environment, manifest);
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t jobs = options.jobs == 0 ? cores : static_cast<std::size_t>(options.jobs);
    // One worker needs no thread: the rows run here, one after the other. A table that cannot
    // be written ends the series by an exception: the rows begun are finished, no more begun.
    parallel::OrderedMap<Task, RowResult> pipeline(
        {.threads = jobs, .window = rows_held(jobs)},
        [&series](Task& task) { return series.run(std::move(task)); }, write);
    SeenReports seen;
    ManifestRow row;
    std::size_t rows = 0;
    while (manifest.next(row)) {
      rows = row.number;
      if (options.shard && (row.number - 1) % static_cast<std::size_t>(options.shard->n) !=
                               static_cast<std::size_t>(options.shard->k - 1))
        continue;
      Task task;
      task.fault = row.fault;
      if (task.fault.empty()) {
        const std::string data = manifest.data_path(row);
        std::optional<std::string> reports_dir = options.output_dir;
        auto files = problem_files(data, options.reports ? reports_dir : std::nullopt);
        if (const auto* error = std::get_if<std::string>(&files)) {
          task.fault = *error;
        } else {
          task.paths = std::move(std::get<driver::ProblemFiles>(files));
          if (options.reports) {
            const std::string full = resolved_path(task.paths->full);
            if (!options.output_dir && !resolved_path(task.paths->data).starts_with(folder)) {
              task.fault = task.paths->shown +
                           " lies outside the manifest's folder: its reports need -o DIR";
            } else if (const std::size_t earlier = seen.add(full, row.line); earlier != 0) {
              task.fault = task.paths->shown + " would write the same reports as line " +
                           std::to_string(earlier) + ", " + text::printable(task.paths->full);
            }
          }
        }
      }
      task.row = std::move(row);
      row = ManifestRow{};
      pipeline.push(std::move(task));
    }
    pipeline.finish();
    make_way();
    table.close();
    if (options.plot) {
      Output file(environment, options.plot);
      file.put(figures.plot_text("latfit series " + text::printable(manifest.path())));
      file.close();
    }
    if (options.fit) {
      if (table_on_stdout) {
        environment.standard_output.write(figures.fit_text());
      } else {
        Output fit(environment, fit_path(*options.table));
        fit.put(figures.fit_text());
        fit.close();
      }
    }
    if (options.shard) {
      Output record(environment, shard_path(*options.table));
      record.put("latfit shard " + std::to_string(options.shard->k) + "/" +
                 std::to_string(options.shard->n) + " of " + std::to_string(rows) + " rows\n");
      record.close();
    }
    if (rows == 0) {
      environment.standard_error.write(manifest.path() + ": the manifest has no rows\n");
      status = std::max(status, 1);
    }
    return status;
  } catch (const records::FileLayerError& failure) {
    environment.standard_error.write(text::printable(failure.what()) + "\n");
    return driver::kFileLayerFailure;
  }
}

}  // namespace latfit::program
