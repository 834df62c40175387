// A report replaces the old one whole or not at all: the path holds the old report until the
// run puts the new one in place, a report dropped or killed leaves no temporary behind, and
// a failed write drops the other report of the problem too.
#include "driver/report_file.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>  // for socket, bind
#include <sys/stat.h>    // for mkfifo
#include <sys/un.h>      // for sockaddr_un
#include <sys/wait.h>    // for waitpid
#include <unistd.h>      // for fork, getpid

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/report_commit.hpp"
#include "posix/ending_signals.hpp"
#include "records/failure.hpp"

namespace latfit::driver {
namespace {

namespace fs = std::filesystem;

const char* name_of(Temporary temporary) {
  return temporary == Temporary::unnamed ? "unnamed temporary" : "named temporary";
}

// Gives each test a folder of its own, named by process and test, and helpers that look at it from
// outside the report classes.
struct ReportFileTest : testing::Test {
  void SetUp() override {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() /
          ("latfit-report-" + std::to_string(getpid()) + "-" + test->name());
    // Process numbers come round again, and a killed run never reaches TearDown. Leftovers in the
    // folder would upset the tests that compare its whole list of names.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string path(const std::string& name) const { return (dir / name).string(); }
  void write(const std::string& name, const std::string& text) const {
    // The stream is a temporary, so the file is flushed and closed by the end of this statement;
    // an existing file is emptied first.
    std::ofstream(dir / name, std::ios::binary) << text;
  }
  std::string contents(const std::string& name) const {
    // A file that is missing reads as an empty string, so tests that care whether it exists use
    // names() or fs::exists.
    std::ifstream in(dir / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Lists hidden files too, which is how a leftover named temporary is caught. Directory order is
  // unspecified, hence the sort before lists are compared.
  std::vector<std::string> names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir;
};

TEST_F(ReportFileTest, TheOldReportsStayUntilBothArePutInPlaceAndNothingElseIsLeft) {
  for (const Temporary temporary : {Temporary::unnamed, Temporary::named}) {
    SCOPED_TRACE(name_of(temporary));
    write("A.KVO", "OLD FULL\r\n");
    write("A.KVR", "OLD SHORT\r\n");
    {
      ReportFile full(path("A.KVO"), temporary), brief(path("A.KVR"), temporary);
      full.put("NEW FULL\r\n");
      brief.put("NEW SHORT\r\n");
      // A named temporary is hidden beside its report; an unnamed one has no name yet.
      EXPECT_EQ(names().size(), temporary == Temporary::unnamed ? 2u : 4u);
      // finish() does not touch the path: the old texts are still read back after it, and only
      // commit_reports replaces them.
      full.finish();
      brief.finish();
      EXPECT_EQ(contents("A.KVO"), "OLD FULL\r\n");
      EXPECT_EQ(contents("A.KVR"), "OLD SHORT\r\n");
      commit_reports({&full, &brief});
      EXPECT_EQ(names(), (std::vector<std::string>{"A.KVO", "A.KVR"}));
      commit_reports({&full, &brief});  // again: nothing happens
    }
    // Read after the block has destroyed both reports, so this also shows that destroying a report
    // already in place does not undo it.
    EXPECT_EQ(contents("A.KVO"), "NEW FULL\r\n");
    EXPECT_EQ(contents("A.KVR"), "NEW SHORT\r\n");
  }
}

TEST_F(ReportFileTest, AReportDroppedOrWithoutARecordLeavesTheOldOneAndNoTemporary) {
  for (const Temporary temporary : {Temporary::unnamed, Temporary::named}) {
    SCOPED_TRACE(name_of(temporary));
    write("A.KVO", "OLD FULL\r\n");
    write("A.KVR", "OLD SHORT\r\n");
    {
      // Never committed, so the end of the block is what has to discard the new text and its
      // temporary.
      ReportFile dropped(path("A.KVO"), temporary);
      dropped.put("NEW FULL\r\n");
    }
    {
      // The opposite case: committed, but with no record put, so there is nothing to replace the
      // old report with.
      ReportFile empty(path("A.KVR"), temporary);
      commit_reports({&empty});
    }
    EXPECT_EQ(contents("A.KVO"), "OLD FULL\r\n");
    EXPECT_EQ(contents("A.KVR"), "OLD SHORT\r\n");
    EXPECT_EQ(names(), (std::vector<std::string>{"A.KVO", "A.KVR"}));
  }
}

TEST_F(ReportFileTest, AFailedReportDropsTheOtherReportOfTheProblemToo) {
  write("A.KVO", "OLD FULL\r\n");
  // A FIFO in place of the short report makes its first put throw, while the full report is
  // written without trouble.
  ASSERT_EQ(mkfifo(path("A.KVR").c_str(), 0644), 0);
  ReportFile full(path("A.KVO")), brief(path("A.KVR"));
  full.put("NEW FULL\r\n");
  EXPECT_THROW(brief.put("NEW SHORT\r\n"), records::FileLayerError);
  EXPECT_TRUE(brief.failed());
  // The full report has no error of its own, yet it must not go in beside a short one that failed:
  // the pair is replaced together or not at all. The FIFO keeps its place as well.
  commit_reports({&full, &brief});
  EXPECT_EQ(contents("A.KVO"), "OLD FULL\r\n");
  EXPECT_EQ(names(), (std::vector<std::string>{"A.KVO", "A.KVR"}));
}

TEST_F(ReportFileTest, APathThatIsNoFileIsRefusedAndASymlinkIsReplacedNotFollowed) {
  fs::create_directory(dir / "FOLDER.KVO");
  ASSERT_EQ(mkfifo(path("FIFO.KVO").c_str(), 0644), 0);
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = path("SOCKET.KVO");
  // sun_path is a small fixed array. The strict comparison leaves room for the terminating NUL,
  // which the copy below includes through its + 1.
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
  ASSERT_EQ(bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  const struct {
    std::string path;
    std::string message;
  } refused[] = {
      {path("FOLDER.KVO"), ": the report file cannot be created: Is a directory"},
      {path("FIFO.KVO"), ": the report file cannot be created: the path is a FIFO, not a file"},
      {"/dev/null", ": the report file cannot be created: the path is a device, not a file"},
      {socket_path, ": the report file cannot be created: the path is a socket, not a file"},
  };
  for (const auto& r : refused) {
    // The constructor accepts each of these paths; the refusal comes with the first record, so
    // only put stands in the try block.
    ReportFile report(r.path);
    try {
      report.put("X\r\n");
      ADD_FAILURE() << r.path << " was taken";
    } catch (const records::FileLayerError& failure) {
      EXPECT_EQ(failure.what(), r.path + r.message);
    }
  }
  close(sock);

  write("DATA.KVI", "THE DATA\r\n");
  // The link points at the data file beside it. Writing through the link would destroy the data,
  // so the link itself has to give way to a regular file.
  fs::create_symlink("DATA.KVI", dir / "DATA.KVO");
  ReportFile report(path("DATA.KVO"));
  report.put("THE REPORT\r\n");
  commit_reports({&report});
  EXPECT_EQ(contents("DATA.KVI"), "THE DATA\r\n");
  EXPECT_FALSE(fs::is_symlink(dir / "DATA.KVO"));
  EXPECT_EQ(contents("DATA.KVO"), "THE REPORT\r\n");
}

// A process that is gone: a child that has ended and been waited for.
pid_t gone_process() {
  // _exit keeps the child from running the test program's exit handlers. The wait matters too:
  // until it is waited for, an ended child still holds its process number and would not count as
  // gone.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

TEST_F(ReportFileTest, NamedTemporariesOfProcessesThatAreGoneAreRemovedWhenReportsArePutInPlace) {
  // A temporary's name is a dot, the report's name, a dot, the process number, a dash, a counter
  // and .latfit. Only a name of this form, for this report and from a process that no longer
  // exists, may be removed.
  const std::string gone = ".A.KVO." + std::to_string(gone_process()) + "-0.latfit";
  const std::string own = ".A.KVO." + std::to_string(getpid()) + "-999.latfit";
  const std::string alive = ".A.KVO.1-0.latfit";  // init is never gone
  // Near misses that must survive: another report's name, a process number that is no number, no
  // dash and counter, and no leading dot.
  const std::vector<std::string> others = {".B.KVO.1234567-0.latfit", ".A.KVO.x-0.latfit",
                                           ".A.KVO.7.latfit", "A.KVO.latfit"};
  for (const Temporary temporary : {Temporary::unnamed, Temporary::named}) {
    SCOPED_TRACE(name_of(temporary));
    for (const auto& name : others) write(name, "");
    for (const auto& name : {gone, own, alive}) write(name, "");
    ReportFile report(path("A.KVO"), temporary);
    report.put("NEW\r\n");
    commit_reports({&report});
    // Where temporaries vanish by themselves the folder is not searched.
    EXPECT_EQ(fs::exists(dir / gone), temporary == Temporary::unnamed);
    for (const auto& name : others) EXPECT_TRUE(fs::exists(dir / name)) << name;
    EXPECT_TRUE(fs::exists(dir / own));
    EXPECT_TRUE(fs::exists(dir / alive));
  }
}

TEST_F(ReportFileTest, AnEndingSignalRemovesANamedTemporaryAndEndsWith128PlusItsNumber) {
  write("A.KVO", "OLD\r\n");
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Installed in the child alone, so the test program keeps its own signal handling.
      posix::handle_ending_signals();
      ReportFile report(path("A.KVO"), Temporary::named);
      report.put("NEW\r\n");
      report.finish();
      std::raise(signal_number);
      // Reached only if the signal did not end the process. It would give status 0 and, as _exit
      // runs no destructors, leave the temporary behind, so the checks below would fail.
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // The child must exit by itself rather than be killed by the signal; then SIGTERM, 15, gives
    // 143, SIGINT, 2, gives 130 and SIGHUP, 1, gives 129.
    ASSERT_TRUE(WIFEXITED(status)) << signal_number;
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal_number);
    EXPECT_EQ(names(), std::vector<std::string>{"A.KVO"});
    EXPECT_EQ(contents("A.KVO"), "OLD\r\n");
  }
}

}  // namespace
}  // namespace latfit::driver
