// A file that a problem writes beside its reports when an option asks for it (a CIF, a JSON
// document, an HTML page): written whole, or, when this run has none to give, an older one
// removed, so that no stale file stands beside new reports.
#pragma once

#include <optional>
#include <string>

#include "driver/files.hpp"

namespace latfit {

// A failure to write or remove it is a file-layer failure.
void write_side_file(Files& files, const std::string& path, const std::optional<std::string>& text);

}  // namespace latfit
