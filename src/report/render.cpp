// Output direction: records are built straight into the caller's string.
#include <stdexcept>  // for invalid_argument

#include "report/format_walk.hpp"
#include "report/render_fields.hpp"

namespace latfit::report {

namespace {

// The visitor that walk drives: it turns each step of the format into text at the end of the
// caller's string. It holds references and a view, so the string, the format and the items must
// outlive it.
class RecordWriter {
 public:
  RecordWriter(std::string& out, const Format& format, std::span<const Item> items)
      : out_(out), format_(format), items_(items) {}

  // Nothing moves left, so the position is always the end of the record and X appends.
  void skip(std::int32_t n) { out_.append(static_cast<std::size_t>(n), ' '); }
  void text(std::string_view characters) { out_.append(characters); }
  bool next_record() {
    out_.append("\r\n");
    return true;
  }
  // An item whose type does not suit the letter breaks out of the switch and ends in mismatch, as
  // a float under an integer element does; no conversion is tried.
  void datum(const Format::Element& e, std::size_t index) {
    const Item& item = items_[index];
    switch (e.op) {
      case Op::integer:
        if (const auto* v = std::get_if<std::int32_t>(&item)) return put_integer(out_, e.width, *v);
        break;
      case Op::fixed:
        if (const auto* v = std::get_if<float>(&item))
          return put_fixed(out_, e.width, e.digits, *v);
        break;
      case Op::exponent:
        if (const auto* v = std::get_if<float>(&item)) {
          return put_exponent(out_, e.width, e.digits, *v);
        }
        break;
      case Op::chars:
        if (const auto* v = std::get_if<std::string_view>(&item))
          return put_chars(out_, e.width, *v);
        // A text element takes a second item type, a word of four packed characters.
        if (const auto* v = std::get_if<Word>(&item)) return put_word(e.width, *v);
        break;
      default:
        break;
    }
    mismatch(e, index);
  }

 private:
  void put_word(std::int32_t width, Word word) {
    // The lowest byte comes first: 0x44434241 gives "ABCD" whatever the host's byte order.
    const auto bits = static_cast<std::uint32_t>(word.bits);
    const char text[4] = {static_cast<char>(bits & 0xffU), static_cast<char>(bits >> 8 & 0xffU),
                          static_cast<char>(bits >> 16 & 0xffU), static_cast<char>(bits >> 24)};
    put_chars(out_, width, std::string_view(text, 4));
  }

  [[noreturn]] void mismatch(const Format::Element& e, std::size_t index) const {
    // Indexed by the variant's index, so the order must follow the alternatives of Item.
    static constexpr const char* kKinds[] = {"an integer", "a real", "a text", "a word"};
    throw std::invalid_argument("format description \"" + std::string(format_.description()) +
                                "\": item " + std::to_string(index + 1) + " is " +
                                kKinds[items_[index].index()] + ", which " + element_name(e) +
                                " cannot write");
  }

  std::string& out_;
  const Format& format_;
  std::span<const Item> items_;
};

}  // namespace

// Appends to what the string already holds. When an item does not fit, the exception leaves the
// fields written so far in place.
void render(std::string& out, const Format& format, std::span<const Item> items) {
  RecordWriter writer(out, format, items);
  walk(format, items.size(), writer);
  // The last record gets its line end here; earlier ones got theirs from next_record.
  out.append("\r\n");
}

std::string render(const Format& format, std::span<const Item> items) {
  std::string out;
  render(out, format, items);
  return out;
}

}  // namespace latfit::report
