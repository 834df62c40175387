#include "console/signal_restore.hpp"

#include <signal.h>  // for sigaction
#include <unistd.h>  // for write

#include <csignal>

namespace latfit::console {

namespace {

constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
constexpr char kLeave[] = "\x1b[0m\x1b[2J\x1b[?1049l";

volatile std::sig_atomic_t g_terminal_fd = -1;

// Only async-signal-safe calls here. The handler is reset on entry, so the signal, raised
// again and delivered when the handler returns, takes its default action.
void leave_then_end(int signal_number) {
  const int fd = g_terminal_fd;
  if (fd >= 0 && ::write(fd, kLeave, sizeof kLeave - 1) < 0) {
    // Nothing more can be done for the terminal.
  }
  std::raise(signal_number);
}

}  // namespace

void restore_screen_on_signals(int fd) {
  g_terminal_fd = fd;
  for (const int signal_number : kEndingSignals) {
    struct sigaction current {};
    if (sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction action {};
    action.sa_handler = leave_then_end;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(signal_number, &action, nullptr);
  }
}

void forget_screen_on_signals() {
  g_terminal_fd = -1;
}

}  // namespace latfit::console
