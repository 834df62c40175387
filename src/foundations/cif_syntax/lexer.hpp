// The tokens of CIF 1.1 text: block and frame headers, loop_, data names and values.
// Comments and white space are skipped; a fault is thrown as a Fault.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "cif_syntax/document.hpp"
#include "cif_syntax/error.hpp"

namespace latfit::cif_syntax {

enum class TokenKind {
  end,
  data_block,  // text: the block code
  save_begin,  // text: the frame code
  save_end,
  loop,
  name,
  value,
};

struct Token {
  TokenKind kind = TokenKind::end;
  Value value;  // text, kind and position; for a header or a name its text
};

class Lexer {
 public:
  // The bytes after any byte-order mark.
  explicit Lexer(std::string_view bytes) : text_(bytes) {}

  Token next();

 private:
  char peek(std::size_t ahead = 0) const {
    return position_ + ahead < text_.size() ? text_[position_ + ahead] : '\0';
  }
  bool at_end() const { return position_ >= text_.size(); }
  bool at_blank() const;
  void skip_blanks_and_comments();
  void step();
  void step_line_end();
  // A UTF-8 sequence or one allowed ASCII byte where text may hold it (quotes, text fields,
  // comments); a control byte or broken UTF-8 is a fault.
  std::size_t text_character_length() const;
  void take_text_character(std::string& out);
  [[noreturn]] void fail(std::size_t line, std::size_t column, std::string message) const;
  [[noreturn]] void fail_here(std::string message) const {
    fail(line_, column_, std::move(message));
  }

  Value quoted(char quote);
  Value text_field();
  Token bare_word();

  std::string_view text_;
  std::size_t position_ = 0;
  std::size_t line_ = 1;
  std::size_t column_ = 1;
};

}  // namespace latfit::cif_syntax
