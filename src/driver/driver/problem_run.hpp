// One problem named on the command line, along the road of the memory file's path (its data
// file read with LF or CR LF line ends, solved and listed into its two reports, so a
// well-formed CR LF file gives the same reports either way), then analysed once for every
// output, and its side files written. Returns what came of it for the telling; nothing is
// printed here, and no failure passes out: each problem ends on its own.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analyse.hpp"
#include "driver/files.hpp"
#include "driver/road.hpp"
#include "driver/run_screen.hpp"
#include "lattice/data_file.hpp"
#include "lattice/data_warnings.hpp"
#include "lattice/solve.hpp"
#include "notation/su_notation.hpp"

namespace latfit::driver {

struct ProblemFiles {
  std::string data;   // dir/NAME.KVI
  std::string full;   // NAME.KVO, beside the data file or in the output folder
  std::string brief;  // NAME.KVR
  std::string shown;  // the data file's path as messages show it (printable)
  std::string name;   // dir/NAME, for the start-up screen's name line
};

struct ProblemRunOptions {
  // Data warnings stop the problem with status 1 before anything is written.
  bool strict = false;
  // False: the reports are neither laid out nor written (a series without reports); the notes
  // still come.
  bool reports = true;
  // The start-up screen to draw the run on, as the memory file's path does; null for none.
  RunScreen* screen = nullptr;
  // What the outputs asked for show of the analysis.
  analysis::AnalysisRequest analysis;
  // The files beside the reports (NAME.cif, NAME.json, NAME.html), written once the reports
  // are in place.
  bool cif = false, json = false, html = false;
  notation::SuRule su_rule = notation::SuRule::rule_of_19;
  std::string_view version;  // of the program, for the page's footer
};

// The road's values (the reading with its warnings, the solution), and what came of them.
// `reading` is null when the data file could not be opened; its stage says how far the
// reading got. `solution` is null unless the problem was solved (to its end or to a stop of
// its own).
struct ProblemRun : Road {
  int status = 0;  // 0, 1 or 255, as the exit status of a run on this problem alone
  // Of a solved problem.
  analysis::Analysis analysis;
  // The screen channel's text lines (the notes of the checked functions), without line ends.
  std::vector<std::string> notes;
  // When the problem ended other than by its solution: the message, beginning with the shown
  // path, and the reason as the summary gives it, without the path.
  std::string failure;
  std::string reason;
  // Of the side files: a file that could not be written (each makes the status 255), then why
  // a problem got none ("no CIF written: ..."), in the order of the files.
  std::vector<std::string> side_file_failures;
  std::vector<std::string> side_file_notices;
};

ProblemRun run_problem(Files& files, const ProblemFiles& paths, const ProblemRunOptions& options);

}  // namespace latfit::driver
