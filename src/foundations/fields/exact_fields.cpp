// Fw.d and Ew.d laid out from the value's exact decimal expansion: the definition of both
// fields, for every width and digit count.
#include "fields/exact_decimal.hpp"
#include "fields/field_layout.hpp"
#include "fields/output_fields.hpp"

namespace latfit::fields {

// Both fields are built the same way: put_special gets the first chance, then the exact digits are
// rounded once and copied out. Rounding precedes measuring because a carry can lengthen the
// number: 9.96 with one decimal becomes 10.0, with two integer digits.
char* put_fixed_exact(char* out, std::int32_t width, std::int32_t digits, float value) {
  if (put_special(out, width, value)) return out + width;
  Decimal x = exact_decimal(value);
  if (x.count > 0) {
    const int shown = x.point + digits;
    round_to(x, shown < kSignificant ? shown : kSignificant);
  }
  const std::int32_t integer_digits = x.count > 0 && x.point > 0 ? x.point : 0;
  const std::int32_t length = integer_digits + 1 + digits;
  char* p = put_lead(out, width, length, integer_digits == 0, value < 0, x.count == 0);
  if (p == nullptr) return out + width;
  for (int j = 0; j < integer_digits; ++j) *p++ = digit_char(x.at(j));
  *p++ = '.';
  const int first = x.count > 0 ? x.point : 0;
  // Positions outside the kept digits read as 0. For 0.004 with three decimals point is -2, so
  // positions -2, -1 and 0 give 004.
  for (int j = 0; j < digits; ++j) *p++ = digit_char(x.at(first + j));
  return p;
}

char* put_exponent_exact(char* out, std::int32_t width, std::int32_t digits, float value) {
  if (put_special(out, width, value)) return out + width;
  Decimal x = exact_decimal(value);
  int exponent = 0;
  if (x.count > 0) {
    round_to(x, digits < kSignificant ? digits : kSignificant);
    // Read after rounding, since a carry out of all nines raises point by one.
    exponent = x.point;
  }
  char* p = put_exponent_lead(out, width, digits, value < 0, x.count == 0, exponent);
  if (p == nullptr) return out + width;
  for (int j = 0; j < digits; ++j) *p++ = digit_char(x.at(j));
  return put_exponent_part(p, exponent);
}

}  // namespace latfit::fields
