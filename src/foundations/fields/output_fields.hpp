// Output fields. Each writes exactly `width` characters at `out` (A with width 0 writes the
// item's own length) and returns the end of the field.
//
// Fw.d and Ew.d show the digits of the exact value of the real, at most nine of them
// significant (later ones print as 0), rounded at the last digit shown with an exact half
// dropped. Too long a number fills the field with asterisks; an infinity with "+" or "-",
// NaN with "?".
#pragma once

#include <cstdint>
#include <string_view>

namespace latfit::fields {

char* put_integer(char* out, std::int32_t width, std::int32_t value);
char* put_chars(char* out, std::int32_t width, std::string_view characters);

// The fields as the reports write them: a fast path where the digits come from integer
// arithmetic on the float (fast_fixed.cpp, fast_exponent.cpp), the exact path elsewhere.
char* put_fixed(char* out, std::int32_t width, std::int32_t digits, float value);
char* put_exponent(char* out, std::int32_t width, std::int32_t digits, float value);

// The definition: the fields laid out from the value's exact decimal expansion alone. The
// fast paths agree with it byte for byte, and fall back to it where they give up.
char* put_fixed_exact(char* out, std::int32_t width, std::int32_t digits, float value);
char* put_exponent_exact(char* out, std::int32_t width, std::int32_t digits, float value);

}  // namespace latfit::fields
