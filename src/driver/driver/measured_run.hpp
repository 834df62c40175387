// The second road of one problem: a peak list (NAME.csv, .tsv, .txt), or a card deck whose
// options ask for it, refined in the measured variable. Read, checked, refined, and NAME.json
// written with --json; no KVO or KVR, which are the linear fit's listings. Returns what came
// of it for the telling; nothing is printed here, and no failure passes out.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "driver/files.hpp"
#include "driver/problem_run.hpp"
#include "lattice/data_warnings.hpp"
#include "measured/peak_problem.hpp"
#include "measured/request.hpp"
#include "measured/result.hpp"
#include "measured/standard.hpp"

namespace latfit::driver {

// The command line's settings of this refinement; each given one overrides the file's.
struct MeasuredOptions {
  // --refine: these terms in place of those the file implies (a card deck's ICORR).
  std::optional<std::vector<measured::Term>> refine;
  // --refine or --refine-in given: a card deck takes this road.
  bool requested = false;
  std::optional<double> radius;      // mm
  std::optional<double> wavelength;  // Å, the problem's default
  std::optional<measured::SuScale> su_scale;
  std::optional<measured::Standard> standard;
  bool compare = false;
  std::vector<std::size_t> excluded_lines;  // source lines, as the outputs number them
};

// Whether the file is a peak list by its name.
bool is_peak_list(const std::string& data_file);

struct MeasuredRun {
  // 0; 1 for a fault of the data file or a refinement that did not converge; 2 for options
  // the problem cannot take; 255 for a failure of the file layer.
  int status = 0;
  // Each fault of the data file, "FILE:LINE: column C (FIELD): MESSAGE".
  std::vector<std::string> read_errors;
  // A card deck's warnings about its data, as the linear fit's road gives them.
  std::vector<lattice::DataWarning> card_warnings;
  // When the problem ended before a result: the message (beginning with the shown path) and
  // the reason as the summary gives it.
  std::string failure, reason;
  std::optional<measured::PeakProblem> problem;
  measured::Request request;
  std::optional<measured::Result> result;
  std::vector<std::string> side_file_failures;
};

MeasuredRun run_measured(Files& files, const ProblemFiles& paths, const ProblemRunOptions& options,
                         const MeasuredOptions& measured_options);

}  // namespace latfit::driver
