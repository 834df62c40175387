// A space-group symbol as a user types it: either a group or a message, never a crash; a
// group found reads back from its own setting name, and a message is never empty.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "symmetry/symbol_lookup.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const latfit::symmetry::SymbolLookup found = latfit::symmetry::find_space_group(text);
  if (!found.group) {
    if (found.error.empty()) __builtin_trap();
    return 0;
  }
  const auto back = latfit::symmetry::find_space_group(setting_name(found.group->entry()));
  if (!back.group || back.group->hall_number() != found.group->hall_number()) __builtin_trap();
  return 0;
}
