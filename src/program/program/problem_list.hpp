// The PROBLEMs of a command line as files: each argument's data file and reports, checked
// before anything runs. An argument that cannot name a problem, an output folder that cannot
// take the reports, and two problems that would write the same reports are usage errors; a
// data file that is missing or unreadable is not (that problem ends with status 1).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "driver/problem_run.hpp"

namespace latfit::program {

// NAME.KVI, or NAME with .KVI added; the reports NAME.KVO and NAME.KVR go beside the data
// file, or into `output_dir`. The usage error otherwise: a NUL byte, no NAME (".KVI",
// "dir/"), or a report given as a PROBLEM (so that `latfit dir/*` reads no report as data).
// Looks at no file.
std::variant<driver::ProblemFiles, std::string> problem_files(
    std::string_view argument, const std::optional<std::string>& output_dir);

// `path` as the system resolves it: its folder's links, dots and doubled slashes taken out (a
// folder that does not exist is taken apart lexically), so one file has one name.
std::string resolved_path(const std::string& path);

// The usage error of an output folder that is missing, is no folder or cannot be written
// into; empty when it can take the reports.
std::string check_output_folder(const std::string& dir);

// The usage error naming the first two PROBLEMs whose reports would be the same files (the
// same problem twice, or one NAME from two folders into one output folder); empty if none.
std::string find_collision(std::span<const std::string> arguments,
                           std::span<const driver::ProblemFiles> problems);

// Every argument's files, or the first usage error.
std::variant<std::vector<driver::ProblemFiles>, std::string> resolve_problems(
    std::span<const std::string> arguments, const std::optional<std::string>& output_dir);

}  // namespace latfit::program
