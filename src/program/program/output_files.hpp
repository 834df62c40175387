// The files a problem writes besides its two reports, each asked for by a flag of the option
// table: NAME plus the file's extension, beside the reports (or in the output folder).
// Adding one is an entry here, its flag in the option table, and its writer.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/cell_uncertainty.hpp"
#include "analysis/diagnostics.hpp"
#include "analysis/figures_of_merit.hpp"
#include "driver/problem_run.hpp"
#include "notation/su_notation.hpp"
#include "program/options.hpp"

namespace latfit::program {

// What a problem came to, for its writers.
struct ProblemResult {
  const driver::ProblemFiles& files;
  const driver::ProblemRun& run;
  // Of a solution that ended normally; null otherwise.
  const analysis::CellUncertainty* cell;
  // Of a solution that reached its observation table; null otherwise.
  const analysis::Diagnostics* diagnostics = nullptr;
  const analysis::FiguresOfMerit* figures = nullptr;
  notation::SuRule su_rule = notation::SuRule::rule_of_19;
  // Where a writer says why a problem gets no file (shown on standard error).
  std::vector<std::string>* messages = nullptr;
};

struct OutputFile {
  OptionId option;             // the flag that asks for the file
  std::string_view extension;  // ".cif"
  // The file's text, or nullopt when this problem gets none (an older file is then removed).
  // Null where `stream` is given.
  std::optional<std::string> (*text)(const ProblemResult& result);
  // Instead, for a long file: its text handed to `sink` in pieces as it is made; false, with
  // nothing handed on, when this problem gets none.
  bool (*stream)(const ProblemResult& result,
                 const std::function<void(std::string_view)>& sink) = nullptr;
};

// Every output file there is, in the order they are written.
std::span<const OutputFile> output_files();

// The path of a problem's file with `extension`, beside its reports.
std::string output_path(const driver::ProblemFiles& files, std::string_view extension);

}  // namespace latfit::program
