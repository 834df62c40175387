// The card reader's fast path for Fw.d: a plain field, which nearly every card field is, read
// in one pass. read_real_full (input_numbers.cpp) is the definition; fuzz_fields and
// tests/unit/fields/fast_path_test.cpp hold this one to it.
#include "fields/input_numbers.hpp"

namespace latfit::fields {

namespace {

// An optional sign, at most seven digits with at most one point among them, then blanks only.
// The digits as an integer are below 2^24 and the power of ten is at most 10^10, both exact in
// a float, so their quotient is the value rounded once, as the definition rounds it. False for
// any other text.
bool read_plain_real(std::string_view field, std::int32_t implied, float& value) {
  std::size_t i = 0;
  const std::size_t n = field.size();
  const bool negative = field[0] == '-';
  if (negative || field[0] == '+') ++i;
  std::uint32_t mantissa = 0;
  int digits = 0;
  int after_point = -1;  // digits after the point; -1 without one
  for (; i < n; ++i) {
    const auto d = static_cast<unsigned>(field[i] - '0');
    if (d < 10) {
      mantissa = mantissa * 10 + d;
      ++digits;
      after_point += after_point >= 0 ? 1 : 0;
    } else if (field[i] == '.' && after_point < 0) {
      after_point = 0;
    } else {
      break;
    }
  }
  while (i < n && field[i] == ' ') ++i;
  const std::int32_t decimals = after_point >= 0 ? after_point : implied;
  if (i != n || digits == 0 || digits > 7 || decimals < 0 || decimals > 10) return false;
  static constexpr float kPowers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                      1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  const float magnitude = static_cast<float>(mantissa) / kPowers[decimals];
  value = negative ? -magnitude : magnitude;
  return true;
}

}  // namespace

FieldStatus read_real(std::string_view field, std::int32_t implied, float& value) {
  std::size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  if (i < field.size() && read_plain_real(field.substr(i), implied, value)) return FieldStatus::ok;
  return read_real_full(field, implied, value);
}

}  // namespace latfit::fields
