// Output fields: each appends exactly `width` characters (A with width 0 appends the item).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace latfit::report {

void put_integer(std::string& out, std::int32_t width, std::int32_t value);
void put_fixed(std::string& out, std::int32_t width, std::int32_t digits, float value);
void put_exponent(std::string& out, std::int32_t width, std::int32_t digits, float value);
void put_chars(std::string& out, std::int32_t width, std::string_view characters);

}  // namespace latfit::report
