// Where a line reader takes its bytes from: a file for the program, text in memory for
// tests, fuzzing and benchmarks.
#pragma once

#include <algorithm>  // for min
#include <cstddef>
#include <cstring>  // for memcpy
#include <string>
#include <string_view>

namespace latfit::records {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `size` bytes into `into` and returns how many; 0 only at the end. A read
  // that fails is a file-layer failure (see failure.hpp).
  virtual std::size_t read(char* into, std::size_t size) = 0;
};

// Bytes held in memory, copied when the source is made.
class TextSource final : public ByteSource {
 public:
  explicit TextSource(std::string_view text) : text_(text) {}

  std::size_t read(char* into, std::size_t size) override {
    const std::size_t n = std::min(size, text_.size() - next_);
    if (n > 0) std::memcpy(into, text_.data() + next_, n);
    next_ += n;
    return n;
  }

 private:
  std::string text_;
  std::size_t next_ = 0;
};

// Every byte left in `source` (a peak list, a table of cells: read whole, then parsed).
inline std::string read_whole(ByteSource& source) {
  std::string text;
  char buffer[65536];
  for (std::size_t n; (n = source.read(buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  return text;
}

}  // namespace latfit::records
