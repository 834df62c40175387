// The characteristic X-ray lines a peak may name instead of giving its wavelength.
//
// Names are matched after dropping spaces, '_' and '-', reading "α" and "alpha" as "a", and
// ignoring case: "CuKa1", "Cu Ka1", "cu_kalpha1", "CuKα1" are one line. "CuKa" (no 1 or 2) is
// the doublet's 2:1 weighted mean, (2 λ(Kα1) + λ(Kα2)) / 3, for unresolved lines.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace latfit::measured {

struct EmissionLine {
  std::string_view name;    // "CuKa1"
  double wavelength = 0.0;  // Å
  std::string_view source;  // where the value comes from
};

// Every entry, the doublets' means after the resolved lines.
std::span<const EmissionLine> emission_lines();
// The line of a name under the rule above, or nothing.
std::optional<EmissionLine> find_emission_line(std::string_view name);

}  // namespace latfit::measured
