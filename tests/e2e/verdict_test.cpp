// A run that finishes without a valid cell keeps its reports and ends with status 1 and a
// line that says why.
#include <gtest/gtest.h>

#include <string>

#include "harness.hpp"

namespace latfit::e2e {
namespace {

TEST(Verdict, ARankDeficientSetEndsWithStatusOneAndItsReports) {
  Sandbox sandbox;
  sandbox.write("darvelo.mem", crlf_lines({"RANK"}));
  const std::string label(15, ' ');
  sandbox.write(
      "RANK.KVI",
      crlf_lines({"RANK DEFICIENT", "    0    1   1.54056", label + "   1   1   1   27.4134",
                  label + "   2   0   0   31.7527", label + "   2   2   0   45.4951",
                  label + "   3   1   1   53.9171", label + "   2   2   2   56.5213",
                  label + "   4   0   0   66.2707", label + "   3   3   1   73.1132"}));
  const RunResult result = sandbox.run();
  EXPECT_EQ(result.status, 1);
  const std::string line = "the refinement gave no valid cell: the variance of g22 is negative\r\n";
  ASSERT_GE(result.screen.size(), line.size());
  EXPECT_EQ(result.screen.substr(result.screen.size() - line.size()), line);
  const auto full = sandbox.read("RANK.KVO");
  ASSERT_TRUE(full);
  EXPECT_NE(full->find("NORMAL END"), std::string::npos);
}

}  // namespace
}  // namespace latfit::e2e
