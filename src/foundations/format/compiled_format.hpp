// Format descriptions parsed when the program is compiled. "(1X,I4)"_fmt names the view of a
// program held in read-only data: nothing is parsed, allocated or guarded at run time, and a
// malformed description in the source is a compile error (the parser's failure path is not
// constexpr).
//
//   using namespace format::literals;
//   format::write(channels.full, "(1X,I4,17H REFLECTIONS READ)"_fmt, {NREF});
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "format/format_parser.hpp"
#include "format/format_program.hpp"

namespace latfit::format {

// A string literal as a template argument; `chars` holds its terminating NUL.
template <std::size_t N>
struct FixedString {
  // Implicit, so that a literal deduces the template argument.
  constexpr FixedString(const char (&text)[N]) {
    for (std::size_t k = 0; k < N; ++k) chars[k] = text[k];
  }
  constexpr std::string_view view() const { return {chars, N - 1}; }

  char chars[N] = {};
};

// A program of `Elements` elements with `Literals` characters of literal text.
template <std::size_t Elements, std::size_t Literals>
struct CompiledFormat {
  std::array<FormatElement, Elements> elements{};
  std::array<char, Literals> literals{};
  std::string_view description;

  // Wherever the interpreter asks for a program, a compiled format passes as one.
  constexpr operator FormatView() const {
    return {elements, std::string_view(literals.data(), Literals), description};
  }
};

namespace detail {

struct ProgramSize {
  std::size_t elements;
  std::size_t literals;
};

constexpr ProgramSize program_size(std::string_view description) {
  std::vector<char> literals;
  std::vector<FormatElement> elements;
  parse_format(description, literals, elements);
  return {elements.size(), literals.size()};
}

// Parses twice: once for the sizes, which become template arguments, once for the contents.
template <FixedString Description>
constexpr auto compile_format() {
  constexpr std::string_view description = Description.view();
  constexpr ProgramSize size = program_size(description);
  std::vector<char> literals;
  std::vector<FormatElement> elements;
  parse_format(description, literals, elements);
  CompiledFormat<size.elements, size.literals> out;
  for (std::size_t k = 0; k < size.elements; ++k) out.elements[k] = elements[k];
  for (std::size_t k = 0; k < size.literals; ++k) out.literals[k] = literals[k];
  out.description = description;
  return out;
}

}  // namespace detail

// One program per description, however many places name it, and its view.
template <FixedString Description>
inline constexpr auto compiled_format = detail::compile_format<Description>();
template <FixedString Description>
inline constexpr FormatView compiled_format_view = compiled_format<Description>;

namespace literals {

template <FixedString Description>
constexpr const FormatView& operator""_fmt() {
  return compiled_format_view<Description>;
}

}  // namespace literals

}  // namespace latfit::format
