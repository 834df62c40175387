// Fw.d from integer arithmetic on the float, for d <= 9 and values that show at most nine
// digits: every F field of the reports. The exact path (exact_fields.cpp) is the definition;
// fuzz_fields and tests/unit/fields/fast_path_test.cpp hold this one to it.
#include <algorithm>  // for max
#include <cmath>      // for isfinite
#include <cstring>    // for memset

#include "fields/binary_float.hpp"
#include "fields/blanks.hpp"
#include "fields/decimal_digits.hpp"
#include "fields/field_layout.hpp"
#include "fields/output_fields.hpp"

namespace latfit::fields {

char* put_fixed(char* out, std::int32_t width, std::int32_t digits, float value) {
  if (!std::isfinite(value) || digits > kSignificant) {
    return put_fixed_exact(out, width, digits, value);
  }
  // |x|·10^d = m·10^d·2^e with N = m·10^d exact in 64 bits (below 2^24·10^9 < 2^54), rounded
  // to an integer q with an exact half dropped.
  const auto [m, e] = binary_float(value);
  const std::uint64_t n = m * kPowersOf10[digits];
  std::uint64_t q = 0;  // stays 0 when 2^-e reaches 2^64: n·2^e is then far below one half
  if (e >= 0) {
    if (e > 6) return put_fixed_exact(out, width, digits, value);  // 2^23·2^7 passes 10^9
    q = n << e;
  } else if (e > -64) {
    // N = q·2^k + r rounds up only when r > 2^(k-1), that is when r + 2^(k-1) - 1 carries.
    const int k = -e;
    q = (n + (std::uint64_t{1} << (k - 1)) - 1) >> k;
  }
  // With at most nine digits in q, rounding at the d-th decimal keeps at most nine significant
  // digits, as the definition does; beyond that the definition's own rounding takes over.
  if (q >= kPowersOf10[kSignificant]) return put_fixed_exact(out, width, digits, value);

  const std::int32_t all_digits = decimal_length(q);
  const std::int32_t integer_digits = std::max(all_digits - digits, 0);
  const Lead lead =
      lead_of(width, integer_digits + 1 + digits, integer_digits == 0, value < 0, q == 0);
  char* const end = out + width;
  if (!lead.fits) {
    std::memset(out, '*', static_cast<std::size_t>(width));
    return end;
  }
  // Blanks over the whole field, then from the right the fraction, the point, the integer part
  // and what leads it.
  put_blanks(out, width);
  const auto scaled = static_cast<std::uint32_t>(q);
  const auto unit = static_cast<std::uint32_t>(kPowersOf10[digits]);
  char* p = put_digits_before(end, scaled % unit, digits);
  *--p = '.';
  p = put_digits_before(p, scaled / unit, integer_digits);
  if (lead.zero) *--p = '0';
  if (lead.sign) *--p = '-';
  return end;
}

}  // namespace latfit::fields
