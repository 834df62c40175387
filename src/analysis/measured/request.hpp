// What to refine in a peak problem, and the check that the problem can give it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "measured/instrument_term.hpp"
#include "measured/peak_problem.hpp"
#include "measured/standard.hpp"

namespace latfit::measured {

// How the s.u.s from (JᵀWJ)⁻¹ are scaled: by χ²/ν (`fit`), by χ²/ν only when it exceeds 1
// (`at_least_one`: a fit better than its σs does not shrink them), or not at all.
enum class SuScale { fit, at_least_one, none };
std::string_view su_scale_name(SuScale rule);  // "fit", "at-least-one", "none"
std::optional<SuScale> parse_su_scale(std::string_view name);

struct Request {
  std::vector<Term> refine;  // order and repeats do not matter
  SuScale su_scale = SuScale::fit;
  std::optional<Standard> standard;
  std::vector<std::size_t> excluded_lines;  // source lines left out of the fit
  bool compare = false;                     // refit the nested models (see decision help)

  bool refines(Term term) const;
};

// Empty when the request can run on the problem; else the usage error, which names the line
// where one is at fault.
std::optional<std::string> validate(const PeakProblem& problem, const Request& request);

}  // namespace latfit::measured
