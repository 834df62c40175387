// Many short pieces appended to one string: through a pointer into room made a block at a
// time, so that a piece costs a copy rather than a call. While an Appender lives, its string
// is written only through it; it trims the string to what was written when it goes.
#pragma once

#include <cstddef>
#include <cstring>  // for memcpy
#include <string>
#include <string_view>

#include "html/html_escape.hpp"
#include "notation/number_text.hpp"

namespace latfit::html {

class Appender {
 public:
  explicit Appender(std::string& out) : out_(out), size_(out.size()) {}
  Appender(const Appender&) = delete;
  Appender& operator=(const Appender&) = delete;
  ~Appender() { out_.resize(size_); }

  // A literal: its length is known where it is written, and so is the copy.
  template <std::size_t N>
  void put(const char (&text)[N]) {
    room(N - 1);
    std::memcpy(at(), text, N - 1);
    size_ += N - 1;
  }
  void put(std::string_view text) {
    room(text.size());
    std::memcpy(at(), text.data(), text.size());
    size_ += text.size();
  }
  void put(char c) {
    room(1);
    *at() = c;
    ++size_;
  }
  void escaped(std::string_view text) {
    room(kEscapeGrowth * text.size());
    advance(write_escaped(at(), text));
  }
  void integer(long long value) {
    room(notation::kShortNumberRoom);
    advance(notation::write_integer(at(), value));
  }
  void tenths(double value) {
    room(notation::kShortNumberRoom);
    advance(notation::write_tenths(at(), value));
  }
  // As append_fixed.
  void fixed(double value, int decimals) {
    room(notation::kShortNumberRoom);
    if (char* end = notation::write_fixed_short(at(), value, decimals)) {
      advance(end);
      return;
    }
    std::string text;
    notation::append_fixed(text, value, decimals);
    put(text);
  }

 private:
  char* at() { return out_.data() + size_; }
  void advance(char* end) { size_ = static_cast<std::size_t>(end - out_.data()); }
  void room(std::size_t n) {
    if (out_.size() - size_ < n) out_.resize(size_ + n + kBlock);
  }

  static constexpr std::size_t kBlock = 8192;
  std::string& out_;
  std::size_t size_;  // what has been written; the string beyond it is room
};

}  // namespace latfit::html
