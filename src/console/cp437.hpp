// Code page 437, the PC character set, as Unicode text for terminals and screen dumps.
#pragma once

#include <cstdint>
#include <string_view>

namespace latfit::console {

// The UTF-8 form of one screen character. Control bytes (below 0x20) show as a blank: their
// PC glyphs (faces, card suits, arrows) are drawn two columns wide by some terminals and
// would shift the rest of the row.
std::string_view glyph_utf8(std::uint8_t character);

}  // namespace latfit::console
