// Standard input, output and error as the process found them.
#pragma once

namespace latfit::posix {

// Opens /dev/null on each of file descriptors 0, 1 and 2 that is closed. Otherwise the next
// file opened would take the number, and text meant for standard error would land in it.
void open_closed_standard_descriptors();

}  // namespace latfit::posix
