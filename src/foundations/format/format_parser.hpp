// The parser of format descriptions, written for constant evaluation as well as for run
// time: the same code builds a Format's program and a compiled format's (compiled_format.hpp).
// Included by those two only. clang 14 cannot evaluate libstdc++'s std::string in a constant
// expression, so the literals are gathered in a vector and strings are built only to fail.
#pragma once

#include <algorithm>  // for max, min
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "format/format_program.hpp"

namespace latfit::format::detail {

// Throws std::invalid_argument naming the description, the character (from 1) and the fault.
[[noreturn]] void fail_format_description(std::string_view description, std::size_t at,
                                          std::string_view what);

// Widths, counts and repeats above this are taken as a typing error, not as a request
// for a field of a million positions.
inline constexpr std::int32_t kLargestNumber = 1000000;

// A small state machine over the text: the state says what the last entry was, which
// decides what may follow it.
class Parser {
 public:
  constexpr Parser(std::string_view text, std::vector<char>& literals,
                   std::vector<FormatElement>& elements)
      : s_(text), literals_(literals), out_(elements) {}

  constexpr void run();

 private:
  enum class After { open, comma, slash, element };

  // Not constexpr: a malformed description met during constant evaluation stops the
  // compilation here.
  [[noreturn]] void fail(std::size_t at, std::string_view what) const {
    fail_format_description(s_, at, what);
  }
  constexpr void skip_blanks() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
  }
  // An unsigned number whose digits may have blanks between them; -1 when there is none.
  constexpr std::int32_t number();
  constexpr std::int32_t positive(std::int32_t n, std::size_t at, std::string_view what) const {
    if (n < 1) fail(at, std::string(what) + " must be at least 1");
    return n;
  }
  constexpr void element(std::size_t start, std::int32_t count);
  constexpr void quoted(std::size_t start);
  constexpr void finish();
  constexpr void check_unrolled_size() const;

  std::string_view s_;
  std::vector<char>& literals_;
  std::vector<FormatElement>& out_;
  std::size_t i_ = 0;
  int depth_ = 1;
  std::int32_t open_[kMaxNesting] = {};
  std::int32_t last_outer_group_ = -1;
};

constexpr std::int32_t Parser::number() {
  const std::size_t start = i_;
  std::int32_t n = -1;
  while (i_ < s_.size()) {
    const char c = s_[i_];
    if (c >= '0' && c <= '9') {
      const std::int32_t digit = c - '0';
      n = n < 0 ? digit : n * 10 + digit;  // n <= kLargestNumber, so this cannot overflow
      if (n > kLargestNumber) {
        fail(start, "the number is larger than " + std::to_string(kLargestNumber));
      }
      ++i_;
    } else if ((c == ' ' || c == '\t') && n >= 0) {
      ++i_;
    } else {
      break;
    }
  }
  return n;
}

constexpr void Parser::run() {
  skip_blanks();
  if (i_ >= s_.size() || s_[i_] != '(') fail(i_, "a format description begins with '('");
  ++i_;
  After state = After::open;
  for (;;) {
    skip_blanks();
    if (i_ >= s_.size()) fail(i_, "the closing ')' is missing");
    const char c = s_[i_];
    if (c == ',') {
      if (state == After::open || state == After::comma)
        fail(i_, "an element is missing before ','");
      state = After::comma;
      ++i_;
    } else if (c == '/') {
      out_.push_back({.op = Op::slash});
      state = After::slash;
      ++i_;
    } else if (c == ')') {
      if (state == After::comma) fail(i_, "an element is missing before ')'");
      ++i_;
      if (depth_ == 1) return finish();
      const std::int32_t open = open_[--depth_];
      out_[static_cast<std::size_t>(open)].link = static_cast<std::int32_t>(out_.size());
      out_.push_back({.op = Op::group_close, .link = open});
      state = After::element;
    } else {
      if (state == After::element) fail(i_, "a ',' is missing before this element");
      const std::size_t start = i_;
      const std::int32_t count = number();
      skip_blanks();
      element(start, count);
      state = out_.back().op == Op::group_open ? After::open : After::element;
    }
  }
}

constexpr void Parser::element(std::size_t start, std::int32_t count) {
  if (i_ >= s_.size()) fail(i_, "the closing ')' is missing");
  const char c = s_[i_];
  const char letter = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  const auto repeat = [&] { return count < 0 ? 1 : positive(count, start, "a repeat count"); };
  FormatElement e{.op = Op::skip};
  if (c == '(') {
    e.repeat = repeat();
    if (depth_ == kMaxNesting) fail(i_, "parentheses nested too deeply");
    e.op = Op::group_open;
    const auto index = static_cast<std::int32_t>(out_.size());
    if (depth_ == 1) last_outer_group_ = index;
    open_[depth_++] = index;
    ++i_;
    out_.push_back(e);
    return;
  }
  if (c == '\'') {
    if (count >= 0) fail(start, "a quoted text takes no count");
    return quoted(start);
  }
  if (letter == 'H' || letter == 'X') {
    if (count < 0) fail(i_, std::string(1, letter) + " needs a count before it");
    if (count < 1) fail(start, std::string("the count of ") + letter + " must be at least 1");
    e.width = count;
    ++i_;
    if (letter == 'X') {
      out_.push_back(e);
      return;
    }
    if (s_.size() - i_ < static_cast<std::size_t>(count)) {
      fail(start, "the text of " + std::to_string(count) + "H runs past the end");
    }
    e.op = Op::text;
    e.link = static_cast<std::int32_t>(literals_.size());
    const std::string_view text = s_.substr(i_, static_cast<std::size_t>(count));
    literals_.insert(literals_.end(), text.begin(), text.end());
    i_ += static_cast<std::size_t>(count);
    out_.push_back(e);
    return;
  }
  if (letter != 'I' && letter != 'F' && letter != 'E' && letter != 'A') {
    if (count >= 0 && (c == ',' || c == '/' || c == ')')) {
      fail(start, "a number must be followed by an element");
    }
    fail(i_, std::string("unknown element '") + c + "'");
  }
  e.repeat = repeat();
  ++i_;
  skip_blanks();
  const std::size_t width_at = i_;
  const std::int32_t width = number();
  if (letter == 'A') {
    e.op = Op::chars;
    e.width = width < 0 ? 0 : positive(width, width_at, "a width");
    out_.push_back(e);
    return;
  }
  if (width < 0) fail(width_at, std::string(1, letter) + " needs a width");
  e.width = positive(width, width_at, "a width");
  if (letter == 'I') {
    e.op = Op::integer;
    out_.push_back(e);
    return;
  }
  e.op = letter == 'F' ? Op::fixed : Op::exponent;
  skip_blanks();
  if (i_ >= s_.size() || s_[i_] != '.') {
    fail(i_, std::string(1, letter) + std::to_string(width) + " needs '.' and a digit count");
  }
  ++i_;
  skip_blanks();
  const std::size_t digits_at = i_;
  e.digits = number();
  if (e.digits < 0) fail(digits_at, "a digit count is missing after '.'");
  out_.push_back(e);
}

constexpr void Parser::quoted(std::size_t start) {
  FormatElement e{.op = Op::text, .link = static_cast<std::int32_t>(literals_.size())};
  ++i_;
  for (;;) {
    if (i_ >= s_.size()) fail(start, "the quoted text has no closing apostrophe");
    if (s_[i_] == '\'') {
      if (i_ + 1 < s_.size() && s_[i_ + 1] == '\'') {
        literals_.push_back('\'');
        i_ += 2;
        continue;
      }
      ++i_;
      break;
    }
    literals_.push_back(s_[i_++]);
  }
  e.width = static_cast<std::int32_t>(literals_.size()) - e.link;
  out_.push_back(e);
}

constexpr void Parser::finish() {
  skip_blanks();
  if (i_ < s_.size()) fail(i_, "text after the closing ')'");
  check_unrolled_size();
  FormatElement end{.op = Op::end, .link = last_outer_group_ < 0 ? 0 : last_outer_group_};
  for (std::size_t k = static_cast<std::size_t>(end.link); k < out_.size(); ++k) {
    if (is_data(out_[k].op)) end.reversion_has_data = true;
  }
  out_.push_back(end);
}

// Repeats multiply, so each number being within bounds is not enough: "(1000(1000(1000X)))"
// would ask for a record of a thousand million blanks. The positions and records of one pass
// through the description, unrolled, are held to the same bound.
constexpr void Parser::check_unrolled_size() const {
  constexpr std::uint64_t kLimit = kLargestNumber;
  std::uint64_t sum[kMaxNesting + 1] = {};
  int depth = 0;
  const auto add = [&](std::uint64_t n) { sum[depth] = std::min(sum[depth] + n, kLimit + 1); };
  for (const FormatElement& e : out_) {
    const auto width = static_cast<std::uint64_t>(e.width);
    const auto repeat = static_cast<std::uint64_t>(e.repeat);
    switch (e.op) {
      case Op::group_open:
        sum[++depth] = 0;
        break;
      case Op::group_close: {
        const std::uint64_t inner = sum[depth--];
        add(inner * static_cast<std::uint64_t>(out_[static_cast<std::size_t>(e.link)].repeat));
        break;
      }
      case Op::skip:
      case Op::text:
        add(width);
        break;
      case Op::slash:
        add(1);
        break;
      default:
        if (is_data(e.op)) add(repeat * std::max<std::uint64_t>(width, 1));
        break;
    }
  }
  if (sum[0] > kLimit) {
    fail(s_.size() - 1, "unrolled, the description covers more than " +
                            std::to_string(kLargestNumber) + " positions");
  }
}

// Appends the description's program to `elements` and its literal characters to `literals`.
constexpr void parse_format(std::string_view description, std::vector<char>& literals,
                            std::vector<FormatElement>& elements) {
  Parser(description, literals, elements).run();
}

}  // namespace latfit::format::detail
