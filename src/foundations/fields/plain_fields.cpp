// Iw and Aw fields: one way each, no rounding involved.
#include <cstring>  // for memcpy, memset

#include "fields/blanks.hpp"
#include "fields/decimal_digits.hpp"
#include "fields/output_fields.hpp"

namespace latfit::fields {

char* put_integer(char* out, std::int32_t width, std::int32_t value) {
  const bool negative = value < 0;
  // Negating in unsigned arithmetic also covers -2147483648, whose magnitude 2147483648 does not
  // fit in an int32.
  const std::uint32_t magnitude =
      negative ? 0U - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  char* const end = out + width;
  const int digits = magnitude == 0 ? 1 : decimal_length(magnitude);
  // The sign needs a position too: -123 has three digits but fills I3 with asterisks.
  if (digits + (negative ? 1 : 0) > width) {
    std::memset(out, '*', static_cast<std::size_t>(width));
    return end;
  }
  put_blanks(out, width);
  char* p = put_digits_before(end, magnitude, digits);
  if (negative) *--p = '-';
  return end;
}

char* put_chars(char* out, std::int32_t width, std::string_view characters) {
  const std::size_t n = characters.size();
  const std::size_t w = width == 0 ? n : static_cast<std::size_t>(width);
  // Short text is right-justified: AB under A5 gets three blanks before it.
  if (w > n) {
    put_blanks(out, static_cast<std::int32_t>(w - n));
    // An empty view may hold a null pointer, which memcpy must not get even for zero bytes.
    if (n > 0) std::memcpy(out + (w - n), characters.data(), n);
  } else if (w > 0) {
    // Longer text keeps its leftmost characters: ABCDE under A3 gives ABC.
    std::memcpy(out, characters.data(), w);
  }
  return out + w;
}

}  // namespace latfit::fields
