// One problem named on the command line: its data file read (LF or CR LF line ends), solved,
// and listed into its two reports as on the memory file's path, so a well-formed CR LF file
// gives the same reports either way. Returns what came of it for the summary and the messages;
// nothing is printed here, and no failure passes out: each problem ends on its own.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "driver/files.hpp"
#include "driver/run_screen.hpp"
#include "lattice/data_file.hpp"
#include "lattice/data_warnings.hpp"
#include "lattice/solve.hpp"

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
};

struct ProblemRun {
  int status = 0;  // 0, 1 or 255, as the exit status of a run on this problem alone
  // Null when the data file could not be opened; its stage says how far the reading got.
  std::unique_ptr<const lattice::DataFileReading> reading;
  // Null unless the problem was solved (to its end or to a stop of its own).
  std::unique_ptr<const lattice::Solution> solution;
  std::vector<lattice::DataWarning> warnings;
  // The screen channel's text lines (the notes of the checked functions), without line ends.
  std::vector<std::string> notes;
  // When the problem ended other than by its solution: the message, beginning with the shown
  // path, and the reason as the summary gives it, without the path.
  std::string failure;
  std::string reason;
};

ProblemRun run_problem(Files& files, const ProblemFiles& paths, const ProblemRunOptions& options);

}  // namespace latfit::driver
