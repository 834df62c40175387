#include "export/shortest_float.hpp"

#include <array>
#include <bit>       // for bit_cast
#include <charconv>  // for what the direct path does not take
#include <cstdint>
#include <cstring>  // for memcpy

#include "export/number_text.hpp"

namespace latfit::exporting {
namespace {

__extension__ using Wide = unsigned __int128;

constexpr std::array<Wide, 40> kPowersOfFive = [] {
  std::array<Wide, 40> powers{};
  Wide p = 1;
  for (Wide& x : powers) x = p, p *= 5;
  return powers;
}();

// m · 2^e2 · 10^k, exactly, with 5^k · m below 2^117 and the result below 2^64; whether no
// fraction was dropped.
std::uint64_t scaled(std::uint32_t m, int e2, int k, bool& exact) {
  const Wide x = static_cast<Wide>(m) * kPowersOfFive[static_cast<std::size_t>(k)];
  const int shift = e2 + k;
  if (shift >= 0) {
    exact = true;
    return static_cast<std::uint64_t>(x << shift);
  }
  exact = (x & ((static_cast<Wide>(1) << -shift) - 1)) == 0;
  return static_cast<std::uint64_t>(x >> -shift);
}

struct Decimal {
  std::uint64_t digits;
  int exponent;  // the value is digits · 10^exponent
};

// By the float's unbiased exponent from -89 to 33: the power of ten k that scales it to ten
// or eleven digits, the least k with 2^exponent · 10^k ≥ 10^9 (one digit more than a float
// ever needs): ⌈9 − exponent · log10 2⌉, which no exponent here brings near an integer but 0.
constexpr std::array<int, 123> kScale = [] {
  std::array<int, 123> scale{};
  for (int e = -89; e < 34; ++e) {
    const double x = 9.0 - e * 0.30102999566398120;
    int k = static_cast<int>(x);  // toward zero
    if (k < x) ++k;
    scale[static_cast<std::size_t>(e + 89)] = k;
  }
  return scale;
}();

// The shortest decimal in the float's rounding interval, the nearest of them to the float,
// ties to even: the digit removal of the Ryu algorithm, started from the interval's bounds
// and the value scaled exactly (128-bit) to ten or eleven digits, so that every flag it keeps
// is exact. `m2` the float's significand, `exponent` its unbiased exponent.
Decimal shortest(std::uint32_t m2, int exponent, bool lower_gap_halved) {
  const bool accept_bounds = (m2 & 1) == 0;  // a tie at a bound reads back to the even float
  const std::uint32_t mv = 4 * m2, mp = mv + 2, mm = mv - (lower_gap_halved ? 1 : 2);
  const int e2 = exponent - 25;  // the value is mv · 2^e2
  const int k = kScale[static_cast<std::size_t>(exponent + 89)];
  bool vr_exact = false, vp_exact = false, vm_exact = false;
  std::uint64_t vr = scaled(mv, e2, k, vr_exact);
  std::uint64_t vp = scaled(mp, e2, k, vp_exact);
  std::uint64_t vm = scaled(mm, e2, k, vm_exact);
  bool vr_trailing_zeros = vr_exact;
  bool vm_trailing_zeros = accept_bounds && vm_exact;
  if (!accept_bounds && vp_exact) --vp;  // the upper bound itself is not in the interval

  std::uint32_t last_removed = 0;
  int removed = 0;
  if (!vr_trailing_zeros && !vm_trailing_zeros) {
    // Nearly always: neither flag to keep. Two digits at a time while two can go.
    for (; vp / 100 > vm / 100; removed += 2) {
      last_removed = static_cast<std::uint32_t>(vr % 100) / 10;
      vr /= 100, vp /= 100, vm /= 100;
    }
    for (; vp / 10 > vm / 10; ++removed) {
      last_removed = static_cast<std::uint32_t>(vr % 10);
      vr /= 10, vp /= 10, vm /= 10;
    }
    return {vr + (vr == vm || last_removed >= 5 ? 1 : 0), removed - k};
  }
  const auto remove_digit = [&] {
    vr_trailing_zeros = vr_trailing_zeros && last_removed == 0;
    last_removed = static_cast<std::uint32_t>(vr % 10);
    vr /= 10, vp /= 10, vm /= 10, ++removed;
  };
  while (vp / 10 > vm / 10) {
    vm_trailing_zeros = vm_trailing_zeros && vm % 10 == 0;
    remove_digit();
  }
  if (vm_trailing_zeros)
    while (vm % 10 == 0) remove_digit();
  if (vr_trailing_zeros && last_removed == 5 && vr % 2 == 0) last_removed = 4;  // to even
  const bool up = (vr == vm && (!accept_bounds || !vm_trailing_zeros)) || last_removed >= 5;
  return {vr + (up ? 1 : 0), removed - k};
}

constexpr std::uint32_t kPowersOfTen[] = {1,      10,      100,      1000,      10000,
                                          100000, 1000000, 10000000, 100000000, 1000000000};

int digit_count(std::uint32_t v) {
  int n = 1;
  while (n < 10 && v >= kPowersOfTen[n]) ++n;
  return n;
}

constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Exactly `count` digits of `v` (below 10^count), zeros first, ending just before `end`.
void write_padded_backwards(char* end, std::uint32_t v, int count) {
  for (; count >= 2; count -= 2, v /= 100) {
    end -= 2;
    std::memcpy(end, kPairs + 2 * (v % 100), 2);
  }
  if (count == 1) *--end = static_cast<char>('0' + v % 10);
}

// As to_chars lays the digits out: fixed or scientific, whichever is shorter, fixed on a tie.
// Of the fixed forms that long, the nearest to the value is written: for an integer float from
// 2^24 on, its own digits (33554512, not 33554510), passed as `integer` (zero below 2^24).
// Written in place, backwards where digits end a part.
char* lay_out(char* p, Decimal d, std::uint64_t integer) {
  const auto value = static_cast<std::uint32_t>(d.digits);  // at most nine digits
  const int n = digit_count(value);
  const int e = d.exponent, scientific_exponent = e + n - 1;
  const int magnitude = scientific_exponent < 0 ? -scientific_exponent : scientific_exponent;
  const int scientific = n + (n > 1 ? 1 : 0) + 2 + (magnitude >= 100 ? 3 : 2);
  const int fixed = e >= 0 ? n + e : n > -e ? n + 1 : 2 - e;
  if (fixed <= scientific) {
    if (e > 0 && integer != 0) {
      const auto whole = static_cast<std::uint32_t>(integer);  // integers run to 2^34
      if (whole == integer) {
        char* const end = p + digit_count(whole);
        write_digits_backwards(end, whole);
        return end;
      }
      return std::to_chars(p, p + kShortestFloatRoom, integer).ptr;
    }
    if (e >= 0) {
      write_digits_backwards(p + n, value);
      for (int i = 0; i < e; ++i) p[n + i] = '0';
      return p + n + e;
    }
    if (n > -e) {
      const std::uint32_t scale = kPowersOfTen[-e];
      char* const end = p + n + 1;
      write_padded_backwards(end, value % scale, -e);
      end[e - 1] = '.';
      write_digits_backwards(end + e - 1, value / scale);
      return end;
    }
    p[0] = '0', p[1] = '.';
    for (int i = 0; i < -e - n; ++i) p[2 + i] = '0';
    write_digits_backwards(p + 2 - e, value);
    return p + 2 - e;
  }
  const std::uint32_t scale = kPowersOfTen[n - 1];
  *p++ = static_cast<char>('0' + value / scale);
  if (n > 1) {
    *p++ = '.';
    write_padded_backwards(p + n - 1, value % scale, n - 1);
    p += n - 1;
  }
  *p++ = 'e';
  *p++ = scientific_exponent < 0 ? '-' : '+';
  if (magnitude < 10) *p++ = '0';
  return write_integer(p, magnitude);
}

}  // namespace

char* write_shortest(char* p, float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t mantissa = bits & 0x7FFFFFu;
  const int exponent = static_cast<int>((bits >> 23) & 0xFFu) - 127;
  // 2^-89 (1.6e-27) to 2^34 (1.7e10): the scaled bounds fit the arithmetic above.
  if (exponent < -89 || exponent >= 34) return std::to_chars(p, p + kShortestFloatRoom, value).ptr;
  if (bits >> 31) *p++ = '-';
  const std::uint32_t significand = mantissa | 0x800000u;
  const Decimal d = shortest(significand, exponent, mantissa == 0);
  const std::uint64_t integer =
      exponent >= 24 ? static_cast<std::uint64_t>(significand) << (exponent - 23) : 0;
  return lay_out(p, d, integer);
}

}  // namespace latfit::exporting
