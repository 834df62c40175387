// Text made safe for HTML and for SVG read as XML: the five markup characters become
// references, and what XML cannot carry at all becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace latfit::html {

// Appends `text` escaped for element content and for attribute values in double or single
// quotes. Valid UTF-8 passes through; a byte that is not part of a valid UTF-8 sequence, and a
// control character other than tab, line feed and carriage return, each become U+FFFD, so a
// title of any bytes yields well-formed XML.
void append_escaped(std::string& out, std::string_view text);

std::string html_escape(std::string_view text);

// What escaping can make of one byte, at most: '"' becomes "&quot;".
inline constexpr std::size_t kEscapeGrowth = 6;

// As append_escaped, at `p` with room for kEscapeGrowth · text.size() bytes; returns the end.
char* write_escaped(char* p, std::string_view text);

}  // namespace latfit::html
