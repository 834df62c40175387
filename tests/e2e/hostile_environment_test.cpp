// How a run meets a hostile environment: names that would act on a terminal, closed standard
// descriptors, inputs that never end or never come, a standard error that goes away.
#include <gtest/gtest.h>
#include <sys/stat.h>  // for mkfifo
#include <unistd.h>    // for alarm, close

#include <optional>
#include <string>
#include <vector>

#include "harness.hpp"
#include "screen_cases.hpp"

namespace latfit::e2e {
namespace {

// A name that sets a terminal's title (OSC 0), then a byte beyond ASCII.
const std::string kInjectedName = "\x1b]0;pwned\x07X\xe9";
const std::string kInjectedShown = "\\x1B]0;pwned\\x07X\\xE9";

TEST(HostileEnvironment, ANameWithControlBytesIsShownEscapedAndDrawnAsBlanks) {
  const struct {
    std::optional<std::string> data_file;  // none: missing
    int status;
    std::string screen;
  } cases[] = {
      {std::nullopt, 1,
       "   Problems with name or input file   !!! " + kInjectedShown +
           ".KVI: No such file or directory\r\n"},
      {"", 255,
       kInjectedShown + ".KVI, line 1: the file ends before this line (needed for (A80))\r\n"},
  };
  for (const auto& c : cases) {
    Sandbox sandbox;
    sandbox.write("darvelo.mem", kInjectedName + "\r\n");
    if (c.data_file) sandbox.write(kInjectedName + ".KVI", *c.data_file);
    const RunResult result = sandbox.run({{"LATFIT_SCREEN_DUMP", "screen.dump"}});
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.screen, c.screen);
  }
  Sandbox sandbox;
  write_problem(sandbox, kInjectedName, cubic_problem());
  EXPECT_EQ(sandbox.run({{"LATFIT_SCREEN_DUMP", "screen.dump"}}).status, 0);
  const std::string dump = sandbox.read("screen.dump").value_or("");
  EXPECT_NE(dump.find("Name of problem:  ]0;pwned X  "), std::string::npos) << dump;
}

TEST(HostileEnvironment, ClosedStandardDescriptorsKeepStandardErrorOutOfTheReports) {
  // The run writes an arithmetic report on standard error; with 0-2 closed it must go nowhere.
  Sandbox open_descriptors, closed_descriptors;
  write_problem(open_descriptors, "TEST", beyond_180_degrees_problem());
  write_problem(closed_descriptors, "TEST", beyond_180_degrees_problem());
  const RunResult reference = open_descriptors.run();
  ASSERT_NE(reference.screen, "");
  const RunResult result = closed_descriptors.run({}, [] {
    for (int fd = 0; fd <= 2; ++fd) close(fd);
  });
  EXPECT_EQ(result.status, reference.status);
  EXPECT_EQ(result.screen, "");
  EXPECT_EQ(closed_descriptors.read("TEST.KVR"), open_descriptors.read("TEST.KVR"));
  EXPECT_EQ(closed_descriptors.read("TEST.KVO"), open_descriptors.read("TEST.KVO"));
}

// Ends a run that hangs: SIGALRM, which latfit leaves at its default, ends it in 10 s.
void bounded() {
  alarm(10);
}

TEST(HostileEnvironment, AnInputThatIsAFifoWithoutWriterReadsAsAnEmptyFile) {
  for (const std::string name : {"darvelo.mem", "TEST.KVI"}) {
    SCOPED_TRACE(name);
    Sandbox sandbox;
    if (name != "darvelo.mem") sandbox.write("darvelo.mem", "TEST\r\n");
    ASSERT_EQ(mkfifo((sandbox.dir() / name).c_str(), 0644), 0);
    const RunResult result = sandbox.run({}, bounded);
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(result.screen.rfind(name + ", line 1: the file ends before this line", 0), 0u)
        << result.screen;
  }
}

TEST(HostileEnvironment, AnInputThatNeverEndsALineEndsTheRunWithAFailure) {
  for (const std::string name : {"darvelo.mem", "TEST.KVI"}) {
    SCOPED_TRACE(name);
    Sandbox sandbox;
    if (name != "darvelo.mem") sandbox.write("darvelo.mem", "TEST\r\n");
    std::filesystem::create_symlink("/dev/zero", sandbox.dir() / name);
    const RunResult result = sandbox.run({}, bounded);
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(result.screen, name + ", line 1: the line is longer than 1048576 bytes\r\n");
  }
}

}  // namespace
}  // namespace latfit::e2e
