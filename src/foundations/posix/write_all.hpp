// Writing a whole buffer to a file descriptor.
#pragma once

#include <string_view>

namespace latfit::posix {

// Writes every byte to `fd`, going on after a partial or interrupted write. Returns 0, or
// the errno of the write that failed.
int write_all(int fd, std::string_view bytes);

}  // namespace latfit::posix
