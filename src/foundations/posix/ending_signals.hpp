// The signals that end a run (hang-up, interrupt, termination, quit) and what is done
// before the process goes: the terminal given back, temporary files removed.
#pragma once

#include <atomic>
#include <string_view>

namespace latfit::posix {

// Installs the handler, once per process. SIGHUP, SIGINT and SIGTERM then end the process
// with exit status 128 + the signal number, SIGQUIT with its default action (a core dump),
// each after the cleanups below. A signal the process was started ignoring stays ignored.
// SIGPIPE is ignored: a write to a pipe whose reader is gone fails with EPIPE instead.
void handle_ending_signals();

// A function run by the handler before the process ends; it must be async-signal-safe. At
// most four are kept; registering one twice keeps it once.
void on_ending_signal(void (*cleanup)());

// A file the handler removes (`name` in the folder open on `folder_fd`), for a temporary
// that has a name. Returns the registration for forget_removal, or -1 when every slot is
// taken. A name that is gone by then is no harm.
int remove_on_ending_signal(int folder_fd, std::string_view name);
void forget_removal(int registration);

// While one lives, an ending signal waits, and the process ends when the last one goes: two
// renames that belong together are not parted.
class DeferredEndingSignals {
 public:
  DeferredEndingSignals();
  ~DeferredEndingSignals();
  DeferredEndingSignals(const DeferredEndingSignals&) = delete;
  DeferredEndingSignals& operator=(const DeferredEndingSignals&) = delete;
};

}  // namespace latfit::posix
