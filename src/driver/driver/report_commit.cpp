#include "driver/report_commit.hpp"

#include "posix/ending_signals.hpp"

namespace latfit::driver {

void commit_reports(std::initializer_list<ReportChannel*> reports) {
  const auto discard_all = [&] {
    for (ReportChannel* report : reports)
      if (report != nullptr) report->discard();
  };
  for (ReportChannel* report : reports) {
    if (report != nullptr && report->failed()) {
      discard_all();
      return;
    }
  }
  try {
    for (ReportChannel* report : reports)
      if (report != nullptr) report->finish();
    FolderLock lock;
    for (ReportChannel* report : reports) {
      if (report != nullptr && !lock.held()) lock = report->lock_folder();
    }
    // A signal while the run waited for the lock still drops the reports; from here on it
    // waits. The temporaries get their names only now, so a run killed outright leaves one
    // behind only in these few microseconds; and both are named before either is renamed.
    const posix::DeferredEndingSignals deferred;
    for (ReportChannel* report : reports)
      if (report != nullptr) report->name_temporary();
    for (ReportChannel* report : reports)
      if (report != nullptr) report->replace();
  } catch (...) {
    discard_all();
    throw;
  }
}

}  // namespace latfit::driver
