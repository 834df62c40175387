/*
 * Cuts CIF text into tokens, one for each call of next(). It skips blanks and comments, notes
 * where the token starts, then picks a reader from the first character: a text field, a quoted
 * value or a bare word. The readers share one position, line and column, which must move forward
 * together, because the column decides whether a ';' opens a text field as well as where a fault
 * is reported. A fault is thrown as a Fault and ends the token being read.
 */
#include "cif_syntax/lexer.hpp"

#include <utility>

#include "text/printable.hpp"

namespace latfit::cif_syntax {
namespace {

bool is_line_end(char c) {
  return c == '\n' || c == '\r';
}

bool is_blank(char c) {
  return c == ' ' || c == '\t' || is_line_end(c);
}

bool is_continuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// The length of the UTF-8 sequence at the start of `s`, or 0 when it is not one: no overlong
// forms, no surrogates, nothing beyond U+10FFFF.
std::size_t utf8_length(std::string_view s) {
  // Reading past the end gives 0, which is outside the range of a continuation byte, so a sequence
  // cut short by the end of the text is rejected.
  const auto byte = [&s](std::size_t k) {
    return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u;
  };
  const unsigned lead = byte(0);
  std::size_t length = 0;
  unsigned low = 0x80, high = 0xBF;  // the second byte's range
  // C0 and C1 are left out because they could only begin overlong forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // The second byte's range is narrowed for the leads that need it: E0 80 would be overlong, ED
    // A0 would begin a surrogate, and further down F0 80 is overlong and F4 90 is beyond U+10FFFF.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k)
    if (!is_continuation(static_cast<unsigned char>(byte(k)))) return 0;
  return length;
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The prefix must be given in lower case, since only the word's letters are lowered.
bool starts_with_word(std::string_view word, std::string_view prefix) {
  if (word.size() < prefix.size()) return false;
  for (std::size_t k = 0; k < prefix.size(); ++k)
    if (lower(word[k]) != prefix[k]) return false;
  return true;
}

std::string shown_byte(char c) {
  return text::printable(std::string_view(&c, 1));
}

}  // namespace

void Lexer::fail(std::size_t line, std::size_t column, std::string message) const {
  throw Fault{line, column, std::move(message)};
}

bool Lexer::at_blank() const {
  return at_end() || is_blank(peek());
}

void Lexer::step() {
  // Continuation bytes do not count, so the column is in characters: a two-byte letter moves it by
  // one.
  if (!is_continuation(static_cast<unsigned char>(text_[position_]))) ++column_;
  ++position_;
}

// LF, CR LF and a lone CR each end a line.
void Lexer::step_line_end() {
  if (peek() == '\r' && peek(1) == '\n') ++position_;
  ++position_;
  ++line_;
  column_ = 1;
}

// Gives the byte length of the character here and faults on one that CIF text cannot hold. Callers
// test for the end of the text and for line ends first, as those are not characters of a line.
std::size_t Lexer::text_character_length() const {
  const char c = peek();
  const auto byte = static_cast<unsigned char>(c);
  if (c == '\t' || text::is_printable(c)) return 1;
  if (byte < 0x80)
    fail_here("a control byte " + shown_byte(c) +
              ", which CIF allows nowhere (only tab and line ends)");
  const std::size_t length = utf8_length(text_.substr(position_));
  if (length == 0) fail_here("a byte " + shown_byte(c) + " that is not part of UTF-8 text");
  return length;
}

void Lexer::take_text_character(std::string& out) {
  const std::size_t length = text_character_length();
  out.append(text_.substr(position_, length));
  position_ += length;
  // The whole sequence was taken at once, so it counts as one column whatever its length in bytes.
  ++column_;
}

void Lexer::skip_blanks_and_comments() {
  while (!at_end()) {
    const char c = peek();
    if (c == ' ' || c == '\t') {
      step();
    } else if (is_line_end(c)) {
      step_line_end();
    } else if (c == '#') {
      while (!at_end() && !is_line_end(peek())) {
        // Comments are dropped, but their characters are still checked, so a control byte or
        // broken UTF-8 inside one is a fault.
        position_ += text_character_length();
        ++column_;
      }
    } else {
      return;
    }
  }
}

Token Lexer::next() {
  skip_blanks_and_comments();
  Token token;
  // Set after the blanks are skipped, so that the token at the end of the text also carries its
  // position.
  token.value.line = line_;
  token.value.column = column_;
  if (at_end()) return token;
  const char c = peek();
  // A ';' further along the line does not open a text field; it begins a bare word.
  if (c == ';' && column_ == 1) {
    token.kind = TokenKind::value;
    token.value = text_field();
  } else if (c == '\'' || c == '"') {
    token.kind = TokenKind::value;
    token.value = quoted(c);
  } else {
    token = bare_word();
  }
  return token;
}

// CIF 1.1: a quote closes the value only where a blank or the end of the text follows it,
// so 'it's' is the text it's. The value ends on its line.
Value Lexer::quoted(char quote) {
  Value value;
  value.kind = quote == '\'' ? ValueKind::single_quoted : ValueKind::double_quoted;
  value.line = line_;
  value.column = column_;
  step();
  while (true) {
    if (at_end() || is_line_end(peek()))
      fail(value.line, value.column,
           std::string("an unterminated quoted value: no closing ") + quote +
               " followed by a blank on its line");
    // In 'a' b' the quote after a is followed by a blank and closes the value, leaving b' to be
    // read as the next token. The end of the text is tested before looking one character ahead.
    if (peek() == quote && (position_ + 1 == text_.size() || is_blank(peek(1)))) {
      step();
      return value;
    }
    take_text_character(value.text);
  }
}

// From a ';' at the start of a line to the next line that begins with ';'. The value is what
// lies between, without the line end before the closing ';'.
Value Lexer::text_field() {
  Value value;
  value.kind = ValueKind::text_field;
  value.line = line_;
  value.column = 1;
  step();
  while (true) {
    if (at_end())
      fail(value.line, 1, "an unterminated text field: no line beginning with ';' closes it");
    if (is_line_end(peek())) {
      // The line end is consumed before the next line's first character is looked at. Only when
      // that is not ';' does the line end join the value, as LF: the lines ";a", "b" and ";" give
      // "a", LF, "b".
      step_line_end();
      if (peek() == ';') {
        step();
        // The closing ';' must stand apart from what follows, so ";x" at the start of a line
        // inside a text field is a fault and not part of the value.
        if (!at_blank())
          fail_here("text after the ';' that closes the text field of line " +
                    std::to_string(value.line));
        return value;
      }
      value.text += '\n';
      continue;
    }
    take_text_character(value.text);
  }
}

Token Lexer::bare_word() {
  Token token;
  token.value.line = line_;
  token.value.column = column_;
  const std::size_t start = position_;
  // next() calls this on a character that is not blank, so the word has at least one character and
  // front() below is valid.
  while (!at_blank()) {
    const char c = peek();
    if (static_cast<unsigned char>(c) >= 0x80) {
      // Both cases are faults; the test only separates bytes that are not UTF-8 from a valid
      // character in the wrong place.
      if (utf8_length(text_.substr(position_)) == 0)
        fail_here("a byte " + shown_byte(c) + " that is not part of UTF-8 text");
      fail_here(
          "a character beyond ASCII outside quotes: CIF 1.1 allows one only in a quoted value, "
          "a text field or a comment");
    }
    if (!text::is_printable(c))
      fail_here("a control byte " + shown_byte(c) +
                ", which CIF allows nowhere (only tab and line ends)");
    step();
  }
  const std::string_view word = text_.substr(start, position_ - start);
  // Reports the fault at the word's start, since the position is already past its end. It throws,
  // so the branches below do not continue after calling it.
  const auto reserved = [&token, this, word](std::string why) {
    fail(token.value.line, token.value.column, "'" + std::string(word) + "': " + why);
  };
  if (word.front() == '_') {
    if (word.size() == 1) reserved("a data name needs a character after its '_'");
    token.kind = TokenKind::name;
    token.value.text = word;
  } else if (starts_with_word(word, "data_")) {
    if (word.size() == 5) reserved("data_ needs a block code, as in data_sample");
    token.kind = TokenKind::data_block;
    token.value.text = word.substr(5);
  } else if (starts_with_word(word, "save_")) {
    // save_ alone closes a frame and save_ with a code opens one; for the closing form substr(5)
    // is the empty text.
    token.kind = word.size() == 5 ? TokenKind::save_end : TokenKind::save_begin;
    token.value.text = word.substr(5);
  } else if (starts_with_word(word, "loop_")) {
    // The prefix test also matches longer words such as loop_x, which are refused here rather than
    // read as values.
    if (word.size() > 5) reserved("a value cannot begin with the reserved word loop_: quote it");
    token.kind = TokenKind::loop;
  } else if (starts_with_word(word, "global_")) {
    reserved("global_ belongs to STAR files, not to CIF 1.1, which has no global blocks");
  } else if (starts_with_word(word, "stop_")) {
    reserved("stop_ belongs to STAR files, not to CIF 1.1, which has no nested loops");
  } else if (word.front() == '$') {
    reserved("a value cannot begin with '$', which CIF 1.1 keeps for frame references: quote it");
  } else if (word.front() == '[' || word.front() == ']') {
    reserved("a value cannot begin with '[' or ']', which CIF 1.1 reserves: quote it");
  } else {
    token.kind = TokenKind::value;
    token.value.text = word;
    // Only a bare ? or . becomes a null kind; quoted() sets its own kind, so '?' in quotes stays
    // text.
    token.value.kind = word == "?"   ? ValueKind::unknown
                       : word == "." ? ValueKind::inapplicable
                                     : ValueKind::unquoted;
  }
  return token;
}

}  // namespace latfit::cif_syntax
