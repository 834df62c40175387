/*
 * Splits a byte stream into CSV records, taking one byte at a time and tracking whether it stands
 * inside quotes. The bytes of a record pass through get(), which counts lines and copies what
 * follows the record's first line break. When a record proves faulty, that copy goes back in front
 * of the unread bytes, so a stray quote costs one line and not the rest of the file.
 */
#include "records/csv_reader.hpp"

namespace latfit::records {

namespace {

constexpr std::size_t kChunk = 1 << 16;
constexpr int kEnd = -1;

}  // namespace

int CsvReader::peek() {
  if (next_ == data_.size()) {
    // The buffer is refilled only once wholly consumed, so nothing unread is lost.
    data_.resize(kChunk);
    data_.resize(source_.read(data_.data(), kChunk));
    next_ = 0;
    if (data_.empty()) return kEnd;
  }
  // Without the cast, byte 0xFF would equal kEnd where char is signed.
  return static_cast<unsigned char>(data_[next_]);
}

int CsvReader::get() {
  const int c = peek();
  if (c == kEnd) return c;
  ++next_;
  // Tested before the flag is set below, so the first break itself is not copied.
  if (past_first_break_) since_first_break_ += static_cast<char>(c);
  if (c == '\n') {
    ++line_;
    if (!past_first_break_) {
      past_first_break_ = true;
      line_after_first_break_ = line_;
    }
  }
  return c;
}

void CsvReader::replay() {
  data_ = since_first_break_ + data_.substr(next_);
  next_ = 0;
  line_ = line_after_first_break_;
}

bool CsvReader::next(CsvRecord& record) {
  record.fields.clear();
  record.fault = CsvRecord::Fault::none;
  if (!started_) {
    started_ = true;
    // A UTF-8 byte-order mark, as spreadsheets write it.
    while (data_.size() - next_ < 3) {
      char bytes[3];
      // A read may return fewer bytes than asked, so this repeats until three are there or the
      // source ends.
      const std::size_t n = source_.read(bytes, 3 - (data_.size() - next_));
      if (n == 0) break;
      data_.append(bytes, n);
    }
    if (data_.compare(next_, 3, "\xEF\xBB\xBF") == 0) next_ += 3;
  }
  // Empty lines between records are none.
  for (;;) {
    const int c = peek();
    if (c == kEnd) return false;
    if (c == '\n') {
      get();
    } else if (c == '\r' && next_ + 1 < data_.size() && data_[next_ + 1] == '\n') {
      get();
      get();
    } else {
      break;
    }
  }
  record.line = line_;
  since_first_break_.clear();
  past_first_break_ = false;
  std::size_t length = 0;
  const auto fault = [&](CsvRecord::Fault kind) {
    record.fault = kind;
    if (past_first_break_) {
      replay();
    } else {
      // No break was taken yet, so the rest of the line is dropped to reach the next one.
      for (int c; (c = get()) != kEnd && c != '\n';) {
      }
    }
    past_first_break_ = false;
    return true;
  };

  std::string field;
  bool quoted = false;
  for (;;) {
    const int c = get();
    // The limit also bounds the copy kept for replay.
    if (++length > kLongestCsvRecord) {
      record.fields.push_back(std::move(field));
      return fault(CsvRecord::Fault::too_long);
    }
    if (quoted) {
      if (c == kEnd) {
        record.fields.push_back(std::move(field));
        return fault(CsvRecord::Fault::unterminated_quote);
      }
      if (c == '"') {
        if (peek() == '"') {
          get();
          field += '"';
        } else {
          quoted = false;
        }
      } else {
        field += static_cast<char>(c);
      }
      continue;
    }
    if (c == kEnd || c == '\n' || c == ',') {
      record.fields.push_back(std::move(field));
      field.clear();
      if (c != ',') break;
      continue;
    }
    if (c == '\r' && peek() == '\n') continue;  // the LF ends the record
    if (c == '"' && field.empty()) {
      quoted = true;
      continue;
    }
    // A quote inside an unquoted field, or text after a closing quote: kept as written.
    field += static_cast<char>(c);
  }
  // The LF that ended the record set this in get(); left set, blank lines that follow would be
  // copied too.
  past_first_break_ = false;
  return true;
}

}  // namespace latfit::records
