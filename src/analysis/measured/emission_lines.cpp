/*
 * Holds a constant table of X-ray wavelengths and looks a line up by a loosely written name. Both
 * the query and the table's names pass through normalised, and the results must then be equal.
 */
#include "measured/emission_lines.hpp"

#include <array>
#include <string>

#include "measured/text_match.hpp"

namespace latfit::measured {

namespace {

constexpr std::string_view kHolzer =
    "Hoelzer, Fritsch, Deutsch, Haertwig & Foerster, Phys. Rev. A 56, 4554 (1997)";
constexpr std::string_view kTablesC =
    "International Tables for Crystallography Vol. C, Table 4.2.2.1";
constexpr std::string_view kMean = "2:1 weighted mean of Ka1 and Ka2 above";

// For copper, (2 × 1.5405929 + 1.5444274) / 3 gives about 1.541871.
constexpr double mean(double ka1, double ka2) {
  return (2.0 * ka1 + ka2) / 3.0;
}

constexpr double kCu1 = 1.5405929, kCu2 = 1.5444274;
constexpr double kCo1 = 1.788996, kCo2 = 1.792835;
constexpr double kCr1 = 2.289726, kCr2 = 2.293651;
constexpr double kFe1 = 1.936042, kFe2 = 1.939980;
constexpr double kMo1 = 0.7093171, kMo2 = 0.713607;
constexpr double kAg1 = 0.5594075, kAg2 = 0.563798;

constexpr std::array<EmissionLine, 18> kLines = {{
    {"CuKa1", kCu1, kHolzer},
    {"CuKa2", kCu2, kHolzer},
    {"CoKa1", kCo1, kHolzer},
    {"CoKa2", kCo2, kHolzer},
    {"CrKa1", kCr1, kHolzer},
    {"CrKa2", kCr2, kHolzer},
    {"FeKa1", kFe1, kHolzer},
    {"FeKa2", kFe2, kHolzer},
    {"MoKa1", kMo1, kTablesC},
    {"MoKa2", kMo2, kTablesC},
    {"AgKa1", kAg1, kTablesC},
    {"AgKa2", kAg2, kTablesC},
    {"CuKa", mean(kCu1, kCu2), kMean},
    {"CoKa", mean(kCo1, kCo2), kMean},
    {"CrKa", mean(kCr1, kCr2), kMean},
    {"FeKa", mean(kFe1, kFe2), kMean},
    {"MoKa", mean(kMo1, kMo2), kMean},
    {"AgKa", mean(kAg1, kAg2), kMean},
}};

// The name under the matching rule: lower case, no separators, "alpha" and "α" as "a".
std::string normalised(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == ' ' || c == '_' || c == '-' || c == '\t') continue;
    // The Greek letter takes two bytes in UTF-8, so the extra increment skips the second. At the
    // last byte substr yields one character and cannot match.
    if (name.substr(i, 2) == "\xCE\xB1" || name.substr(i, 2) == "\xCE\x91") {  // α, Α
      out += 'a';
      ++i;
      continue;
    }
    // The suffix is tested after each appended letter, when separators are already gone: "Cu
    // K-alpha1" reaches "cukalpha", is cut to "cuka" and ends as "cuka1".
    out += lower_ascii(c);
    // "alpha" after a K is the letter's name.
    if (out.ends_with("kalpha")) out.resize(out.size() - 4);
  }
  return out;
}

}  // namespace

std::span<const EmissionLine> emission_lines() {
  return kLines;
}

std::optional<EmissionLine> find_emission_line(std::string_view name) {
  const std::string key = normalised(name);
  // The whole key must match, so "CuKa" finds the mean and not "CuKa1".
  for (const EmissionLine& line : kLines)
    if (normalised(line.name) == key) return line;
  return std::nullopt;
}

}  // namespace latfit::measured
