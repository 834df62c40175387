// Placeholder until the console lands.
#include "console/console.hpp"

namespace latfit::console {

Console::Console(int mode, int columns) : mode_(mode), columns_(columns) {}
void Console::cls() {}
void Console::beepit() {}
void Console::RAMT(int, int, int, int, int) {}
void Console::LOCATE(int, int, int, std::string_view, int) {}
// Moves no cursor, but still sets status to 0, meaning done, so a caller may pass an uninitialised
// variable and test it afterwards. The same holds for scroll and wchars.
void Console::putcur(int, int, int, int& status) {
  status = 0;
}
void Console::scroll(int, int, int, int, int, int, int, int& status) {
  status = 0;
}
void Console::wchars(int, std::string_view, int, int, int, int, int& status) {
  status = 0;
}
void filstg(std::span<char>, int, std::string_view, int) {}

}  // namespace latfit::console
