// A CIF 1.1 document as read: data blocks, their save frames, items and loops, every value
// as its text with how it was written and where. Names keep the case they were written in
// and are compared without it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace latfit::cif_syntax {

enum class ValueKind : std::uint8_t {
  unquoted,
  single_quoted,
  double_quoted,
  text_field,    // between ';' lines; its line ends are LF whatever the file's
  unknown,       // an unquoted ?
  inapplicable,  // an unquoted .
};

struct Value {
  std::string text;  // without quotes or the text field's ';' lines; "?" and "." as written
  ValueKind kind = ValueKind::unquoted;
  std::size_t line = 0;    // from 1, of its first character
  std::size_t column = 0;  // from 1, in characters (a UTF-8 sequence is one)

  // '?' or '.' unquoted: no value. A quoted '?' is the text "?".
  bool is_null() const { return kind == ValueKind::unknown || kind == ValueKind::inapplicable; }
};

struct Item {
  std::string name;  // with its leading '_'
  Value value;
  std::size_t line = 0;  // of the name
};

// Rows one after another: values[row * names.size() + column].
struct Loop {
  std::vector<std::string> names;
  std::vector<Value> values;
  std::size_t line = 0;  // of loop_

  std::size_t row_count() const { return names.empty() ? 0 : values.size() / names.size(); }
  std::optional<std::size_t> column(std::string_view name) const;
  const Value& at(std::size_t row, std::size_t column) const {
    return values[row * names.size() + column];
  }
};

// The items and loops of a data block or of a save frame.
struct Frame {
  std::string code;  // without data_ or save_
  std::size_t line = 0;
  std::vector<Item> items;
  std::vector<Loop> loops;

  const Item* item(std::string_view name) const;
  const Loop* loop_with(std::string_view name) const;
  // Whether the name is an item or a loop's column here.
  bool has(std::string_view name) const { return item(name) || loop_with(name); }
};

// Save frames are kept, one level deep, as CIF 1.1 has them (in dictionaries).
struct Block : Frame {
  std::vector<Frame> save_frames;
};

struct Document {
  std::vector<Block> blocks;

  const Block* block(std::string_view name) const;
};

// Data names, block and frame codes: equal but for the case of ASCII letters.
bool same_name(std::string_view a, std::string_view b);

}  // namespace latfit::cif_syntax
