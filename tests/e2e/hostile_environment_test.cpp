// How a run meets a hostile environment: names that would act on a terminal, closed standard
// descriptors, inputs that never end or never come, a standard error that goes away.
#include <gtest/gtest.h>
#include <unistd.h>  // for close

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
  Sandbox sandbox;
  write_problem(sandbox, kInjectedName, "");
  const RunResult result = sandbox.run({{"LATFIT_SCREEN_DUMP", "screen.dump"}});
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.screen, kInjectedShown + ".KVI, line 1: the file ends before this line " +
                               "(needed for (A80))\r\n");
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

}  // namespace
}  // namespace latfit::e2e
