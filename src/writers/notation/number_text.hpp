// Numbers as decimal text for the HTML page and its SVG plots: a page writes some six thousand
// of them, so the short ones are written straight at a pointer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace latfit::notation {

// Room that each write_* function below may use.
inline constexpr std::size_t kShortNumberRoom = 24;

// The digits of `value` written backwards so that they end just before `end`; returns where
// they start. Two digits at a time, from a table.
char* write_digits_backwards(char* end, std::uint32_t value);

// `value` to `decimals` places at `p`, as std::to_chars writes it (nearest, from the binary
// value, ties to even) but never "-0.000"; returns the end. Null, with nothing written, for
// what the short path does not take: |value|·10^decimals of 10^9 and more, more than 8
// places, a value within 1e-6 of a tie, or one that is not finite.
char* write_fixed_short(char* p, double value, int decimals);

// A coordinate to a tenth, half away from zero, without a ".0": "12", "-3.5". |value| is
// taken as at most 10^7.
char* write_tenths(char* p, double value);

char* write_integer(char* p, long long value);

// `value` as write_fixed_short writes it, for every value: to_chars where the short path
// declines, an em dash for a value that is not finite.
void append_fixed(std::string& out, double value, int decimals);

void append_integer(std::string& out, long long value);

}  // namespace latfit::notation
