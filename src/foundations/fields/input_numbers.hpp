// Numbers of input fields: the text of one Iw or Fw.d field, already cut at its width or at
// a comma, to its value.
#pragma once

#include <cstdint>
#include <string_view>

namespace latfit::fields {

enum class FieldStatus { ok, not_a_number, out_of_range };

// Leading blanks, an optional sign directly followed by a digit, then digits among which
// blanks and tabs are ignored. All blank reads as 0.
FieldStatus read_integer(std::string_view field, std::int32_t& value);

// Blanks and tabs anywhere are ignored; all blank reads as 0. An optional sign, digits with
// at most one point (without one, the last `implied` digits are the fraction), and an
// optional exponent (E, e, D or d with an optionally signed integer, or a sign and an
// integer). The decimal value is rounded once to the nearest float; beyond the float range
// it is an infinity.
//
// read_real_full is the definition; read_real, which the cards are read with, reads a plain
// field in one pass (fast_real.cpp) and hands any other to read_real_full.
FieldStatus read_real(std::string_view field, std::int32_t implied, float& value);
FieldStatus read_real_full(std::string_view field, std::int32_t implied, float& value);

}  // namespace latfit::fields
