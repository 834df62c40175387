/*
 * Checks how text is made fit for an HTML page: markup characters become references, and bytes
 * that cannot be carried become U+FFFD. One test compares whole strings, the other the form that
 * appends to a buffer.
 */
#include "html/html_escape.hpp"

#include <gtest/gtest.h>

#include <string>

namespace latfit {
namespace {

// Both members are std::string because one case contains a NUL; its length of 13 is given, since a
// plain literal would end at the NUL.
struct EscapeCase {
  std::string text;
  std::string want;
};

// Malformed UTF-8 gives one replacement per byte, not per sequence: the cut-short E2 82 gives two.
TEST(HtmlEscape, MarkupBecomesTextAndWhatXmlCannotCarryBecomesTheReplacementCharacter) {
  const std::string fffd = "\xEF\xBF\xBD";
  const EscapeCase cases[] = {
      {"SODIUM CHLORIDE, CU K-ALPHA1", "SODIUM CHLORIDE, CU K-ALPHA1"},
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"a & b \"c\" 'd'", "a &amp; b &quot;c&quot; &#39;d&#39;"},
      {"&amp;", "&amp;amp;"},  // escaped once more, not taken as a reference
      {"\xC3\x85ngstr\xC3\xB6m \xE2\x80\x94 \xF0\x9F\x94\xAC",
       "\xC3\x85ngstr\xC3\xB6m \xE2\x80\x94 \xF0\x9F\x94\xAC"},
      {"tab\there\r\n", "tab\there\r\n"},
      {std::string("nul\0bel\x07 del\x7F", 13), "nul" + fffd + "bel" + fffd + " del" + fffd},
      {"latin-1 \xC5", "latin-1 " + fffd},               // a lone lead byte
      {"\xE2\x82", fffd + fffd},                         // cut short at the end
      {"\x80 continuation", fffd + " continuation"},     // a continuation without lead
      {"\xC0\xAF overlong", fffd + fffd + " overlong"},  // an overlong '/'
      {"\xED\xA0\x80 surrogate", fffd + fffd + fffd + " surrogate"},
      {"\xF4\x90\x80\x80 too high", fffd + fffd + fffd + fffd + " too high"},
      {"\xEF\xBF\xBF noncharacter", fffd + fffd + fffd + " noncharacter"},
  };
  for (const EscapeCase& c : cases) EXPECT_EQ(html::html_escape(c.text), c.want) << c.text;
}

// Only the new text is escaped; the tag already there stays markup.
TEST(HtmlEscape, AppendsToWhatIsThere) {
  std::string out = "<p>";
  html::append_escaped(out, "1 < 2");
  EXPECT_EQ(out, "<p>1 &lt; 2");
}

}  // namespace
}  // namespace latfit
