#include "console/signal_restore.hpp"

#include <pthread.h>  // for pthread_sigmask
#include <signal.h>   // for sigaction
#include <unistd.h>   // for write

#include <atomic>
#include <cerrno>
#include <csignal>

#include "posix/ending_signals.hpp"

namespace latfit::console {

namespace {

constexpr char kLeave[] = "\x1b[0m\x1b[2J\x1b[?1049l";

std::atomic<int> g_terminal_fd{-1};
std::atomic<const AnsiRenderer*> g_renderer{nullptr};

// Only async-signal-safe calls in the handlers.
void write_to_terminal(const char* bytes, std::size_t size) {
  const int fd = g_terminal_fd.load();
  while (fd >= 0 && size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // nothing more can be done for the terminal
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
}

void leave_screen() {
  write_to_terminal(kLeave, sizeof kLeave - 1);
}

// The whole screen again, built without allocating: a handler may not.
char g_redraw[64 * 1024];

void stop_then_draw_again(int) {
  const int saved_errno = errno;
  leave_screen();
  // Stop as the default action would, the signal raised again while its handler is set aside.
  struct sigaction stop {
  }, handler{};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &handler);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  std::raise(SIGTSTP);
  pthread_sigmask(SIG_UNBLOCK, &tstp, nullptr);  // the process stops here
  // Continued (SIGCONT).
  pthread_sigmask(SIG_BLOCK, &tstp, nullptr);
  sigaction(SIGTSTP, &handler, nullptr);
  if (const AnsiRenderer* renderer = g_renderer.load()) {
    write_to_terminal(g_redraw, renderer->redraw(g_redraw, sizeof g_redraw));
  }
  errno = saved_errno;
}

}  // namespace

void restore_screen_on_signals(int fd, const AnsiRenderer& renderer) {
  g_terminal_fd = fd;
  g_renderer = &renderer;
  posix::handle_ending_signals();
  posix::on_ending_signal(leave_screen);
  struct sigaction current {};
  if (sigaction(SIGTSTP, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
    struct sigaction action {};
    action.sa_handler = stop_then_draw_again;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTSTP, &action, nullptr);
  }
}

void forget_screen_on_signals() {
  g_terminal_fd = -1;
  g_renderer = nullptr;
  struct sigaction current {};
  if (sigaction(SIGTSTP, nullptr, &current) == 0 && current.sa_handler == stop_then_draw_again) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTSTP, &action, nullptr);
  }
}

}  // namespace latfit::console
