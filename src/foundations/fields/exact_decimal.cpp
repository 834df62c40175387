#include "fields/exact_decimal.hpp"

#include "fields/binary_float.hpp"

namespace latfit::fields {

namespace {

// An unsigned integer of up to 14 limbs in base 10^9, lowest first: enough for 2^24·5^149.
struct Big {
  static constexpr std::uint64_t kBase = 1000000000;
  std::array<std::uint32_t, 14> limb{};
  int size = 1;

  void multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (int i = 0; i < size; ++i) {
      const std::uint64_t product =
          std::uint64_t{limb[static_cast<std::size_t>(i)]} * factor + carry;
      limb[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(product % kBase);
      carry = product / kBase;
    }
    while (carry != 0) {
      limb[static_cast<std::size_t>(size++)] = static_cast<std::uint32_t>(carry % kBase);
      carry /= kBase;
    }
  }
};

}  // namespace

Decimal exact_decimal(float x) {
  Decimal d;
  auto [m, e] = binary_float(x);
  if (m == 0) return d;
  while ((m & 1U) == 0) {
    m >>= 1;
    ++e;
  }

  Big n;
  n.limb[0] = m;
  if (e >= 0) {
    for (int k = e; k > 0; k -= 30) n.multiply(1U << (k < 30 ? k : 30));
  } else {
    // m·2^e = m·5^-e / 10^-e
    constexpr std::uint32_t kFive13 = 1220703125;  // 5^13, the largest power of 5 below 2^32
    int k = -e;
    for (; k >= 13; k -= 13) n.multiply(kFive13);
    std::uint32_t rest = 1;
    for (; k > 0; --k) rest *= 5;
    n.multiply(rest);
  }

  // Digits, most significant first: the top limb without leading zeros, the others in nine.
  int count = 0;
  char top[10];
  int top_digits = 0;
  for (std::uint32_t v = n.limb[static_cast<std::size_t>(n.size - 1)]; v != 0; v /= 10) {
    top[top_digits++] = static_cast<char>(v % 10);
  }
  while (top_digits > 0)
    d.digit[static_cast<std::size_t>(count++)] = static_cast<std::uint8_t>(top[--top_digits]);
  for (int i = n.size - 2; i >= 0; --i) {
    std::uint32_t v = n.limb[static_cast<std::size_t>(i)];
    for (int j = 8; j >= 0; --j) {
      d.digit[static_cast<std::size_t>(count + j)] = static_cast<std::uint8_t>(v % 10);
      v /= 10;
    }
    count += 9;
  }
  d.point = e >= 0 ? count : count + e;
  while (d.digit[static_cast<std::size_t>(count - 1)] == 0) --count;
  d.count = count;
  return d;
}

void round_to(Decimal& x, int kept) {
  if (kept >= x.count) return;
  if (kept < 0) {  // the first dropped digit is a leading zero
    x.count = 0;
    return;
  }
  const int first_dropped = x.digit[static_cast<std::size_t>(kept)];
  // Trailing zeros are not stored, so any digit after the first dropped one is nonzero.
  const bool up = first_dropped > 5 || (first_dropped == 5 && x.count > kept + 1);
  x.count = kept;
  if (!up) {
    while (x.count > 0 && x.digit[static_cast<std::size_t>(x.count - 1)] == 0) --x.count;
    return;
  }
  int i = kept - 1;
  while (i >= 0 && x.digit[static_cast<std::size_t>(i)] == 9) --i;
  if (i < 0) {  // all nines, or nothing kept: the carry makes a new leading 1
    x.digit[0] = 1;
    x.count = 1;
    ++x.point;
    return;
  }
  ++x.digit[static_cast<std::size_t>(i)];
  x.count = i + 1;
}

}  // namespace latfit::fields
