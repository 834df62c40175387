/*
 * Turns the command line's arguments into data and report paths and finds the usage errors among
 * them. Control starts in resolve_problems: problem_files works on the text of each argument
 * alone, check_output_folder then asks the system about a given folder, and find_collision
 * compares the report paths last. An error travels as its text, in the variant's string where
 * there is a result to return, otherwise as a string that is empty when nothing is wrong.
 */
#include "program/problem_list.hpp"

#include <sys/stat.h>  // for stat
#include <unistd.h>    // for access, getcwd

#include <cerrno>
#include <cstdlib>  // for realpath, free
#include <cstring>  // for strerror
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "driver/measured_run.hpp"
#include "text/printable.hpp"

namespace latfit::program {

namespace {

constexpr std::string_view kData = ".KVI";

// `path` made absolute and taken apart lexically: no ".", no "..", no doubled "/".
std::string lexically_absolute(const std::string& path) {
  std::string whole = path;
  if (!path.starts_with('/')) {
    std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
    whole = std::string(cwd ? cwd.get() : ".") + "/" + path;
  }
  // The parts are views into `whole`, which must not change until `normal` is built. With /w as
  // the current folder, b/../a/ goes through [w], [w, b], [w] and [w, a], and comes out as /w/a.
  std::vector<std::string_view> parts;
  for (std::size_t start = 0; start < whole.size();) {
    std::size_t end = whole.find('/', start);
    if (end == std::string::npos) end = whole.size();
    const std::string_view part(whole.data() + start, end - start);
    if (part == "..") {
      // At the root ".." stays at the root.
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string normal;
  for (const std::string_view part : parts) {
    normal += '/';
    normal += part;
  }
  return normal.empty() ? "/" : normal;
}

// The path of a report as the system resolves it: its folder's links, dots and doubled
// slashes taken out, so that a/X.KVO, ./a/X.KVO and b/../a/X.KVO are one file. A folder that
// does not exist (yet) is taken apart lexically. POSIX calls rather than std::filesystem,
// whose locale machinery would start with every run.
std::string resolved(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // The slash stays with the folder, so that /X.KVO gives "/" and not an empty name.
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string file = path.substr(slash == std::string::npos ? 0 : slash + 1);
  // Only the folder goes through realpath, which fails for a path that does not exist, as a report
  // may not yet. A report that is itself a link therefore keeps its own name.
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.c_str(), nullptr), &std::free);
  std::string resolved_folder = real ? std::string(real.get()) : lexically_absolute(folder);
  if (!resolved_folder.ends_with('/')) resolved_folder += '/';
  return resolved_folder + file;
}

}  // namespace

std::string resolved_path(const std::string& path) {
  return resolved(path);
}

std::variant<driver::ProblemFiles, std::string> problem_files(
    std::string_view argument, const std::optional<std::string>& output_dir) {
  // The system calls take C strings, so a NUL would cut the path short and another file would be
  // meant.
  if (argument.find('\0') != std::string_view::npos)
    return "the PROBLEM " + text::in_quotes(argument) + " holds a NUL byte";
  if (argument.ends_with(".KVO") || argument.ends_with(".KVR"))
    return text::in_quotes(argument) + " is a report, not a data file";
  driver::ProblemFiles files;
  files.data = std::string(argument);
  // A peak list keeps its own extension; anything else is a card deck.
  const bool peak_list = driver::is_peak_list(files.data);
  const std::size_t extension =
      peak_list ? files.data.size() - files.data.rfind('.') : kData.size();
  if (!peak_list && !argument.ends_with(kData)) files.data += kData;
  const std::size_t slash = files.data.rfind('/');
  const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  const std::string folder = files.data.substr(0, name_start);
  // For dir/X the data path is dir/X.KVI, so NAME has 9 - 4 - 4 = 1 character, the X. For dir/ it
  // is dir/.KVI and NAME is empty.
  const std::string name =
      files.data.substr(name_start, files.data.size() - name_start - extension);
  if (name.empty())
    return "the PROBLEM " + text::in_quotes(argument) + " has no NAME before " +
           files.data.substr(files.data.size() - extension);

  std::string reports = folder;
  if (output_dir) {
    reports = *output_dir;
    // An empty folder gets no slash, which would turn it into the root.
    if (!reports.empty() && !reports.ends_with('/')) reports += '/';
  }
  files.full = reports + name + ".KVO";
  files.brief = reports + name + ".KVR";
  files.shown = text::printable(files.data);
  files.name = folder + name;
  return files;
}

std::string check_output_folder(const std::string& dir) {
  const std::string written = "the output folder " + text::in_quotes(dir);
  struct stat status {};
  // stat follows links, so a link to a folder passes.
  if (::stat(dir.c_str(), &status) != 0) return written + ": " + std::strerror(errno);
  if (!S_ISDIR(status.st_mode)) return written + " is not a folder";
  // Making a file in a folder takes both the right to write to it and the right to search it.
  if (::access(dir.c_str(), W_OK | X_OK) != 0)
    return written + " cannot be written into: " + std::strerror(errno);
  return {};
}

std::string find_collision(std::span<const std::string> arguments,
                           std::span<const driver::ProblemFiles> problems) {
  std::map<std::string, std::size_t> first;
  for (std::size_t i = 0; i < problems.size(); ++i) {
    // The .KVO path is key enough, since the .KVR path shares its folder and NAME. emplace keeps
    // the earlier entry, so `at` leads to the first PROBLEM of the pair; `arguments` and
    // `problems` must run in step.
    const auto [at, added] = first.emplace(resolved(problems[i].full), i);
    if (!added) {
      return text::in_quotes(arguments[at->second]) + " and " + text::in_quotes(arguments[i]) +
             " would write the same reports, " + text::printable(problems[i].full) + " and " +
             text::printable(problems[i].brief);
    }
  }
  return {};
}

std::variant<std::vector<driver::ProblemFiles>, std::string> resolve_problems(
    std::span<const std::string> arguments, const std::optional<std::string>& output_dir) {
  std::vector<driver::ProblemFiles> problems;
  for (const std::string& argument : arguments) {
    auto files = problem_files(argument, output_dir);
    if (const auto* error = std::get_if<std::string>(&files)) return *error;
    problems.push_back(std::move(std::get<driver::ProblemFiles>(files)));
  }
  if (output_dir) {
    if (std::string error = check_output_folder(*output_dir); !error.empty()) return error;
  }
  if (std::string error = find_collision(arguments, problems); !error.empty()) return error;
  return problems;
}

}  // namespace latfit::program
