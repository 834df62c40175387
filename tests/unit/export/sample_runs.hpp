// Problems for the writers' tests: a data file from the golden folders or the examples, or
// its text, read and solved as a run does.
#pragma once

#include <memory>
#include <string>

#include "../support/test_files.hpp"
#include "analysis/solution_analysis.hpp"
#include "lattice/data_file.hpp"
#include "lattice/solve.hpp"
#include "notation/export_input.hpp"
#include "records/byte_source.hpp"
#include "records/line_reader.hpp"

namespace latfit::testing {

using fixtures::test_file;

inline lattice::Problem problem_of(const std::string& kvi) {
  records::TextSource source(kvi);
  records::LineReader lines("TEST.KVI", source);
  return lattice::read_data_file(lines).problem;
}

// The data file with its title card replaced.
inline std::string with_title(const std::string& kvi, const std::string& title) {
  return title + kvi.substr(kvi.find("\r\n"));
}

// A run held together: the input refers to the members, so it is not copied or moved.
struct SampleRun {
  explicit SampleRun(const lattice::Problem& p, std::string run_name = "TEST")
      : name(std::move(run_name)),
        problem(std::make_unique<lattice::Problem>(p)),
        solution(std::make_unique<lattice::Solution>(lattice::solve(*problem))),
        uncertainty(analysis::cell_uncertainty(*problem, *solution)),
        input{name, "TEST.KVI", *problem, *solution, uncertainty} {}
  SampleRun(const SampleRun&) = delete;

  std::string name;
  std::unique_ptr<lattice::Problem> problem;
  std::unique_ptr<lattice::Solution> solution;
  analysis::CellUncertainty uncertainty;
  notation::ExportInput input;
};

}  // namespace latfit::testing
