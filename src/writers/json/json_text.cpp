#include "json/json_text.hpp"

#include <array>
#include <charconv>  // for the shortest round-trip form of each number
#include <cmath>     // for isfinite
#include <cstring>   // for memcpy, memset
#include <nlohmann/json.hpp>

namespace latfit::json {
namespace {

// Printable ASCII other than '"' and '\\' stands in a JSON string as it is; the library,
// whose every call builds a value and a serializer, escapes the rest. Keys and most figures'
// names take the first way, which keeps a table of 200 rows from costing a millisecond.
constexpr std::array<bool, 256> kPlain = [] {
  std::array<bool, 256> table{};
  for (int c = 0x20; c < 0x7F; ++c) table[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
  return table;
}();

bool plain_text(std::string_view text) {
  unsigned all = 1;  // no early exit: the text is short and nearly always plain
  for (const char c : text) all &= kPlain[static_cast<unsigned char>(c)];
  return all != 0;
}

std::string escaped(std::string_view text) {
  return nlohmann::ordered_json(std::string(text))
      .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// RFC 6901: '~' and '/' in a reference token are written ~0 and ~1.
std::string pointer_token(std::string_view member) {
  std::string out;
  for (const char c : member) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

bool plain(const nlohmann::ordered_json& v) {
  return !v.is_object() && !v.is_array();
}

}  // namespace

void JsonWriter::put(std::string_view text) {
  if (text.empty()) return;  // an empty view's data may be null, which memcpy may not take
  std::memcpy(room(text.size()), text.data(), text.size());
  size_ += text.size();
}

// Straight into the text: the shortest form that reads back to the same value.
template <typename T>
void JsonWriter::put_shortest(T x) {
  constexpr std::size_t kRoom = 32;  // a double's longest form is 24 bytes
  char* at = room(kRoom);
  advance(std::to_chars(at, at + kRoom, x).ptr);
}

void JsonWriter::newline(std::size_t depth) {
  const std::size_t blanks = 2 * depth;
  char* at = room(1 + blanks);
  *at = '\n';
  std::memset(at + 1, ' ', blanks);
  size_ += 1 + blanks;
}

// What goes before a value of the innermost container: a comma after the first, then a line
// and its indentation, or a blank. Needs kSeparatorRoom at `at`; returns the end.
char* JsonWriter::separate(char* at) const {
  static constexpr char kBlanks[kIndentCopy + 1] = "                                ";
  const Frame& frame = frames_.back();
  if (frame.count > 0) *at++ = ',';
  if (frame.layout == Layout::lines) {
    const std::size_t blanks = 2 * frames_.size();
    *at++ = '\n';
    // A block of blanks copied whole is one store; the text past the indentation is room.
    if (blanks <= kIndentCopy)
      std::memcpy(at, kBlanks, kIndentCopy);
    else
      std::memset(at, ' ', blanks);
    return at + blanks;
  }
  if (frame.count > 0) *at++ = ' ';
  return at;
}

void JsonWriter::begin_value() {
  if (frames_.empty() || frames_.back().object) return;  // a member's key placed it
  advance(separate(room(kSeparatorRoom + 2 * frames_.size())));
}

JsonWriter& JsonWriter::key(const JsonName& name) {
  char* at = separate(room(kSeparatorRoom + 2 * frames_.size() + JsonName::kQuoted));
  std::memcpy(at, name.quoted(), JsonName::kQuoted);  // the padding beyond is room
  advance(at + name.quoted_size());
  frames_.back().key = name.text();
  return *this;
}

JsonWriter& JsonWriter::key_text(std::string_view name) {
  char* at = separate(room(kSeparatorRoom + 2 * frames_.size() + name.size() + 4));
  *at++ = '"';
  // Checked as it is copied: names are short and nearly always plain.
  unsigned plain = 1;
  for (const char c : name) {
    plain &= kPlain[static_cast<unsigned char>(c)];
    *at++ = c;
  }
  if (plain != 0) {
    std::memcpy(at, "\": ", 3);
    advance(at + 3);
  } else {
    advance(at - name.size() - 1);
    put(escaped(name));
    put(": ");
  }
  frames_.back().key = name;
  return *this;
}

void JsonWriter::begin(bool object, Layout layout) {
  begin_value();
  if (!frames_.empty() && frames_.back().layout == Layout::one_line) layout = Layout::one_line;
  put(object ? '{' : '[');
  frames_.push_back({object, layout, 0, {}});
}

void JsonWriter::end() {
  const Frame frame = frames_.back();
  frames_.pop_back();
  if (frame.count > 0 && frame.layout == Layout::lines) newline(frames_.size());
  put(frame.object ? '}' : ']');
  if (!frames_.empty()) end_value();
}

void JsonWriter::begin_object(Layout layout) {
  begin(true, layout);
}
void JsonWriter::end_object() {
  end();
}
void JsonWriter::begin_array(Layout layout) {
  begin(false, layout);
}
void JsonWriter::end_array() {
  end();
}

void JsonWriter::not_finite_value() {
  begin_value();
  std::string pointer;
  for (const Frame& frame : frames_)
    (pointer += '/') += frame.object ? pointer_token(frame.key) : std::to_string(frame.count);
  not_finite_.push_back(pointer);
  put("null");
  end_value();
}

void JsonWriter::number(float x) {
  if (!std::isfinite(x)) return not_finite_value();
  begin_value();
  put_shortest(x);
  end_value();
}

void JsonWriter::number(double x) {
  if (!std::isfinite(x)) return not_finite_value();
  begin_value();
  put_shortest(x);
  end_value();
}

void JsonWriter::integer(std::int64_t x) {
  begin_value();
  put_shortest(x);
  end_value();
}

void JsonWriter::string(std::string_view utf8) {
  begin_value();
  if (plain_text(utf8)) {
    char* at = room(utf8.size() + 2);
    *at = '"';
    if (!utf8.empty()) std::memcpy(at + 1, utf8.data(), utf8.size());
    at[1 + utf8.size()] = '"';
    size_ += utf8.size() + 2;
  } else {
    put(escaped(utf8));
  }
  end_value();
}

void JsonWriter::boolean(bool b) {
  begin_value();
  put(b ? std::string_view("true") : std::string_view("false"));
  end_value();
}

void JsonWriter::null() {
  begin_value();
  put("null");
  end_value();
}

void JsonWriter::value(const nlohmann::ordered_json& v) {
  using Type = nlohmann::ordered_json::value_t;
  switch (v.type()) {
    case Type::object:
      begin_object();
      for (const auto& [name, member] : v.items()) {
        key_text(name);
        value(member);
      }
      end_object();
      break;
    case Type::array: {
      bool all_plain = true;
      for (const auto& element : v) all_plain = all_plain && plain(element);
      begin_array(all_plain ? Layout::one_line : Layout::lines);
      for (const auto& element : v) value(element);
      end_array();
      break;
    }
    case Type::string:
      string(v.get_ref<const std::string&>());
      break;
    case Type::boolean:
      boolean(v.get<bool>());
      break;
    case Type::number_integer:
      integer(v.get<std::int64_t>());
      break;
    case Type::number_unsigned:
      begin_value();
      put_shortest(v.get<std::uint64_t>());
      end_value();
      break;
    case Type::number_float:
      number(v.get<double>());
      break;
    case Type::null:
    case Type::binary:  // no JSON form of its own
    case Type::discarded:
      null();
      break;
  }
}

void JsonWriter::hand_on() {
  sink_(std::string_view(out_.data(), size_));
  size_ = 0;
}

std::string JsonWriter::take() {
  put('\n');
  if (sink_) {
    hand_on();
    frames_.clear();
    not_finite_.clear();
    return {};
  }
  out_.resize(size_);
  std::string text = std::move(out_);
  out_.clear();
  size_ = 0;
  frames_.clear();
  not_finite_.clear();
  return text;
}

}  // namespace latfit::json
