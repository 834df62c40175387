// A value of the file taken as the number, integer or text a data name holds. A value that
// is none is thrown as a cif_syntax::Fault, which names the field and what it holds.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "cif_syntax/document.hpp"
#include "cif_syntax/error.hpp"
#include "cif_syntax/number.hpp"

namespace latfit::pdcif {

[[noreturn]] void fail_at(const cif_syntax::Value& value, std::string message);

// Nothing for '?' or '.' (or no value at all); otherwise a finite number, or a fault.
std::optional<cif_syntax::Number> number_field(const cif_syntax::Value* value,
                                               std::string_view name);

// As number_field, and within (low, high): a fault names the bounds and `unit`.
std::optional<cif_syntax::Number> bounded_field(const cif_syntax::Value* value,
                                                std::string_view name, double low, double high,
                                                std::string_view unit);

// Digits with an optional sign, no s.u., within ±limit.
std::optional<int> integer_field(const cif_syntax::Value* value, std::string_view name, int limit);

// The text, or empty for '?' or '.' (or no value).
std::string text_field(const cif_syntax::Value* value);

}  // namespace latfit::pdcif
