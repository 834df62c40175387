// A file that a problem writes beside its reports when an option asks for it (a CIF, a JSON
// document, an HTML page): written whole, or, when this run has none to give, an older one
// removed, so that no stale file stands beside new reports.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "driver/files.hpp"

namespace latfit::driver {

// A failure to write or remove it is a file-layer failure.
void write_side_file(Files& files, const std::string& path, const std::optional<std::string>& text);

// The text handed on in pieces by `write`, as it makes them, so that a long one never lies
// whole in memory; `write` returns false, having handed on nothing, when this run has none.
using SideFileWriter = std::function<bool(const std::function<void(std::string_view)>& sink)>;
void write_side_file(Files& files, const std::string& path, const SideFileWriter& write);

}  // namespace latfit::driver
