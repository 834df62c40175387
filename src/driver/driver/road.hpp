// The road every run of one problem takes: read the data file, list what was read, solve,
// list the solution. The run without arguments and each PROBLEM of the command line go along
// it; what differs between them (the memory file, the screens, the side files, the telling)
// stays with each. A failure of the file layer passes through.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "driver/files.hpp"
#include "lattice/data_file.hpp"
#include "lattice/data_warnings.hpp"
#include "lattice/solve.hpp"
#include "records/channel.hpp"
#include "records/line_reader.hpp"

namespace latfit::driver {

struct Road {
  // On the heap: a Problem holds 200 reflections and a Solution 15 KB.
  std::unique_ptr<const lattice::DataFileReading> reading;
  std::vector<lattice::DataWarning> warnings;
  std::unique_ptr<const lattice::Solution> solution;
  // Why the solution stopped, as the full report has it; empty at a normal end.
  std::string stop_message;
};

// The first step: the data file read with the warnings about its data.
void read_data(records::LineReader& input, Road& road);

// The rest: the data file's lines listed, a failure of its reading raised, the problem solved
// and its solution listed. Without reports (null channels) only the notes go to `screen`.
void solve_and_list(Road& road, ReportChannel* full, ReportChannel* brief,
                    records::Channel& screen);

}  // namespace latfit::driver
