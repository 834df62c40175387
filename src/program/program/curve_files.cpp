/*
 * Handles the input table and the outputs of the curve commands, turning failures into a message
 * on standard error and an exit status. Output paths can be checked against the input and each
 * other, which has to happen before writing, since a commit would replace the table. Reading goes
 * from the open file to its whole text to parsed cells, and each stage has its own failure exit.
 * Messages that echo paths or system text pass through the printable escapes.
 */
#include "program/curve_files.hpp"

#include <sys/stat.h>  // for stat

#include <algorithm>  // for count
#include <cstring>    // for strerror

#include "driver/report_commit.hpp"
#include "driver/run.hpp"  // for driver::kFileLayerFailure
#include "program/command_line.hpp"
#include "program/problem_list.hpp"  // for resolved_path
#include "records/byte_source.hpp"
#include "records/failure.hpp"
#include "text/printable.hpp"

namespace latfit::program {

namespace {

// One file by its device and inode when both exist, else by the name the system resolves.
bool same_file(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  // stat follows symbolic links, and hard links share an inode, so both count as one file. An
  // output that does not exist yet makes stat fail, and the resolved names decide.
  if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  return resolved_path(a) == resolved_path(b);
}

}  // namespace

std::string with_table_line(const std::string& message, const strain::CellTable& table) {
  constexpr std::string_view kRow = "row ";
  const std::size_t at = message.find(kRow);
  if (at == std::string::npos) return message;
  std::size_t end = at + kRow.size(), row = 0;
  // The digits start 4 characters after `at`, so the bound of 13 admits at most nine of them and
  // row cannot overflow.
  while (end < message.size() && message[end] >= '0' && message[end] <= '9' && end - at < 13)
    row = row * 10 + static_cast<std::size_t>(message[end++] - '0');
  // No digits, row 0 or a row past the table leaves the message as it was, which also keeps
  // line[row - 1] in range.
  if (end == at + kRow.size() || row == 0 || row > table.line.size()) return message;
  return message.substr(0, end) + " (line " + std::to_string(table.line[row - 1]) + ")" +
         message.substr(end);
}

int curve_failure(const CurveOptions& options, Environment& environment, const std::string& message,
                  int status) {
  const char* name = options.command == CurveCommand::strain ? "strain" : "eos";
  environment.standard_error.write("latfit " + std::string(name) + ": " + message + "\n");
  return status;
}

std::optional<strain::CellTable> read_curve_table(const CurveOptions& options,
                                                  Environment& environment, int& status) {
  const std::string shown = text::printable(options.table_path);
  int error = 0;
  auto source = environment.files.open_for_reading(options.table_path, error);
  if (!source) {
    // `status` is set only on the failing paths; a caller reads it when the result is empty.
    status =
        curve_failure(options, environment, shown + ": cannot open: " + std::strerror(error), 1);
    return std::nullopt;
  }
  std::string text;
  try {
    text = records::read_whole(*source);
  } catch (const records::FileLayerError& failure) {
    // A file that opens but fails while being read ends with the file layer's status, not with the
    // 1 of a bad table.
    status = curve_failure(options, environment, text::printable(failure.what()),
                           driver::kFileLayerFailure);
    return std::nullopt;
  }
  strain::CellTableResult read = strain::read_cell_table(text, shown);
  if (!read.table) {
    status = curve_failure(options, environment, read.error, 1);
    return std::nullopt;
  }
  for (const std::string& note : read.table->notes)
    environment.standard_error.write(shown + ": " + note + "\n");
  return std::move(read.table);
}

std::string check_curve_outputs(const std::string& input, const std::vector<std::string>& outputs) {
  if (std::count(outputs.begin(), outputs.end(), "-") > 1)
    return "--table - and --json - cannot both be standard output";
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    // "-" names no file here, so it must not be compared as a path.
    if (outputs[i] == "-") continue;
    if (same_file(outputs[i], input))
      return "the output " + text::in_quotes(outputs[i]) + " is the input table " +
             text::in_quotes(input);
    // Looking only at earlier outputs compares each pair once and names them in the order given.
    for (std::size_t j = 0; j < i; ++j)
      if (outputs[j] != "-" && same_file(outputs[i], outputs[j]))
        return "the outputs " + text::in_quotes(outputs[j]) + " and " +
               text::in_quotes(outputs[i]) + " are one file";
  }
  return {};
}

int write_curve_outputs(const std::vector<std::pair<std::string, std::string>>& outputs,
                        Environment& environment) {
  // Outputs go out in list order, each file committed before the next is begun; a failure
  // therefore leaves earlier ones in place and skips the rest.
  try {
    for (const auto& [path, text] : outputs) {
      if (path == "-") {
        environment.standard_output.write(text);
        continue;
      }
      auto channel = environment.files.report(path);
      channel->put(text);
      driver::commit_reports({channel.get()});
    }
  } catch (const records::FileLayerError& failure) {
    environment.standard_error.write(text::printable(failure.what()) + "\n");
    return driver::kFileLayerFailure;
  }
  return 0;
}

}  // namespace latfit::program
