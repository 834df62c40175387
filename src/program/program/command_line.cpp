#include "program/command_line.hpp"

#include <unistd.h>  // for STDOUT_FILENO, STDERR_FILENO

#include <cerrno>
#include <cstdlib>  // for getenv
#include <cstring>  // for strerror
#include <string>
#include <variant>

#include "driver/run.hpp"  // for driver::kFileLayerFailure
#include "program/curve_commands.hpp"
#include "program/options.hpp"
#include "program/problem_list.hpp"
#include "program/run_problems.hpp"
#include "program/series_merge.hpp"
#include "program/series_run.hpp"

namespace latfit::program {

int run_command_line(std::span<const std::string> arguments, Environment& environment) {
  const ParsedArguments parsed = parse_arguments(arguments);
  switch (parsed.action) {
    case ParsedArguments::Action::help:
      environment.standard_output.write(help_text());
      return 0;
    case ParsedArguments::Action::version:
      environment.standard_output.write(version_text());
      return 0;
    case ParsedArguments::Action::usage_error:
      environment.standard_error.write(usage_error_text(parsed.error));
      return kUsageError;
    case ParsedArguments::Action::merge:
      return run_merge(parsed.options, environment);
    case ParsedArguments::Action::strain:
      return run_strain(parsed.curve, environment);
    case ParsedArguments::Action::eos:
      return run_eos(parsed.curve, environment);
    case ParsedArguments::Action::run:
      break;
  }
  const Options& options = parsed.options;
  if (options.manifest) return run_series(options, environment);
  auto problems = resolve_problems(options.problems, options.output_dir);
  if (const auto* error = std::get_if<std::string>(&problems)) {
    environment.standard_error.write(usage_error_text(*error));
    return kUsageError;
  }
  return run_problems(options.problems, std::get<std::vector<driver::ProblemFiles>>(problems),
                      options, environment);
}

int run_command_line(std::span<const std::string> arguments) {
  // Both streams unbuffered, each line written whole: the lines of the problems come in
  // argument order, and a pipe gets each as soon as it is due.
  console::DescriptorOutput standard_output(STDOUT_FILENO);
  console::DescriptorOutput standard_error(STDERR_FILENO);
  driver::DiskFiles files;
  const char* dump = std::getenv("LATFIT_SCREEN_DUMP");
  Environment environment{standard_output, standard_error,
                          console::drawing_terminal_size(STDERR_FILENO, std::getenv("TERM")),
                          dump != nullptr ? dump : "", files};
  const int status = run_command_line(arguments, environment);
  // A summary or a table that did not reach standard output (a full disk) is a failure of
  // the file layer, not a normal end. A reader that went away (EPIPE) chose to stop reading.
  const int error = standard_output.error();
  if (error == 0 || error == EPIPE) return status;
  standard_error.write(std::string("latfit: standard output cannot be written: ") +
                       std::strerror(error) + "\n");
  return driver::kFileLayerFailure;
}

}  // namespace latfit::program
