#include "notation/number_text.hpp"

#include <algorithm>  // for clamp
#include <charconv>   // for the values off the short path
#include <cmath>      // for isfinite, fabs, signbit
#include <cstring>    // for memcpy
#include <string_view>

namespace latfit::notation {
namespace {

constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

constexpr std::string_view kDash = "—";

std::size_t digit_count(std::uint32_t v) {
  std::size_t n = 1;
  for (; v >= 100; v /= 100) n += 2;
  return v >= 10 ? n + 1 : n;
}

}  // namespace

char* write_digits_backwards(char* end, std::uint32_t value) {
  while (value >= 100) {
    const std::uint32_t pair = value % 100;
    value /= 100;
    end -= 2;
    std::memcpy(end, kPairs + 2 * pair, 2);
  }
  if (value >= 10) {
    end -= 2;
    std::memcpy(end, kPairs + 2 * value, 2);
  } else {
    *--end = static_cast<char>('0' + value);
  }
  return end;
}

// The product |value|·10^d (10^d exact), below 10^9, is off by at most 1.2e-7 after its one
// rounding, so unless its fraction lies within 1e-6 of a half it rounds to the integer the
// exact value rounds to, as to_chars would.
char* write_fixed_short(char* p, double value, int decimals) {
  static constexpr double kPowers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
  if (decimals < 0 || decimals > 8) return nullptr;
  const double scaled = std::fabs(value) * kPowers[decimals];
  if (!(scaled < 1e9)) return nullptr;                    // NaN too
  const auto whole = static_cast<std::uint32_t>(scaled);  // truncation: the floor here
  const double fraction = scaled - static_cast<double>(whole);
  if (std::fabs(fraction - 0.5) < 1e-6) return nullptr;
  const std::uint32_t units = whole + (fraction > 0.5 ? 1u : 0u);

  // Written in place, backwards from the end: the places after the point, the point, the
  // whole part. (Digits made in a scratch block and copied would be read back wider than
  // they were stored, which stalls.)
  const auto places = static_cast<std::size_t>(decimals);
  const bool negative = units != 0 && std::signbit(value);
  const std::size_t digits = std::max(digit_count(units), places + 1);
  char* const end = p + (negative ? 1 : 0) + digits + (places > 0 ? 1 : 0);
  char* first = end;
  std::uint32_t rest = units;
  if (places > 0) {
    std::size_t left = places;
    for (; left >= 2; left -= 2, rest /= 100) {
      first -= 2;
      std::memcpy(first, kPairs + 2 * (rest % 100), 2);
    }
    if (left == 1) {
      *--first = static_cast<char>('0' + rest % 10);
      rest /= 10;
    }
    *--first = '.';
  }
  write_digits_backwards(first, rest);
  if (negative) *p = '-';
  return end;
}

char* write_tenths(char* p, double value) {
  const double tenths = std::clamp(value, -1e7, 1e7) * 10.0;
  const auto units = static_cast<std::uint32_t>(std::fabs(tenths) + 0.5);
  const std::uint32_t tenth = units % 10;
  const bool negative = units != 0 && tenths < 0;
  char* const end = p + (negative ? 1 : 0) + digit_count(units / 10) + (tenth != 0 ? 2 : 0);
  char* first = end;
  if (tenth != 0) {
    *--first = static_cast<char>('0' + tenth);
    *--first = '.';
  }
  write_digits_backwards(first, units / 10);
  if (negative) *p = '-';
  return end;
}

char* write_integer(char* p, long long value) {
  if (value > -4294967296LL && value < 4294967296LL) {
    const bool negative = value < 0;
    const auto magnitude = static_cast<std::uint32_t>(negative ? -value : value);
    char* const end = p + (negative ? 1 : 0) + digit_count(magnitude);
    write_digits_backwards(end, magnitude);
    if (negative) *p = '-';
    return end;
  }
  return std::to_chars(p, p + kShortNumberRoom, value).ptr;
}

void append_fixed(std::string& out, double value, int decimals) {
  char text[kShortNumberRoom];
  if (const char* end = write_fixed_short(text, value, decimals)) {
    out.append(text, static_cast<std::size_t>(end - text));
    return;
  }
  if (!std::isfinite(value)) {
    out += kDash;
    return;
  }
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (result.ec != std::errc()) {
    out += kDash;
    return;
  }
  const std::string_view digits(buffer, static_cast<std::size_t>(result.ptr - buffer));
  // A value that rounds to zero is written without its sign.
  if (digits.front() == '-' && digits.find_first_not_of("-0.") == std::string_view::npos)
    out.append(digits.substr(1));
  else
    out.append(digits);
}

void append_integer(std::string& out, long long value) {
  char text[kShortNumberRoom];
  out.append(text, static_cast<std::size_t>(write_integer(text, value) - text));
}

}  // namespace latfit::notation
