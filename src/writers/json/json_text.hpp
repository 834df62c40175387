// A JSON text written front to back. nlohmann-json holds every number as a double, so a float
// of the run, 0.1f, would come out as 0.10000000149011612: here each number is written from
// its own type, the shortest form that reads back to the same float or double (std::to_chars),
// while keys and strings go through nlohmann-json's escaping. NaN and infinity, which JSON
// lacks, are written as null and the place of each is kept as a JSON pointer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace latfit::json {

// A member's name known when the program is compiled, checked then to need no escaping, and
// kept quoted with its colon, so that writing it is one copy of a fixed size.
class JsonName {
 public:
  static constexpr std::size_t kLongest = 36;

  template <std::size_t N>
  consteval JsonName(const char (&name)[N])  // implicit: made from the literals it names
      : JsonName(std::string_view(name, N - 1)) {
    static_assert(N - 1 <= kLongest, "a JSON member name longer than JsonName keeps");
  }
  // From a name of a table, such as the cell parameters'.
  consteval explicit JsonName(std::string_view name) : text_(name) {
    if (name.size() > kLongest) throw "a JSON member name longer than JsonName keeps";
    quoted_[0] = '"';
    for (std::size_t i = 0; i < name.size(); ++i) {
      const char c = name[i];
      if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') throw "a name that needs escaping";
      quoted_[i + 1] = c;
    }
    const std::size_t n = name.size() + 1;
    quoted_[n] = '"', quoted_[n + 1] = ':', quoted_[n + 2] = ' ';
  }

  constexpr std::string_view text() const { return text_; }
  // The name in quotes, then ": ", padded to kQuoted bytes.
  static constexpr std::size_t kQuoted = kLongest + 4;
  const char* quoted() const { return quoted_; }
  std::size_t quoted_size() const { return text_.size() + 4; }

 private:
  std::string_view text_;
  char quoted_[kQuoted] = {};
};

class JsonWriter {
 public:
  // A container on lines of its own, indented by two blanks a level, or on one line (and
  // whatever it holds with it).
  enum class Layout { lines, one_line };

  // Takes the text in pieces as it is made.
  using Sink = std::function<void(std::string_view)>;

  // `expected_size`: bytes to reserve, so that a long text is not copied as it grows.
  explicit JsonWriter(std::size_t expected_size = 0) {
    out_.reserve(expected_size);
    frames_.reserve(8);
  }
  // The text handed to `sink` a piece of some kPiece bytes at a time, so that a long one
  // never lies whole in memory: each page it would fill costs a page fault.
  explicit JsonWriter(Sink sink) : sink_(std::move(sink)) {
    out_.reserve(kPiece + kBlock);
    frames_.reserve(8);
  }

  void begin_object(Layout layout = Layout::lines);
  void end_object();
  void begin_array(Layout layout = Layout::lines);
  void end_array();
  // The next member's name; the value follows: w.key("a").number(a).
  JsonWriter& key(const JsonName& name);
  // A name made at run time, escaped where it needs to be. It is kept, not copied, until the
  // value that follows is written.
  JsonWriter& key_text(std::string_view name);

  void number(float x);
  void number(double x);
  void integer(std::int64_t x);
  // Bytes that are not UTF-8 come out as U+FFFD; decode card text first.
  void string(std::string_view utf8);
  void boolean(bool b);
  void null();
  // A value built with nlohmann-json, by the same rules: objects on lines, arrays of plain
  // values on one line.
  void value(const nlohmann::ordered_json& v);

  // The JSON pointers (RFC 6901) of the nulls written for NaN and infinity, in order.
  const std::vector<std::string>& not_finite() const { return not_finite_; }

  // The text, ending in a line feed; the writer is empty afterwards. With a sink, the rest
  // of the text goes to it and the string returned is empty.
  std::string take();

 private:
  struct Frame {
    bool object;
    Layout layout;
    std::size_t count = 0;  // of values written; in an array, the index of the next
    std::string_view key;   // in an object, of the value being written
  };

  // The text is written through a pointer into room made a block at a time (as Appender
  // does): a piece costs a copy rather than a call.
  char* room(std::size_t n) {
    if (sink_ && size_ >= kPiece) hand_on();
    if (out_.size() - size_ < n) out_.resize(size_ + n + kBlock);
    return out_.data() + size_;
  }
  void hand_on();
  void advance(const char* end) { size_ = static_cast<std::size_t>(end - out_.data()); }
  void put(char c) { *room(1) = c, ++size_; }
  // Indentation up to this many blanks is copied as one block.
  static constexpr std::size_t kIndentCopy = 32;
  static constexpr std::size_t kSeparatorRoom = 2 + kIndentCopy;
  char* separate(char* at) const;
  void put(std::string_view text);
  template <typename T>
  void put_shortest(T x);

  void begin_value();
  void end_value() {
    if (!frames_.empty()) ++frames_.back().count;
  }
  void begin(bool object, Layout layout);
  void end();
  void not_finite_value();
  void newline(std::size_t depth);

  static constexpr std::size_t kBlock = 8192;
  static constexpr std::size_t kPiece = 16384;
  Sink sink_;
  std::string out_;  // the text up to size_; room beyond it
  std::size_t size_ = 0;
  std::vector<Frame> frames_;
  std::vector<std::string> not_finite_;
};

}  // namespace latfit::json
