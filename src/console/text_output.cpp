/*
 * Forwards bytes to the descriptor; callers get no sign of failure.
 */
#include "console/text_output.hpp"

#include "posix/write_all.hpp"

namespace latfit::console {

void DescriptorOutput::write(std::string_view bytes) {
  (void)posix::write_all(fd_, bytes);
}

}  // namespace latfit::console
