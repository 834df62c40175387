/*
 * Ends the process on a hang-up, interrupt, quit or termination signal, after running the
 * registered functions and then unlinking the registered files. Ordinary code fills two fixed
 * tables of atomic slots, which the handler reads without taking a lock or allocating. While a
 * deferral is counted, the handler only stores the signal number, and the destructor that brings
 * the count to zero ends the process instead.
 */
#include "posix/ending_signals.hpp"

#include <fcntl.h>    // for AT_FDCWD
#include <limits.h>   // for NAME_MAX
#include <pthread.h>  // for pthread_sigmask
#include <signal.h>   // for sigaction
#include <unistd.h>   // for _exit, unlinkat

#include <algorithm>  // for min
#include <array>
#include <csignal>
#include <cstring>  // for memcpy

namespace latfit::posix {

namespace {

constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

std::array<std::atomic<void (*)()>, 4> g_cleanups{};

// The handler skips a slot in any state but 2, which is stored last, so it never unlinks a
// half-copied name.
struct Removal {
  std::atomic<int> state{0};  // 0: free, 1: being filled, 2: armed
  int folder_fd = -1;
  char name[NAME_MAX + 1] = {};
};
std::array<Removal, 16> g_removals;

std::atomic<int> g_deferring{0};
// 0 while no signal waits; a second signal during the same deferral overwrites the first.
volatile std::sig_atomic_t g_pending = 0;

// A lock inside the atomic could be held by the very thread the handler interrupted, which could
// then never release it.
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads these");

// Only async-signal-safe calls from here on.
[[noreturn]] void end_process(int signal_number) {
  for (const auto& cleanup : g_cleanups) {
    if (const auto run = cleanup.load()) run();
  }
  for (Removal& removal : g_removals) {
    if (removal.state.load() == 2) (void)::unlinkat(removal.folder_fd, removal.name, 0);
  }
  // SIGQUIT is blocked while its handler runs, so the raise stays pending until the unblock, when
  // the default action takes it.
  if (signal_number == SIGQUIT) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(SIGQUIT, &action, nullptr);
    sigset_t quit;
    sigemptyset(&quit);
    sigaddset(&quit, SIGQUIT);
    std::raise(SIGQUIT);
    pthread_sigmask(SIG_UNBLOCK, &quit, nullptr);
  }
  // Unlike exit, this runs no atexit functions and flushes no stdio buffers, neither of which a
  // handler may do. SIGTERM, 15, gives status 143.
  _exit(128 + signal_number);
}

void on_signal(int signal_number) {
  if (g_deferring.load() > 0) {
    g_pending = signal_number;
    return;
  }
  end_process(signal_number);
}

}  // namespace

void handle_ending_signals() {
  static std::atomic<bool> installed{false};
  if (installed.exchange(true)) return;
  std::signal(SIGPIPE, SIG_IGN);
  for (const int signal_number : kEndingSignals) {
    struct sigaction current {};
    // Only asks for the present action: under nohup, SIGHUP is found ignored and left so.
    if (sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction action {};
    action.sa_handler = on_signal;
    // The other ending signals wait while the cleanups run.
    sigemptyset(&action.sa_mask);
    for (const int other : kEndingSignals) sigaddset(&action.sa_mask, other);
    sigaction(signal_number, &action, nullptr);
  }
}

void on_ending_signal(void (*cleanup)()) {
  for (auto& slot : g_cleanups) {
    // A failed exchange writes the slot's value into `expected`, so each slot needs a fresh null.
    void (*expected)() = nullptr;
    if (slot.load() == cleanup || slot.compare_exchange_strong(expected, cleanup)) return;
  }
}

// The name is copied but the descriptor only stored, so the folder must stay open until the
// registration is forgotten.
int remove_on_ending_signal(int folder_fd, std::string_view name) {
  for (std::size_t i = 0; i < g_removals.size(); ++i) {
    Removal& removal = g_removals[i];
    int expected = 0;
    if (!removal.state.compare_exchange_strong(expected, 1)) continue;
    removal.folder_fd = folder_fd;
    const std::size_t length = std::min(name.size(), sizeof removal.name - 1);
    std::memcpy(removal.name, name.data(), length);
    removal.name[length] = '\0';
    removal.state.store(2);
    return static_cast<int>(i);
  }
  return -1;
}

void forget_removal(int registration) {
  // The -1 of a full table may be passed in and does nothing.
  if (registration >= 0 && registration < static_cast<int>(g_removals.size()))
    g_removals[static_cast<std::size_t>(registration)].state.store(0);
}

DeferredEndingSignals::DeferredEndingSignals() {
  g_deferring.fetch_add(1);
}

DeferredEndingSignals::~DeferredEndingSignals() {
  if (g_deferring.fetch_sub(1) == 1 && g_pending != 0) end_process(g_pending);
}

}  // namespace latfit::posix
