// The format-description notation: one interpreter, two directions.
// A description such as "(1X,I4,17H REFLECTIONS READ)" is parsed once into a compact
// program of elements; it then renders items into records or takes fields out of lines.
// The program's own descriptions are parsed when it is compiled (compiled_format.hpp);
// Format parses one at run time.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "format/format_program.hpp"

namespace latfit::records {
class LineReader;
}

namespace latfit::format {

// Four characters held in a 32-bit integer, its bytes in storage order, lowest first.
struct Word {
  std::int32_t bits;
};

// An output item: I takes int32, F and E take float, A takes text or a Word.
using Item = std::variant<std::int32_t, float, std::string_view, Word>;

// An input item: where a field read under I, F or A is stored.
// A text target is a fixed-length buffer (the title's 80 characters, the name's 40).
using Target = std::variant<std::int32_t*, float*, std::span<char>>;

class Format {
 public:
  // Parses the description; a malformed one throws std::invalid_argument naming the fault.
  explicit Format(std::string_view description);

  const std::vector<FormatElement>& elements() const { return elements_; }
  std::string_view description() const { return description_; }
  // The characters of every literal text, each element holding its offset and length here.
  std::string_view literals() const { return {literals_.data(), literals_.size()}; }
  // Wherever the interpreter asks for a program, a Format passes as one.
  operator FormatView() const { return {elements_, literals(), description_}; }

  Format(const Format&);
  Format& operator=(const Format&);
  Format(Format&&) noexcept;
  Format& operator=(Format&&) noexcept;
  ~Format();

 private:
  std::string description_;
  std::vector<char> literals_;
  std::vector<FormatElement> elements_;
};

// Renders the description against the items and appends the records, each ending in CR LF.
void render(std::string& out, const FormatView& format, std::span<const Item> items);
inline void render(std::string& out, const FormatView& format, std::initializer_list<Item> items) {
  render(out, format, std::span<const Item>(items.begin(), items.size()));
}
std::string render(const FormatView& format, std::span<const Item> items);
inline std::string render(const FormatView& format, std::initializer_list<Item> items) {
  return render(format, std::span<const Item>(items.begin(), items.size()));
}

enum class ReadOutcome { done, end_of_file };

// Reads one or more lines for the description and stores a field in each target in turn.
// Running into the end of the file when a new line is needed returns end_of_file when
// eof_allowed (the targets of that line and of later ones are left unchanged), and is a
// file-layer failure otherwise; so is a field that cannot be read (FileLayerError, see
// records/failure.hpp).
ReadOutcome read(records::LineReader& lines, const FormatView& format,
                 std::span<const Target> targets, bool eof_allowed);
inline ReadOutcome read(records::LineReader& lines, const FormatView& format,
                        std::initializer_list<Target> targets, bool eof_allowed) {
  return read(lines, format, std::span<const Target>(targets.begin(), targets.size()), eof_allowed);
}

}  // namespace latfit::format
