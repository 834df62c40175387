// The fields' fast paths against their definitions: a float, a width and a digit count
// through F and E both ways, the same bytes and nothing written outside the field; and the
// rest of the input as the text of a card field, read by the fast reader and the full one.
#include <charconv>  // for to_chars
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "fields/input_numbers.hpp"
#include "fields/output_fields.hpp"

namespace {

using Put = char* (*)(char*, std::int32_t, std::int32_t, float);

// The field written by `put` into a buffer of exactly its width (so that AddressSanitizer sees
// any byte written outside it).
std::string written(Put put, std::int32_t width, std::int32_t digits, float value) {
  const auto buffer = std::make_unique<char[]>(static_cast<std::size_t>(width));
  if (put(buffer.get(), width, digits, value) != buffer.get() + width) __builtin_trap();
  return {buffer.get(), static_cast<std::size_t>(width)};
}

void same_field(Put fast, Put exact, std::int32_t width, std::int32_t digits, float value) {
  if (written(fast, width, digits, value) != written(exact, width, digits, value)) __builtin_trap();
}

// Iw has one path; its layout from the standard library's digits.
void integer_field(std::int32_t width, std::int32_t value) {
  char digits[16];
  const std::size_t length =
      static_cast<std::size_t>(std::to_chars(digits, digits + 16, value).ptr - digits);
  const auto w = static_cast<std::size_t>(width);
  const std::string want =
      length > w ? std::string(w, '*') : std::string(w - length, ' ') + std::string(digits, length);
  const auto buffer = std::make_unique<char[]>(w);
  if (latfit::fields::put_integer(buffer.get(), width, value) != buffer.get() + width ||
      std::string_view(buffer.get(), w) != want) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 7) return 0;
  std::uint32_t bits;
  std::memcpy(&bits, data, 4);
  float value;
  std::memcpy(&value, &bits, 4);
  const std::int32_t width = 1 + data[4] % 64;
  const std::int32_t digits = data[5] % 32;
  same_field(latfit::fields::put_fixed, latfit::fields::put_fixed_exact, width, digits, value);
  same_field(latfit::fields::put_exponent, latfit::fields::put_exponent_exact, width, digits,
             value);
  integer_field(width, static_cast<std::int32_t>(bits));

  const std::string_view text(reinterpret_cast<const char*>(data + 7), size - 7);
  const std::int32_t implied = data[6] % 16;
  float fast = -1.0f, full = -1.0f;
  const auto a = latfit::fields::read_real(text, implied, fast);
  const auto b = latfit::fields::read_real_full(text, implied, full);
  if (a != b || std::memcmp(&fast, &full, 4) != 0) __builtin_trap();
  return 0;
}
