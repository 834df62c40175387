// Iw and Aw fields.
#include <bit>      // for countr_zero
#include <cstring>  // for memcpy, memset

#include "fields/decimal_digits.hpp"
#include "fields/output_fields.hpp"

namespace latfit::fields {

char* put_integer(char* out, std::int32_t width, std::int32_t value) {
  const bool negative = value < 0;
  // Negating in unsigned arithmetic keeps the most negative value right: -2147483648 gives
  // 2147483648, which an int32 cannot hold.
  const std::uint32_t magnitude =
      negative ? 0U - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  char* const end = out + width;
  // fill16 stores 16 bytes whatever the width, so the short paths take widths up to 16; the cast
  // also turns a negative width away.
  if (static_cast<std::uint32_t>(width) <= 16 && magnitude < 100 &&
      (magnitude < 10 ? 1 : 2) + (negative ? 1 : 0) <= width) {  // indices, counts
    fill16(out, ' ');
    char* p = end;
    *--p = static_cast<char>('0' + magnitude % 10);
    if (magnitude >= 10) *--p = static_cast<char>('0' + magnitude / 10);
    if (negative) *--p = '-';
    return end;
  }
  if (static_cast<std::uint32_t>(width) <= 16 && magnitude < 100000000U) {
    const std::uint64_t raw = eight_digits(magnitude);
    // The first digit sits in the lowest byte, so zero bytes at the low end are leading zeros:
    // 1234 is 00001234, four zero bytes, length 4. Zero has no set bit and is given length 1.
    const int length =
        magnitude == 0 ? 1 : 8 - static_cast<int>(static_cast<unsigned>(std::countr_zero(raw)) / 8);
    const std::int32_t total = length + (negative ? 1 : 0);
    if (total > width) {
      fill16(out, '*');
      return end;
    }
    fill16(out, ' ');
    char* p = end - total;
    *p = '-';  // covered by the digits when the value is not negative
    p += negative ? 1 : 0;
    // The shift drops the leading zeros, 32 bits for 1234; the zero bytes it brings in land past
    // the field's end, in the slack.
    store8(p, (raw | kAsciiZeros) >> (8 * (8 - length)));
    return end;
  }
  const int digits = magnitude == 0 ? 1 : decimal_length(magnitude);
  if (digits + (negative ? 1 : 0) > width) {
    std::memset(out, '*', static_cast<std::size_t>(width));
    return end;
  }
  char* p = put_digits_before(end, magnitude, digits);
  if (negative) *--p = '-';
  std::memset(out, ' ', static_cast<std::size_t>(p - out));
  return end;
}

char* put_chars(char* out, std::int32_t width, std::string_view characters) {
  const std::size_t n = characters.size();
  const std::size_t w = width == 0 ? n : static_cast<std::size_t>(width);
  if (w > n) {
    std::memset(out, ' ', w - n);
    if (n > 0) std::memcpy(out + (w - n), characters.data(), n);
  } else if (w > 0) {
    // An item longer than the field keeps its leftmost characters: ABCDE in width 3 gives ABC.
    std::memcpy(out, characters.data(), w);
  }
  return out + w;
}

}  // namespace latfit::fields
