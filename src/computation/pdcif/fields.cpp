/*
 * Turns a raw CIF value into a number, an integer or a string for the pdCIF readers. Null pointers
 * and CIF nulls give empty results, so a failed lookup can be passed straight in. A value that is
 * present but does not fit ends in fail_at, which throws with that value's own line and column.
 */
#include "pdcif/fields.hpp"

#include <charconv>
#include <utility>

#include "text/printable.hpp"

namespace latfit::pdcif {
namespace {

// The value as an error message quotes it: its first 40 characters, printable.
std::string quoted(const cif_syntax::Value& value) {
  const std::string_view text(value.text);
  std::string shown = text::printable(text.substr(0, 40));
  // Tests the raw length, so the dots mark text that was cut and not text that printable changed.
  if (text.size() > 40) shown += "...";
  return "'" + shown + "'";
}

// Without a precision, to_chars writes the fewest digits that read back as the same double, so a
// bound of 180.0 shows as 180. The 32 characters are enough for any double in that form.
std::string shortest(double x) {
  char buffer[32];
  char* end = std::to_chars(buffer, buffer + sizeof buffer, x).ptr;
  return std::string(buffer, static_cast<std::size_t>(end - buffer));
}

}  // namespace

void fail_at(const cif_syntax::Value& value, std::string message) {
  throw cif_syntax::Fault{value.line, value.column, std::move(message)};
}

std::optional<cif_syntax::Number> number_field(const cif_syntax::Value* value,
                                               std::string_view name) {
  if (!value || value->is_null()) return std::nullopt;
  const auto number = cif_syntax::parse_number(value->text);
  if (!number) fail_at(*value, std::string(name) + ": " + quoted(*value) + " is not a number");
  return number;
}

std::optional<cif_syntax::Number> bounded_field(const cif_syntax::Value* value,
                                                std::string_view name, double low, double high,
                                                std::string_view unit) {
  const auto number = number_field(value, name);
  // Both bounds are excluded: between 0 and 180, the values 0 and 180 themselves are faults.
  if (number && !(number->value > low && number->value < high))
    fail_at(*value, std::string(name) + ": " + quoted(*value) + " is not between " + shortest(low) +
                        " and " + shortest(high) + std::string(unit));
  return number;
}

std::optional<int> integer_field(const cif_syntax::Value* value, std::string_view name, int limit) {
  if (!value || value->is_null()) return std::nullopt;
  std::string_view text(value->text);
  // from_chars reads a leading minus but not a plus, so a plus is taken off first.
  if (text.starts_with('+')) text.remove_prefix(1);
  int n = 0;
  const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), n);
  // The end test refuses anything after the digits, such as the s.u. in 12(1). Numbers too large
  // for an int set fault, and smaller ones are held to the limit: 231 fails for a limit of 230.
  if (fault != std::errc() || end != text.data() + text.size() || text.empty() || n > limit ||
      n < -limit)
    fail_at(*value, std::string(name) + ": " + quoted(*value) + " is not an integer from " +
                        std::to_string(-limit) + " to " + std::to_string(limit));
  return n;
}

std::string text_field(const cif_syntax::Value* value) {
  return !value || value->is_null() ? std::string() : value->text;
}

}  // namespace latfit::pdcif
