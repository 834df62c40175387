// Output fields. Each writes exactly `width` characters at `out` (A with width 0 writes the
// item's own length) and returns the end of the field. The caller provides the room and
// kFieldSlack bytes more: the common fields are laid out with whole 8- and 16-byte stores
// that may run past the field's end, into bytes the next field or record overwrites.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace latfit::fields {

inline constexpr std::int32_t kFieldSlack = 16;

char* put_integer(char* out, std::int32_t width, std::int32_t value);
char* put_fixed(char* out, std::int32_t width, std::int32_t digits, float value);
char* put_exponent(char* out, std::int32_t width, std::int32_t digits, float value);
char* put_chars(char* out, std::int32_t width, std::string_view characters);

// F and E laid out from the value's exact decimal expansion alone: the reference the fast
// paths of put_fixed and put_exponent agree with, and their way out where they give up.
char* put_fixed_exact(char* out, std::int32_t width, std::int32_t digits, float value);
char* put_exponent_exact(char* out, std::int32_t width, std::int32_t digits, float value);

// The same appended to a string, for tests.
template <class Put, class... Args>
void append_field(std::string& out, Put put, std::int32_t width, Args... args) {
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(width + kFieldSlack));
  put(out.data() + start, width, args...);
  out.resize(start + static_cast<std::size_t>(width));
}

}  // namespace latfit::fields
