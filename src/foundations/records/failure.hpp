// Failures of the file layer: a field that cannot be read, a file that ends too early,
// a report that cannot be written. The run then ends at once with exit status 255,
// without the common exit; the driver catches this, writes what() to the screen channel
// and keeps every report line already written.
#pragma once

#include <stdexcept>
#include <string>

namespace latfit::records {

class FileLayerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] inline void fail_file_layer(const std::string& report) {
  throw FileLayerError(report);
}

}  // namespace latfit::records
