/*
 * Turns a table field into a double by stripping its edges and requiring from_chars to consume all
 * that remains.
 */
#include "text/field_number.hpp"

#include <charconv>  // for from_chars
#include <cmath>     // for isfinite

namespace latfit::text {

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

std::optional<double> field_number(std::string_view field) {
  std::string_view text = trimmed(field);
  // from_chars takes a leading minus but rejects a plus, so "+1.5" has to lose its sign first.
  if (text.starts_with('+')) text.remove_prefix(1);
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars also accepts "inf" and "nan", hence the isfinite test.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
      !std::isfinite(value))
    return std::nullopt;
  return value;
}

}  // namespace latfit::text
