// The files a problem writes beside its two reports, each asked for by an option: NAME.cif,
// NAME.json and NAME.html, from the problem's values and its one analysis. Adding one is a
// flag in the option table, its writer, and its entry here.
#pragma once

#include <string>
#include <string_view>

#include "driver/files.hpp"
#include "driver/problem_run.hpp"

namespace latfit::driver {

// Once the reports are in place. A file that cannot be written makes the status 255; every
// file is tried.
void write_side_files(Files& files, const ProblemFiles& paths, const ProblemRunOptions& options,
                      ProblemRun& run);

// The path of a problem's file with `extension` (".cif"), beside its reports.
std::string side_file_path(const ProblemFiles& paths, std::string_view extension);

}  // namespace latfit::driver
