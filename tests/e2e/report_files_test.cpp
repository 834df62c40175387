// A run replaces its problem's two reports whole or not at all: an interrupted, killed or
// failing run leaves the earlier reports and no temporary, and two runs at once leave the
// reports of one of them.
#include <fcntl.h>  // for open
#include <gtest/gtest.h>
#include <sys/file.h>      // for flock
#include <sys/resource.h>  // for setrlimit
#include <sys/stat.h>      // for mkfifo
#include <unistd.h>        // for close, pipe

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "harness.hpp"
#include "screen_cases.hpp"

namespace latfit::e2e {
namespace {

const std::string kOldFull = "an earlier full report\r\n";
const std::string kOldShort = "an earlier short report\r\n";

// The problem TEST with earlier reports beside it.
void write_problem_with_old_reports(const Sandbox& sandbox, const std::string& data) {
  write_problem(sandbox, "TEST", data);
  sandbox.write("TEST.KVO", kOldFull);
  sandbox.write("TEST.KVR", kOldShort);
}

const std::vector<std::string> kProblemFiles = {"TEST.KVI", "TEST.KVO", "TEST.KVR", "darvelo.mem"};

// A problem whose reading takes a while: ten million blank cards (skipped) before two.
void write_long_problem(const Sandbox& sandbox, const std::string& title) {
  sandbox.write("darvelo.mem", "TEST\r\n");
  std::ofstream out(sandbox.dir() / "TEST.KVI.new", std::ios::binary);
  out << title << "\r\n    0    9   1.54056\r\n";
  std::string million_blank_cards;
  for (int i = 0; i < 1000 * 1000; ++i) million_blank_cards += "\r\n";
  for (int i = 0; i < 10; ++i) out << million_blank_cards;
  out << "                  1   0   0 17.723000\r\n                  1   1   0 25.185000\r\n";
  out.close();
  // Put in place in one step, for a run that may be reading the one before.
  std::filesystem::rename(sandbox.dir() / "TEST.KVI.new", sandbox.dir() / "TEST.KVI");
}

bool wait_until(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The lock every run takes on the folder to put its reports in place.
class HeldFolderLock {
 public:
  explicit HeldFolderLock(const std::filesystem::path& folder)
      : fd_(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    locked_ = fd_ >= 0 && flock(fd_, LOCK_EX) == 0;
  }
  ~HeldFolderLock() { release(); }
  bool locked() const { return locked_; }
  void release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
  bool locked_ = false;
};

TEST(ReportFiles, ARunEndedBySignalLeavesTheEarlierReportsAndNoTemporary) {
  struct Case {
    const char* what;
    int signal_number;
    bool at_the_lock;  // else while the data file is read
    int status;        // -1: killed outright
  };
  const Case cases[] = {
      {"SIGKILL while reading", SIGKILL, false, -1},
      {"SIGKILL with the reports written", SIGKILL, true, -1},
      {"SIGTERM while reading", SIGTERM, false, 128 + SIGTERM},
      {"SIGTERM with the reports written", SIGTERM, true, 128 + SIGTERM},
      {"SIGINT with the reports written", SIGINT, true, 128 + SIGINT},
      {"SIGHUP with the reports written", SIGHUP, true, 128 + SIGHUP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox sandbox;
    if (c.at_the_lock) {
      write_problem_with_old_reports(sandbox, cubic_problem());
    } else {
      write_long_problem(sandbox, "LONG");
      sandbox.write("TEST.KVO", kOldFull);
      sandbox.write("TEST.KVR", kOldShort);
    }
    HeldFolderLock lock(sandbox.dir());
    ASSERT_TRUE(lock.locked());
    const pid_t pid = sandbox.start();
    if (c.at_the_lock) {
      // Both reports written to temporaries without names, the run waiting for the lock.
      ASSERT_TRUE(wait_until([&] { return holds_unnamed_file(pid, sandbox.dir()); }));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid, c.signal_number);
    const RunResult result = sandbox.wait(pid);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(sandbox.read("TEST.KVO"), kOldFull);
    EXPECT_EQ(sandbox.read("TEST.KVR"), kOldShort);
    EXPECT_EQ(sandbox.names(), kProblemFiles);
  }
}

TEST(ReportFiles, TwoRunsAtOnceLeaveTheTwoReportsOfOneOfThem) {
  Sandbox sandbox;
  write_long_problem(sandbox, "RUN A");
  HeldFolderLock lock(sandbox.dir());
  ASSERT_TRUE(lock.locked());
  const pid_t a = sandbox.start();
  ASSERT_TRUE(wait_until([&] { return holds_unnamed_file(a, sandbox.dir()); }));
  write_long_problem(sandbox, "RUN B");
  const pid_t b = sandbox.start();
  ASSERT_TRUE(wait_until([&] { return holds_unnamed_file(b, sandbox.dir()); }));
  // Both wait with their reports written; none is in place yet.
  EXPECT_FALSE(sandbox.exists("TEST.KVO"));
  lock.release();
  EXPECT_EQ(sandbox.wait(a).status, 0);
  EXPECT_EQ(sandbox.wait(b).status, 0);
  const std::string full = sandbox.read("TEST.KVO").value_or("");
  const std::string brief = sandbox.read("TEST.KVR").value_or("");
  ASSERT_GE(full.size(), 5u);
  EXPECT_TRUE(full.starts_with("RUN A") || full.starts_with("RUN B")) << full.substr(0, 80);
  EXPECT_EQ(brief.substr(0, 5), full.substr(0, 5));
  EXPECT_TRUE(full.ends_with(" NORMAL END\r\n"));
  EXPECT_EQ(sandbox.names(), kProblemFiles) << "no lock file, no temporary";
}

TEST(ReportFiles, AReportThatCannotBeWrittenDropsBothAndTheEarlierReportsStay) {
  Sandbox sandbox;
  write_problem_with_old_reports(sandbox, cubic_problem());
  // A file size limit makes the report's write fail as a full disk would.
  const RunResult result = sandbox.run({}, [] {
    const rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, SIG_IGN);
  });
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.screen, "TEST.KVO: the report file cannot be written: File too large\r\n");
  EXPECT_EQ(sandbox.read("TEST.KVO"), kOldFull);
  EXPECT_EQ(sandbox.read("TEST.KVR"), kOldShort);
  EXPECT_EQ(sandbox.names(), kProblemFiles);
}

TEST(ReportFiles, AStandardErrorWhoseReaderIsGoneIsNoFailure) {
  // latfit 2>&1 | head -n 0: the run writes an arithmetic report on standard error.
  Sandbox reference, sandbox;
  write_problem(reference, "TEST", beyond_180_degrees_problem());
  ASSERT_EQ(reference.run().status, 0);
  write_problem_with_old_reports(sandbox, beyond_180_degrees_problem());
  const RunResult result = sandbox.run({}, [] {
    int ends[2];
    if (pipe(ends) != 0) _exit(127);
    close(ends[0]);
    dup2(ends[1], 2);
    close(ends[1]);
    signal(SIGPIPE, SIG_DFL);
  });
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(sandbox.read("TEST.KVO"), reference.read("TEST.KVO"));
  EXPECT_EQ(sandbox.read("TEST.KVR"), reference.read("TEST.KVR"));
}

TEST(ReportFiles, AReportPathThatIsAFifoIsRefusedAndASymlinkIsReplacedNotFollowed) {
  for (const std::string report : {"TEST.KVO", "TEST.KVR"}) {
    SCOPED_TRACE(report);
    Sandbox sandbox;
    write_problem_with_old_reports(sandbox, cubic_problem());
    std::filesystem::remove(sandbox.dir() / report);
    ASSERT_EQ(mkfifo((sandbox.dir() / report).c_str(), 0644), 0);
    const RunResult result = sandbox.run({}, [] { alarm(10); });
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(result.screen,
              report + ": the report file cannot be created: the path is a FIFO, not a file\r\n");
    EXPECT_EQ(sandbox.names(), kProblemFiles);
    // (The FIFO itself is not read here: the test would wait for a writer.)
    const std::string other = report == "TEST.KVO" ? "TEST.KVR" : "TEST.KVO";
    EXPECT_EQ(sandbox.read(other), other == "TEST.KVO" ? kOldFull : kOldShort);
  }

  // The full report linked to the data file: the link is replaced, the data file survives.
  Sandbox sandbox;
  write_problem(sandbox, "TEST", cubic_problem());
  std::filesystem::create_symlink("TEST.KVI", sandbox.dir() / "TEST.KVO");
  EXPECT_EQ(sandbox.run().status, 0);
  EXPECT_EQ(sandbox.read("TEST.KVI"), cubic_problem());
  EXPECT_FALSE(std::filesystem::is_symlink(sandbox.dir() / "TEST.KVO"));
  EXPECT_TRUE(sandbox.read("TEST.KVO").value_or("").ends_with(" NORMAL END\r\n"));
}

}  // namespace
}  // namespace latfit::e2e
