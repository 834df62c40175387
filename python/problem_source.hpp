// Where a Problem read from a data file came from: its path and the data warnings of its
// cards, which the CIF and JSON name as the command line does. A Problem built from arrays has
// none.
//
// The source rides in the deleter of the Problem's shared_ptr, so that every handle to the
// Problem (Python's, a Result's) reaches it and the Problem itself stays the program's value.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lattice/data_warnings.hpp"
#include "lattice/problem.hpp"

namespace latfit::python {

struct ProblemSource {
  std::string path;  // as given to read_kvi
  std::vector<lattice::DataWarning> warnings;
};

std::shared_ptr<lattice::Problem> problem_with_source(const lattice::Problem& problem,
                                                      ProblemSource source);

// Null for a Problem without one.
const ProblemSource* source_of(const std::shared_ptr<const lattice::Problem>& problem);

// The problem's name in its files: the data file's name without its folder and its .KVI (or
// other extension), "latfit" without a source.
std::string problem_name(const ProblemSource* source);

}  // namespace latfit::python
