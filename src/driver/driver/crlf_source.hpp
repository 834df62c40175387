// A data file named on the command line may end its lines in LF or in CR LF, mixed, and its
// last line may lack its end. This source hands the line reader the bytes a CR LF file would
// hold: a CR before each LF that has none, and a CR LF after a last line without one. A lone CR
// stays an ordinary character, as the reader takes it, and a line that begins with 0x1A ends
// the file there. So the cards are read exactly as on the path of the memory file.
//
// A line longer than kLongestLine bytes is a file-layer failure naming the file and the line;
// it is raised once the reader has every line before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "records/byte_source.hpp"

namespace latfit::driver {

class CrLfSource final : public records::ByteSource {
 public:
  static constexpr std::size_t kLongestLine = std::size_t{1} << 20;

  // `name` is the file's name as the failure report shows it.
  CrLfSource(std::string name, records::ByteSource& in);

  std::size_t read(char* into, std::size_t size) override;

 private:
  bool fill();

  std::string name_;
  records::ByteSource& in_;
  std::unique_ptr<char[]> chunk_;
  std::size_t next_ = 0, end_ = 0;
  bool after_cr_ = false;        // the last byte passed on was a CR
  bool lf_due_ = false;          // a CR was passed on for an LF that still is to follow
  bool at_line_start_ = true;    // the next byte begins a line
  std::size_t line_length_ = 0;  // bytes of the current line passed on, its CR included
  std::int64_t line_ = 1;        // of the current line
  bool too_long_ = false;        // the current line went past kLongestLine
  bool done_ = false;            // nothing more is to come
};

}  // namespace latfit::driver
