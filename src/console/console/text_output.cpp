/*
 * Writes are still tried after a failure, but the first error kept stays.
 */
#include "console/text_output.hpp"

#include "posix/write_all.hpp"

namespace latfit::console {

void DescriptorOutput::write(std::string_view bytes) {
  const int error = posix::write_all(fd_, bytes);
  if (error_ == 0) error_ = error;
}

}  // namespace latfit::console
