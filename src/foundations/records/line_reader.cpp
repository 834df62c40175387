#include "records/line_reader.hpp"

#include <cstring>  // for memchr, memcpy, memmove

#include "records/failure.hpp"

namespace latfit::records {

namespace {

constexpr std::size_t kChunk = 64 * 1024;
// A line holds at most this many bytes before its CR LF; a longer one is a failure, so a file
// of one endless line (/dev/zero) cannot exhaust memory or time. No description reaches that
// far: its positions are bounded below this.
constexpr std::size_t kLongestLine = std::size_t{1} << 20;
constexpr char kEndOfFile = 0x1A;

}  // namespace

LineReader::LineReader(std::string name, ByteSource& in)
    : name_(std::move(name)),
      in_(in),
      buffer_(std::make_unique_for_overwrite<char[]>(kChunk)),
      capacity_(kChunk) {}

// Keeps the unread bytes, moved to the front, and reads more after them; the buffer grows
// only when a single line fills it.
bool LineReader::fill() {
  if (begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == capacity_) {
    auto larger = std::make_unique_for_overwrite<char[]>(capacity_ * 2);
    std::memcpy(larger.get(), buffer_.get(), end_);
    buffer_ = std::move(larger);
    capacity_ *= 2;
  }
  const std::size_t got = in_.read(buffer_.get() + end_, capacity_ - end_);
  end_ += got;
  return got > 0;
}

// The current line has more than kLongestLine bytes before `scan`, and no CR LF among them.
void LineReader::fail_too_long(std::size_t scan) const {
  const std::string where = name_ + ", line " + std::to_string(line_number_ + 1) + ": ";
  if (std::memchr(buffer_.get() + begin_, '\n', scan - begin_) != nullptr) fail_lf_lines(where);
  fail_file_layer(where + "the line is longer than " + std::to_string(kLongestLine) + " bytes");
}

void LineReader::fail_lf_lines(const std::string& where) const {
  fail_file_layer(where + (line_number_ == 0 ? "the file's lines end in LF only, not CR LF"
                                             : "the lines from here on end in LF only, not CR LF"));
}

std::optional<std::string_view> LineReader::next() {
  if (at_end_) return std::nullopt;
  if (begin_ == end_ && !fill()) {
    at_end_ = true;
    return std::nullopt;
  }
  if (buffer_[begin_] == kEndOfFile) {
    at_end_ = true;
    return std::nullopt;
  }
  std::size_t scan = begin_;  // where the search for CR goes on
  for (;;) {
    const char* data = buffer_.get();
    const void* cr = std::memchr(data + scan, '\r', end_ - scan);
    if (cr != nullptr) {
      const auto p = static_cast<std::size_t>(static_cast<const char*>(cr) - data);
      if (p + 1 < end_) {
        if (data[p + 1] == '\n') {
          if (p - begin_ > kLongestLine) fail_too_long(p);
          const std::string_view line(data + begin_, p - begin_);
          begin_ = p + 2;
          ++line_number_;
          return line;
        }
        scan = p + 1;  // a lone CR is an ordinary character
        continue;
      }
      scan = p;  // a CR at the end of the bytes read: look again once the next byte is in
    } else {
      scan = end_;
    }
    if (scan - begin_ > kLongestLine) fail_too_long(scan);
    const std::size_t offset = scan - begin_;
    if (!fill()) break;
    scan = begin_ + offset;
  }
  const std::string_view rest(buffer_.get() + begin_, end_ - begin_);
  at_end_ = true;
  const std::string where = name_ + ", line " + std::to_string(line_number_ + 1) + ": ";
  if (rest.find('\n') != std::string_view::npos) fail_lf_lines(where);
  fail_file_layer(where + "the last line has no CR LF at its end");
}

}  // namespace latfit::records
