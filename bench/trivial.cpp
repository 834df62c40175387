// Does nothing but bring up the C++ runtime: the start-up cost of a program built and linked
// as latfit is, the yardstick of bench/run.sh.
#include <iostream>

int main() {
  std::ios::sync_with_stdio(false);
  return 0;
}
