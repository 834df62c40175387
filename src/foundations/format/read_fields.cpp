// Input direction: fields are taken out of the lines of a LineReader.
#include <stdexcept>  // for invalid_argument

#include "fields/input_numbers.hpp"
#include "format/format.hpp"
#include "format/format_walk.hpp"
#include "records/failure.hpp"
#include "records/line_reader.hpp"

namespace latfit::format {

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

// The field's text as the failure report quotes it: a control byte would cut the report
// short (NUL) or act on the terminal (ESC), so bytes outside printable ASCII show as \xNN.
void append_printable(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      out.push_back(c);
    } else {
      out.append({'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]});
    }
  }
}

class FieldReader {
 public:
  FieldReader(records::LineReader& lines, const FormatView& format, std::span<const Target> targets,
              bool eof_allowed)
      : lines_(lines),
        description_(format.description),
        targets_(targets),
        eof_allowed_(eof_allowed) {}

  bool at_end() const { return at_end_; }

  void skip(std::int32_t n) { column_ += static_cast<std::size_t>(n); }
  void text(std::string_view characters) { column_ += characters.size(); }
  bool next_record() {
    const std::optional<std::string_view> line = lines_.next();
    if (!line) {
      if (!eof_allowed_) {
        records::fail_file_layer(
            lines_.name() + ", line " + std::to_string(lines_.line_number() + 1) +
            ": the file ends before this line (needed for " + std::string(description_) + ")");
      }
      at_end_ = true;
      return false;
    }
    line_ = *line;
    column_ = 0;
    return true;
  }

  void datum(const FormatElement& e, std::size_t index) {
    const Target& target = targets_[index];
    switch (e.op) {
      case Op::integer:
        if (auto* const* p = std::get_if<std::int32_t*>(&target)) {
          const Field f = numeric_field(e.width);
          check(fields::read_integer(f.text, **p), f, e, "an integer");
          return;
        }
        break;
      case Op::fixed:
      case Op::exponent:
        if (auto* const* p = std::get_if<float*>(&target)) {
          const Field f = numeric_field(e.width);
          check(fields::read_real(f.text, e.digits, **p), f, e, "a number");
          return;
        }
        break;
      case Op::chars:
        if (const auto* p = std::get_if<std::span<char>>(&target)) return characters(e.width, *p);
        break;
      default:
        break;
    }
    static constexpr const char* kKinds[] = {"an integer", "a real", "a text"};
    throw std::invalid_argument("format description \"" + std::string(description_) +
                                "\": target " + std::to_string(index + 1) + " is " +
                                kKinds[target.index()] + ", which " + element_name(e) +
                                " cannot read");
  }

 private:
  struct Field {
    std::string_view text;
    std::size_t first, last;  // 1-based columns read, the ending comma not included
  };

  // The next `width` columns, or those up to a comma within them; the part beyond the end
  // of the line reads as blanks, which the numeric fields ignore anyway.
  Field numeric_field(std::int32_t width) {
    const std::size_t start = column_;
    const std::size_t end = start + static_cast<std::size_t>(width);
    std::string_view text;
    if (start < line_.size()) text = line_.substr(start, end - start);
    const std::size_t comma = text.find(',');
    if (comma != std::string_view::npos) {
      text = text.substr(0, comma);
      column_ = start + comma + 1;
      return {text, start + 1, start + comma};
    }
    column_ = end;
    return {text, start + 1, end};
  }

  void check(fields::FieldStatus status, const Field& f, const FormatElement& e,
             const char* kind) const {
    if (status != fields::FieldStatus::ok) [[unlikely]]
      fail(status, f, e, kind);
  }

  [[noreturn, gnu::noinline]] void fail(fields::FieldStatus status, const Field& f,
                                        const FormatElement& e, const char* kind) const {
    std::string where = lines_.name() + ", line " + std::to_string(lines_.line_number());
    where += f.first == f.last
                 ? ", column " + std::to_string(f.first)
                 : ", columns " + std::to_string(f.first) + "-" + std::to_string(f.last);
    std::string found(1, '"');
    append_printable(found, trimmed(f.text));
    found.push_back('"');
    if (status == fields::FieldStatus::out_of_range) {
      records::fail_file_layer(where + ": " + found + " is outside the 32-bit integer range (" +
                               element_name(e) + ")");
    }
    records::fail_file_layer(where + ": " + found + " is not " + kind + " (" + element_name(e) +
                             ")");
  }

  // Aw into L characters: the rightmost L of the w columns, or the w columns and blanks.
  void characters(std::int32_t width, std::span<char> out) {
    const std::size_t w = width == 0 ? out.size() : static_cast<std::size_t>(width);
    const std::size_t from = w > out.size() ? column_ + w - out.size() : column_;
    const std::size_t taken = w < out.size() ? w : out.size();
    for (std::size_t k = 0; k < out.size(); ++k) {
      const std::size_t p = from + k;
      out[k] = k < taken && p < line_.size() ? line_[p] : ' ';
    }
    column_ += w;
  }

  records::LineReader& lines_;
  std::string_view description_;  // for messages
  std::span<const Target> targets_;
  bool eof_allowed_;
  bool at_end_ = false;
  std::string_view line_;
  std::size_t column_ = 0;
};

}  // namespace

ReadOutcome read(records::LineReader& lines, const FormatView& format,
                 std::span<const Target> targets, bool eof_allowed) {
  FieldReader reader(lines, format, targets, eof_allowed);
  // Every statement reads at least its first line, even with nothing to store.
  if (reader.next_record()) walk(format, targets.size(), reader);
  return reader.at_end() ? ReadOutcome::end_of_file : ReadOutcome::done;
}

}  // namespace latfit::format
