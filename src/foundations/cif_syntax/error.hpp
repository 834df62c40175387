// Where a CIF could not be read, and why: the file, line and column, and what was found.
#pragma once

#include <cstddef>
#include <string>

namespace latfit::cif_syntax {

struct Error {
  std::string file;
  std::size_t line = 0;
  std::size_t column = 0;  // 0 when the fault is a whole line's or a loop's
  std::string message;

  // "file:line:column: message", or "file:line: message" without a column.
  std::string text() const;
};

// A fault found inside a reader, thrown to where the file's name is known and made an Error.
struct Fault {
  std::size_t line = 0;
  std::size_t column = 0;
  std::string message;
};

}  // namespace latfit::cif_syntax
