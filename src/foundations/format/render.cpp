// Output direction: records are built in a block on the stack and appended to the caller's
// string a block at a time, or handed to a channel straight from the block.
#include <stdexcept>  // for invalid_argument

#include "fields/blanks.hpp"
#include "fields/output_fields.hpp"
#include "format/format.hpp"
#include "format/format_walk.hpp"
#include "format/write.hpp"
#include "records/channel.hpp"

namespace latfit::format {

namespace {

class RecordWriter {
 public:
  RecordWriter(std::string& out, const FormatView& format, std::span<const Item> items)
      : out_(out), description_(format.description), items_(items) {}
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;
  ~RecordWriter() = default;

  // Nothing moves left, so the position is always the end of the record and X appends.
  void skip(std::int32_t n) {
    emit(n, [n](char* p) {
      fields::put_blanks(p, n);
      return p + n;
    });
  }
  void text(std::string_view characters) {
    emit(static_cast<std::int32_t>(characters.size()),
         [characters](char* p) { return fields::put_chars(p, 0, characters); });
  }
  bool next_record() {
    emit(2, [](char* p) {
      p[0] = '\r';
      p[1] = '\n';
      return p + 2;
    });
    return true;
  }
  void datum(const FormatElement& e, std::size_t index) {
    const Item& item = items_[index];
    const std::int32_t w = e.width;
    switch (e.op) {
      case Op::integer:
        if (const auto* v = std::get_if<std::int32_t>(&item))
          return emit(w, [w, v](char* p) { return fields::put_integer(p, w, *v); });
        break;
      case Op::fixed:
        if (const auto* v = std::get_if<float>(&item))
          return emit(w, [w, v, &e](char* p) { return fields::put_fixed(p, w, e.digits, *v); });
        break;
      case Op::exponent:
        if (const auto* v = std::get_if<float>(&item))
          return emit(w, [w, v, &e](char* p) { return fields::put_exponent(p, w, e.digits, *v); });
        break;
      case Op::chars:
        if (const auto* v = std::get_if<std::string_view>(&item)) {
          const auto n = w == 0 ? static_cast<std::int32_t>(v->size()) : w;
          return emit(n, [w, v](char* p) { return fields::put_chars(p, w, *v); });
        }
        if (const auto* v = std::get_if<Word>(&item)) {
          const auto n = w == 0 ? 4 : w;
          return emit(n, [w, v](char* p) { return put_word(p, w, *v); });
        }
        break;
      default:
        break;
    }
    mismatch(e, index);
  }

  // What is still in the block.
  std::string_view unflushed() const {
    return {block_, static_cast<std::size_t>(cursor_ - block_)};
  }

  // Appends what is still in the block.
  void flush() {
    out_.append(block_, static_cast<std::size_t>(cursor_ - block_));
    cursor_ = block_;
  }

 private:
  static constexpr std::int32_t kBlock = 1024;

  // Writes `n` characters with put(p), which returns p + n: into the block while they fit,
  // otherwise straight into the string.
  template <class Put>
  void emit(std::int32_t n, Put put) {
    if (n > block_ + kBlock - cursor_) return emit_after_flush(n, put);
    cursor_ = put(cursor_);
  }

  // Out of line and cold: inlined, each kind of field would carry its own copy of the flush
  // and of the string's resize, code in the walk that a run almost never executes.
  template <class Put>
  [[gnu::noinline, gnu::cold]] void emit_after_flush(std::int32_t n, Put put) {
    flush();
    if (n > kBlock) {
      const std::size_t start = out_.size();
      out_.resize(start + static_cast<std::size_t>(n));
      put(out_.data() + start);
      return;
    }
    cursor_ = put(cursor_);
  }

  static char* put_word(char* p, std::int32_t width, Word word) {
    const auto bits = static_cast<std::uint32_t>(word.bits);
    const char text[4] = {static_cast<char>(bits & 0xffU), static_cast<char>(bits >> 8 & 0xffU),
                          static_cast<char>(bits >> 16 & 0xffU), static_cast<char>(bits >> 24)};
    return fields::put_chars(p, width, std::string_view(text, 4));
  }

  [[noreturn]] void mismatch(const FormatElement& e, std::size_t index) const {
    static constexpr const char* kKinds[] = {"an integer", "a real", "a text", "a word"};
    throw std::invalid_argument("format description \"" + std::string(description_) + "\": item " +
                                std::to_string(index + 1) + " is " + kKinds[items_[index].index()] +
                                ", which " + element_name(e) + " cannot write");
  }

  std::string& out_;
  std::string_view description_;  // for messages
  std::span<const Item> items_;
  char block_[kBlock];
  char* cursor_ = block_;
};

}  // namespace

void render(std::string& out, const FormatView& format, std::span<const Item> items) {
  RecordWriter writer(out, format, items);
  try {
    walk(format, items.size(), writer);
  } catch (...) {
    writer.flush();  // what was written before the fault stays, as it always has
    throw;
  }
  writer.next_record();
  writer.flush();
}

void write(records::Channel& channel, const FormatView& format, std::span<const Item> items) {
  std::string spilled;  // only for a statement longer than the block
  RecordWriter writer(spilled, format, items);
  walk(format, items.size(), writer);
  writer.next_record();
  if (spilled.empty()) return channel.put(writer.unflushed());
  writer.flush();
  channel.put(spilled);
}

std::string render(const FormatView& format, std::span<const Item> items) {
  std::string out;
  render(out, format, items);
  return out;
}

}  // namespace latfit::format
