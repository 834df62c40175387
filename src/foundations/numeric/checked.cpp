/*
 * Each function tests its argument first: one in range goes straight to the library, while any
 * other is recorded through note() in the caller's vector before a substitute value is returned.
 * The range tests are written so that NaN fails them and takes the noted path too.
 */
#include "numeric/checked.hpp"

#include <cmath>  // for sqrt, asin, acos, isnan
#include <limits>

namespace latfit::numeric {

namespace {

constexpr float kHalfPi = 1.57079633f;
constexpr float kPi = 3.14159265f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

[[gnu::cold]] void note(Notes& notes, CheckedFunction function, float x, std::string_view what,
                        std::int32_t reflection) {
  notes.push_back({function, x, what, reflection});
}

}  // namespace

float checked_sqrt(float x, Notes& notes, std::string_view what, std::int32_t reflection) {
  // The upper bound keeps +infinity out, which std::sqrt would otherwise return with no note.
  if (x >= 0.0f && x <= std::numeric_limits<float>::max()) return std::sqrt(x);
  note(notes, CheckedFunction::square_root, x, what, reflection);
  if (std::isnan(x)) return kNaN;
  return x > 0.0f ? std::numeric_limits<float>::infinity() : kNaN;
}

float checked_asin(float x, Notes& notes, std::string_view what, std::int32_t reflection) {
  if (x >= -1.0f && x <= 1.0f) return static_cast<float>(std::asin(static_cast<double>(x)));
  note(notes, CheckedFunction::arcsine, x, what, reflection);
  if (std::isnan(x)) return kNaN;
  // Only arguments beyond +-1 get here, so the sign alone picks the limit: 1.0000001 gives
  // kHalfPi.
  return x > 0.0f ? kHalfPi : -kHalfPi;
}

float checked_acos(float x, Notes& notes, std::string_view what, std::int32_t reflection) {
  if (x >= -1.0f && x <= 1.0f) return static_cast<float>(std::acos(static_cast<double>(x)));
  note(notes, CheckedFunction::arc_cosine, x, what, reflection);
  if (std::isnan(x)) return kNaN;
  return x > 0.0f ? 0.0f : kPi;
}

}  // namespace latfit::numeric
