// Problems for the writers' tests: a data file from the golden folders or the examples, or
// its text, read and solved as a run does.
#pragma once

#include <memory>
#include <string>

#include "../support/test_files.hpp"
#include "analysis/analyse.hpp"
#include "cif/cif_writer.hpp"
#include "json/json_writer.hpp"
#include "lattice/data_file.hpp"
#include "lattice/solve.hpp"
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

// Without the diagnostics and the figures of merit.
inline analysis::AnalysisRequest cell_only() {
  analysis::AnalysisRequest request;
  request.diagnostics = false;
  return request;
}

// A run held together, analysed as a run without the diagnostics is (`request` asks for more).
struct SampleRun {
  explicit SampleRun(const lattice::Problem& p, std::string run_name = "TEST",
                     analysis::AnalysisRequest request = cell_only())
      : name(std::move(run_name)),
        problem(std::make_unique<lattice::Problem>(p)),
        solution(std::make_unique<lattice::Solution>(lattice::solve(*problem))),
        analysis(analysis::analyse(*problem, *solution, request)) {}
  SampleRun(const SampleRun&) = delete;

  notation::DocumentNames names() const { return {name, "TEST.KVI"}; }

  std::string name;
  std::unique_ptr<lattice::Problem> problem;
  std::unique_ptr<lattice::Solution> solution;
  analysis::Analysis analysis;
};

inline std::string cif_of(const SampleRun& run,
                          notation::SuRule rule = notation::SuRule::rule_of_19) {
  return cif::cif_document(run.names(), *run.problem, *run.solution, run.analysis, rule);
}

inline cif::CifVerdict verdict_of(const SampleRun& run) {
  return cif::may_write_cif(*run.problem, *run.solution, run.analysis);
}

inline std::string json_of(const SampleRun& run,
                           std::span<const lattice::DataWarning> warnings = {}) {
  return json::json_document(run.names(), *run.problem, *run.solution, run.analysis, warnings);
}

}  // namespace latfit::testing
