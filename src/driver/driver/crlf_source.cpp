#include "driver/crlf_source.hpp"

#include <algorithm>  // for min
#include <cstring>    // for memchr, memcpy

#include "records/failure.hpp"

namespace latfit::driver {

namespace {

constexpr std::size_t kChunk = 64 * 1024;
constexpr char kEndOfFile = 0x1A;

}  // namespace

CrLfSource::CrLfSource(std::string name, records::ByteSource& in)
    : name_(std::move(name)), in_(in), chunk_(std::make_unique_for_overwrite<char[]>(kChunk)) {}

bool CrLfSource::fill() {
  next_ = 0;
  end_ = in_.read(chunk_.get(), kChunk);
  return end_ > 0;
}

std::size_t CrLfSource::read(char* into, std::size_t size) {
  std::size_t out = 0;
  while (out < size) {
    if (lf_due_) {
      into[out++] = '\n';
      lf_due_ = false;
      continue;
    }
    if (done_) break;
    if (next_ == end_ && !fill()) {
      done_ = true;
      if (at_line_start_) break;
      // A last line without its end; a CR it ends with is an ordinary character.
      if (line_length_ > kLongestLine) {
        too_long_ = true;
        break;
      }
      into[out++] = '\r';
      lf_due_ = true;
      continue;
    }
    if (!at_line_start_ || chunk_[next_] != kEndOfFile) {
      // The line's bytes up to its LF pass on at once, as far as the line may go.
      const std::size_t allowed = line_length_ < kLongestLine ? kLongestLine - line_length_ : 0;
      const std::size_t room = std::min({size - out, end_ - next_, allowed});
      const char* run = chunk_.get() + next_;
      const void* lf = std::memchr(run, '\n', room);
      const std::size_t n =
          lf == nullptr ? room : static_cast<std::size_t>(static_cast<const char*>(lf) - run);
      if (n > 0) {
        std::memcpy(into + out, run, n);
        out += n;
        next_ += n;
        line_length_ += n;
        after_cr_ = run[n - 1] == '\r';
        at_line_start_ = false;
        continue;
      }
    }
    const char c = chunk_[next_];
    if (c == '\n') {
      if (!after_cr_) {
        into[out++] = '\r';
        lf_due_ = true;
      } else {
        into[out++] = '\n';
      }
      ++next_;
      ++line_;
      line_length_ = 0;
      after_cr_ = false;
      at_line_start_ = true;
      continue;
    }
    if (at_line_start_ && c == kEndOfFile) {
      // The reader ends the file at this line: nothing after it is read.
      into[out++] = c;
      done_ = true;
      break;
    }
    // Every byte of the line so far is its text, and this one too unless it is the CR of a
    // CR LF.
    if (line_length_ + (c == '\r' ? 0 : 1) > kLongestLine) {
      too_long_ = true;
      break;
    }
    into[out++] = c;
    ++next_;
    ++line_length_;
    after_cr_ = c == '\r';
    at_line_start_ = false;
  }
  if (out == 0 && too_long_) {
    records::fail_file_layer(name_ + ", line " + std::to_string(line_) +
                             ": the line is longer than " + std::to_string(kLongestLine) +
                             " bytes");
  }
  return out;
}

}  // namespace latfit::driver
