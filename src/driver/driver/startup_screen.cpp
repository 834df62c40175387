#include "driver/startup_screen.hpp"

#include <cstring>  // for strerror
#include <string>

#include "text/printable.hpp"

namespace latfit::driver {

namespace {

constexpr int kWidth = 58;  // every line of the screen is 58 characters
constexpr std::string_view kErrorMessage = "   Problems with name or input file   !!!";

// The logo spells LATFIT; 'F' is a full block, 'L' a lower half, 'U' an upper half.
constexpr std::array<std::string_view, 8> kLogo = {
    "   LL        LLL    LLLLLLL  LLLLLLL  LLLLLLL  LLLLLLL   ",
    "   FF       FFUFF   UUFFFUU  FFUUUUU  UUFFFUU  UUFFFUU   ",
    "   FF      FF   FF    FFF    FF         FFF      FFF     ",
    "   FF      FF   FF    FFF    FFLLL      FFF      FFF     ",
    "   FF      FFFFFFF    FFF    FFUUU      FFF      FFF     ",
    "   FF      FF   FF    FFF    FF         FFF      FFF     ",
    "   FFLLLLL FF   FF    FFF    FF       LLFFFLL    FFF     ",
    "   UUUUUUU UU   UU    UUU    UU       UUUUUUU    UUU     ",
};

std::string logo_row(std::string_view pattern) {
  std::string row(pattern);
  for (char& c : row) {
    if (c == 'F') c = '\xDB';
    if (c == 'L') c = '\xDC';
    if (c == 'U') c = '\xDF';
  }
  row.resize(kWidth, ' ');
  return row;
}

void write_line(console::Console& console, int row, std::string text) {
  text.resize(kWidth, ' ');
  console.LOCATE(11, row, 7, text, kWidth);
}

}  // namespace

void draw_startup_screen(console::Console& console) {
  console.cls();
  console.RAMT(0, 0, 79, 24, 10);
  for (int i = 0; i < 8; ++i) console.LOCATE(11, 8 + i, 7, logo_row(kLogo[i]), kWidth);
  write_line(console, 5, "         Program for lattice parameters refinement        ");
  write_line(console, 20, "        written by the latfit developers");
  write_line(console, 21, "    adapted to DARVELO System and PC XT/At version        ");
  write_line(console, 22, "        open-source edition, 2026");
}

void show_problem_name(console::Console& console, const std::array<char, 40>& pname) {
  std::string line = "          Name of problem: ";
  // A byte that is no printable character would be a control code or a glyph of another
  // character set on the terminal: it is drawn as a blank.
  for (std::size_t i = 0; i < 31; ++i) line += text::is_printable(pname[i]) ? pname[i] : ' ';
  console.LOCATE(11, 18, 7, line, kWidth);
}

std::string show_error_screen(console::Console& console) {
  console.cls();
  console.beepit();
  std::string line(kErrorMessage);
  line.resize(kWidth, ' ');
  console.LOCATE(10, 12, 12, line, kWidth);
  return std::string(kErrorMessage) + "\r\n";
}

std::string error_screen_line(std::string_view path, int error) {
  return std::string(kErrorMessage) + " " + text::printable(path) + ": " + std::strerror(error) +
         "\r\n";
}

}  // namespace latfit::driver
