// NAME.json of a peak problem refined in the measured variable: the top-level shape of the
// card deck's document (json/json_writer.hpp), with the members `refinement` and
// `instrument`; those that belong to the linear fit in Q (settings.ICORR, correction, each
// reflection's q_obs) are null. doc/json.md describes the fields.
#pragma once

#include <string>
#include <string_view>

#include "measured/peak_problem.hpp"
#include "measured/request.hpp"
#include "measured/result.hpp"

namespace latfit::measured_json {

struct Names {
  std::string_view name;        // the data file's name without folder and extension
  std::string_view input_file;  // the data file as given
};

// The whole file, pretty-printed, ending in a line feed.
std::string json_document(const Names& names, const measured::PeakProblem& problem,
                          const measured::Request& request, const measured::Result& result);

}  // namespace latfit::measured_json
