// The peak-list reader over any bytes, in each layout: it never crashes, a list with an error
// yields no problem, every error and peak names a line that exists, peaks come in file order
// with a positive σ where they have one; and the refinement of what it reads ends with a
// stop reason, whatever the numbers.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "measured/refinement.hpp"
#include "peaks/peak_list.hpp"

namespace {

void check(bool holds) {
  if (!holds) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t lines = 1;
  for (const char c : input) lines += c == '\n';
  using latfit::peaks::Layout;
  for (const Layout layout : {Layout::csv, Layout::tsv, Layout::txt}) {
    const auto reading = latfit::peaks::read_peak_list(input, "fuzz.csv", layout);
    check(reading.problem.has_value() == reading.errors.empty());
    for (const auto& e : reading.errors) check(e.line >= 1 && e.line <= lines && !e.text().empty());
    if (!reading.problem) continue;
    const auto& peaks = reading.problem->peaks;
    check(!peaks.empty());
    std::size_t last = 0;
    for (const auto& p : peaks) {
      check(p.line > last && p.line <= lines);
      last = p.line;
      check(std::isfinite(p.observed));
      check(!p.sigma || *p.sigma > 0.0);
    }
    if (peaks.size() <= 64) {
      latfit::measured::Request request;
      request.refine = {latfit::measured::Term::zero};
      const auto result = latfit::measured::refine(*reading.problem, request);
      check(result.usage_error.has_value() ==
            (result.stop == latfit::measured::StopReason::usage_error));
    }
  }
  return 0;
}
