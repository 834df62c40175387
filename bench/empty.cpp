// An empty program: the start-up of the C runtime alone, without the C++ streams that
// trivial.cpp brings up. bench/run.sh reports latfit against it as well.
int main() {
  return 0;
}
