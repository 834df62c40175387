// How a run meets a hostile environment: names that would act on a terminal, closed standard
// descriptors, inputs that never end or never come, a standard error that goes away.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace latfit::e2e
