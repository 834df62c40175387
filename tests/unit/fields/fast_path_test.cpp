// The F and E fields' fast paths against the digits of the exact expansion, over values
// chosen where a fault would show: exact halves at the last decimal shown, their neighbours,
// the edge of nine significant digits, tiny and huge values, random bit patterns. The card
// reader's fast path for plain fields against its full reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "fields/exact_decimal.hpp"
#include "fields/input_numbers.hpp"
#include "fields/output_fields.hpp"

namespace latfit::fields {
namespace {

// A field written into a string of exactly its width.
template <class Put, class... Args>
std::string written(Put put, std::int32_t width, Args... args) {
  std::string out(static_cast<std::size_t>(width), '#');
  put(out.data(), width, args...);
  return out;
}

// The field as the exact expansion lays it out: at most nine significant digits, rounded
// at the last decimal shown, an exact half dropped.
std::string from_exact_digits(std::int32_t width, std::int32_t digits, float value) {
  Decimal x = exact_decimal(value);
  if (x.count > 0) round_to(x, std::min(x.point + digits, 9));
  std::string body;
  if (x.count > 0)
    for (int j = 0; j < x.point; ++j) body += static_cast<char>('0' + x.at(j));
  const bool bare_point = body.empty();
  body += '.';
  for (int j = 0; j < digits; ++j)
    body += static_cast<char>('0' + x.at((x.count > 0 ? x.point : 0) + j));
  const bool negative = value < 0;
  const auto length = static_cast<std::int32_t>(body.size());
  const bool zero = bare_point && length + 1 + (negative ? 1 : 0) <= width;
  const bool sign = negative && x.count > 0;
  const std::int32_t total = length + (zero ? 1 : 0) + (sign ? 1 : 0);
  if (total > width) return std::string(static_cast<std::size_t>(width), '*');
  return std::string(static_cast<std::size_t>(width - total), ' ') + (sign ? "-" : "") +
         (zero ? "0" : "") + body;
}

std::vector<float> probe_values() {
  std::vector<float> values = {0.0f,
                               -0.0f,
                               1.0f,
                               0.5f,
                               999999999.0f,
                               1.0e9f,
                               1.0e-9f,
                               std::numeric_limits<float>::denorm_min(),
                               std::numeric_limits<float>::min(),
                               std::numeric_limits<float>::max()};
  // j / 2^(d+1) for odd j is an exact half at the d-th decimal.
  for (int d = 0; d <= 10; ++d)
    for (std::uint32_t j = 1; j < (1U << 24); j = j * 3 + 2)
      values.push_back(std::ldexp(static_cast<float>(j), -(d + 1)));
  // The edge of nine significant digits at every number of decimals; every power of ten,
  // where the exponent form's first digit changes, and the nines just below it.
  for (int d = 0; d <= 9; ++d) values.push_back(std::pow(10.0f, static_cast<float>(9 - d)));
  for (int p = -45; p <= 38; ++p) {
    values.push_back(std::pow(10.0f, static_cast<float>(p)));
    for (int d = 1; d <= 9; ++d)
      values.push_back(std::pow(10.0f, static_cast<float>(p)) *
                       (1.0f - 0.5f * std::pow(10.0f, static_cast<float>(-d))));
  }
  // Exact halves at the d-th significant digit: j + 1/2 scaled by powers of two and ten.
  for (std::uint32_t j = 1; j < 2000000; j = j * 7 + 3)
    for (int p = -30; p <= 30; p += 3)
      values.push_back(static_cast<float>(j) * std::pow(10.0f, static_cast<float>(p)) + 0.5f);
  std::mt19937 random(20261220);
  for (int i = 0; i < 100000; ++i) {
    const float x = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (std::isfinite(x)) values.push_back(x);
    // Values of a report's range: residuals, angles, cell edges.
    values.push_back(
        std::ldexp(static_cast<float>(random() & 0xffffffU), -static_cast<int>(random() % 40)));
  }
  const std::size_t base = values.size();
  for (std::size_t i = 0; i < base; ++i) {
    values.push_back(std::nextafter(values[i], std::numeric_limits<float>::infinity()));
    values.push_back(std::nextafter(values[i], -std::numeric_limits<float>::infinity()));
  }
  for (std::size_t i = 0; i < base; ++i) values.push_back(-values[i]);
  std::erase_if(values, [](float x) { return !std::isfinite(x); });  // their fill is tested apart
  return values;
}

TEST(RenderFixed, AgreesWithTheExactDigits) {
  const std::vector<float> values = probe_values();
  const std::pair<std::int32_t, std::int32_t> fields[] = {{4, 0},  {2, 0},   {5, 2},  {7, 3},
                                                          {11, 3}, {10, 3},  {10, 5}, {14, 6},
                                                          {13, 9}, {16, 10}, {12, 4}};
  int failures = 0;
  for (const auto& [width, digits] : fields) {
    for (const float x : values) {
      const std::string got = written(put_fixed, width, digits, x);
      const std::string want = from_exact_digits(width, digits, x);
      if (got != want && ++failures <= 20) {
        ADD_FAILURE() << "F" << width << "." << digits << " of " << std::hexfloat << x << ": got \""
                      << got << "\", want \"" << want << "\"";
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

TEST(ReadReal, PlainFieldsReadAsTheFullReaderReadsThem) {
  std::mt19937 random(20261221);
  const std::pair<std::int32_t, std::int32_t> fields[] = {{10, 6}, {4, 0}, {10, 5}};
  int failures = 0;
  for (const auto& [width, implied] : fields) {
    for (int i = 0; i < 300000; ++i) {
      // Up to `width` characters: a sign or not, digits with a point or not, blanks around.
      std::string text;
      const auto length = static_cast<std::int32_t>(random() % static_cast<unsigned>(width + 1));
      const auto point = static_cast<std::int32_t>(random() % static_cast<unsigned>(length + 2));
      for (std::int32_t k = 0; k < length; ++k) {
        const unsigned pick = random() % 64;
        if (k == point) {
          text += '.';
        } else if (k == 0 && pick < 6) {
          text += "-+"[pick % 2];
        } else if (pick < 3) {
          text += ' ';
        } else {
          text += static_cast<char>('0' + random() % 10);
        }
      }
      const std::size_t lead = random() % static_cast<unsigned>(width - length + 1);
      text.insert(0, lead, ' ');
      float fast = -1.0f, full = -1.0f;
      const FieldStatus a = read_real(text, implied, fast);
      const FieldStatus b = read_real_full(text, implied, full);
      if ((a != b || std::bit_cast<std::uint32_t>(fast) != std::bit_cast<std::uint32_t>(full)) &&
          ++failures <= 20) {
        ADD_FAILURE() << "F" << width << "." << implied << " of \"" << text << "\": " << fast
                      << " against " << full;
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

TEST(RenderExponent, FastPathAgreesWithTheExactDigits) {
  const std::vector<float> values = probe_values();
  const std::pair<std::int32_t, std::int32_t> fields[] = {
      {12, 5}, {10, 3}, {14, 6}, {9, 2}, {6, 1}, {15, 8}, {16, 9}, {17, 10}, {8, 4}, {7, 0}};
  int failures = 0;
  for (const auto& [width, digits] : fields) {
    for (const float x : values) {
      const std::string got = written(put_exponent, width, digits, x);
      const std::string want = written(put_exponent_exact, width, digits, x);
      if (got != want && ++failures <= 20) {
        ADD_FAILURE() << "E" << width << "." << digits << " of " << std::hexfloat << x << ": got \""
                      << got << "\", want \"" << want << "\"";
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace latfit::fields
