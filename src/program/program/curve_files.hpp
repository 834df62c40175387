// The files of `latfit strain` and `latfit eos`: TABLE read through the run's Files, and each
// output written whole and put in place in one step, as a series' table is.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "program/curve_options.hpp"
#include "program/environment.hpp"
#include "strain/cell_table.hpp"

namespace latfit::program {

// The table, or empty with the status to end with: 1 when it cannot be opened or read (the
// reader's message names the file, line and column). The notes of skipped rows go to
// standard error.
std::optional<strain::CellTable> read_curve_table(const CurveOptions& options,
                                                  Environment& environment, int& status);

// The usage error of an output that is the input (through "..", a link or a hard link) or
// another output, or two outputs on standard output ("-"); empty when none is.
std::string check_curve_outputs(const std::string& input, const std::vector<std::string>& outputs);

// Writes each (path, text); "-" is standard output. Returns the status: 0, or
// driver::kFileLayerFailure with the failure on standard error.
int write_curve_outputs(const std::vector<std::pair<std::string, std::string>>& outputs,
                        Environment& environment);

// A fit's message with the table's line after the row it names ("row 2" → "row 2 (line 4)"):
// the rows are counted among the cells read, and skipped rows and comments move the lines.
std::string with_table_line(const std::string& message, const strain::CellTable& table);

// "latfit <command>: <message>\n" on standard error; returns `status`.
int curve_failure(const CurveOptions& options, Environment& environment, const std::string& message,
                  int status);

}  // namespace latfit::program
