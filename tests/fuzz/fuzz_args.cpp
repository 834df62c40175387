// The command line's parser over an argument vector of random words and bytes (the arguments
// are the input's lines, so they may hold any byte but LF, NUL included). It never crashes;
// a usage error is one printable line; and each report a PROBLEM would write lies in the
// folder the arguments name (the data file's, or that of -o), as NAME.KVO or NAME.KVR beside
// a data file NAME.KVI. Nothing is run, so nothing is written.
#include <algorithm>  // for min
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "driver/measured_run.hpp"
#include "program/options.hpp"
#include "program/problem_list.hpp"

namespace {

void check(bool holds) {
  if (!holds) __builtin_trap();
}

bool one_printable_line(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) return false;
  return true;
}

std::string_view folder_of(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

std::string_view name_of(std::string_view path, std::string_view extension) {
  const std::string_view file = path.substr(folder_of(path).size());
  check(file.ends_with(extension));
  return file.substr(0, file.size() - extension.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> arguments;
  for (std::size_t start = 0; start <= input.size();) {
    const std::size_t end = std::min(input.find('\n', start), input.size());
    arguments.emplace_back(input.substr(start, end - start));
    start = end + 1;
  }

  using latfit::program::ParsedArguments;
  const ParsedArguments parsed = latfit::program::parse_arguments(arguments);
  if (parsed.action == ParsedArguments::Action::usage_error) {
    check(one_printable_line(parsed.error));
    return 0;
  }
  if (parsed.action == ParsedArguments::Action::strain ||
      parsed.action == ParsedArguments::Action::eos) {
    check(!parsed.curve.x.empty());
    return 0;
  }
  if (parsed.action != ParsedArguments::Action::run) return 0;
  const auto& options = parsed.options;
  check(!options.problems.empty());
  check(options.jobs >= 0 && options.jobs <= latfit::program::kMostJobs);

  std::vector<latfit::driver::ProblemFiles> problems;
  for (const std::string& argument : options.problems) {
    auto resolved = latfit::program::problem_files(argument, options.output_dir);
    if (const auto* error = std::get_if<std::string>(&resolved)) {
      check(one_printable_line(*error));
      continue;
    }
    const latfit::driver::ProblemFiles& files = std::get<latfit::driver::ProblemFiles>(resolved);
    check(files.data.starts_with(argument));
    // A peak list keeps its own extension; a card deck's is .KVI.
    const std::string_view data_extension =
        latfit::driver::is_peak_list(files.data)
            ? std::string_view(files.data).substr(files.data.rfind('.'))
            : std::string_view(".KVI");
    const std::string_view name = name_of(files.data, data_extension);
    check(!name.empty());
    check(name_of(files.full, ".KVO") == name && name_of(files.brief, ".KVR") == name);
    std::string reports(folder_of(files.data));
    if (options.output_dir) {
      reports = *options.output_dir;
      if (!reports.empty() && !reports.ends_with('/')) reports += '/';
    }
    check(folder_of(files.full) == reports && folder_of(files.brief) == reports);
    check(files.shown.empty() || one_printable_line(files.shown));
    problems.push_back(files);
  }
  if (problems.size() == options.problems.size()) {
    const std::string collision = latfit::program::find_collision(options.problems, problems);
    check(collision.empty() || one_printable_line(collision));
  }
  return 0;
}
