// The files beside the reports: --cif and --json, their s.u. rule and the diagnostics' options.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harness.hpp"

namespace latfit::e2e {
namespace {

// Reads the bundled CUBIC.KVI, the data that most tests here run with options on the command line.
// Each test writes its data files into a Sandbox, calls run_with and searches the files, standard
// output or screen for telling fragments rather than comparing whole texts. Statuses separate the
// outcomes: 0 for a full run, 1 for a stopped one and 2 for a usage error.
std::string cubic() {
  std::ifstream in(std::filesystem::path(LATFIT_EXAMPLES_DIR) / "CUBIC.KVI", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ResultFiles, CifAndJsonStandBesideTheReports) {
  Sandbox sandbox;
  sandbox.write("CUBIC.KVI", cubic());
  const RunResult result = sandbox.run_with({"--cif", "--json", "--su-rule", "9", "CUBIC.KVI"});
  EXPECT_EQ(result.status, 0) << result.screen;
  const std::string cif = sandbox.read("CUBIC.cif").value_or("");
  EXPECT_NE(cif.find("data_CUBIC"), std::string::npos);
  // By the rule of 9 the s.u. 10 of the rule of 19 is written with one digit.
  EXPECT_NE(cif.find("5.6401(1)"), std::string::npos) << cif;
  // With value_or a missing file becomes "" and fails the searches below, instead of an empty
  // optional being read.
  const std::string json = sandbox.read("CUBIC.json").value_or("");
  EXPECT_NE(json.find("\"diagnostics\""), std::string::npos);
  EXPECT_NE(json.find("\"figures_of_merit\""), std::string::npos);
}

TEST(ResultFiles, HtmlIsWrittenForEveryRunAndSaysWhyOneStopped) {
  Sandbox sandbox;
  sandbox.write("CUBIC.KVI", cubic());
  sandbox.write("STOP.KVI", crlf_lines({"<b>T</b>", "    0    9   1.54056"}));
  // One command, two data files: the second stops for want of reflections, which sets the status
  // to 1, yet both get their page.
  const RunResult result = sandbox.run_with({"--html", "CUBIC.KVI", "STOP.KVI"});
  EXPECT_EQ(result.status, 1);
  const std::string page = sandbox.read("CUBIC.html").value_or("");
  EXPECT_NE(page.find("<svg"), std::string::npos);
  // Tied to the program's version, so it has to change along with it.
  EXPECT_NE(page.find("latfit 1.1.0"), std::string::npos);
  const std::string stopped = sandbox.read("STOP.html").value_or("");
  EXPECT_NE(stopped.find("The run stopped: too few reflections"), std::string::npos) << stopped;
  // The title of STOP.KVI contains markup, which must reach the page as text and not as tags.
  EXPECT_NE(stopped.find("&lt;b&gt;T&lt;/b&gt;"), std::string::npos);
}

TEST(ResultFiles, AStoppedRunRemovesAnOlderCifAndStillWritesItsJson) {
  Sandbox sandbox;
  sandbox.write("STOP.KVI", crlf_lines({"T", "    0    9   1.54056"}));  // no reflection
  // An older CIF left in place could be taken for the result of the stopped run. The JSON file is
  // still written, since it can record the status.
  sandbox.write("STOP.cif", "an older CIF\n");
  const RunResult result = sandbox.run_with({"--cif", "--json", "STOP.KVI"});
  EXPECT_EQ(result.status, 1);
  EXPECT_FALSE(sandbox.exists("STOP.cif"));
  EXPECT_NE(sandbox.read("STOP.json").value_or("").find("\"status\": 1"), std::string::npos);
}

TEST(ResultFiles, BadValuesOfTheNewOptionsAreUsageErrors) {
  // Besides a value outside the choices, a negative number and plain text, the cases hold "nan",
  // which common number parsers accept, and an empty value.
  const std::vector<std::vector<std::string>> cases = {
      {"--su-rule", "7", "X.KVI"},         {"--flag-leverage", "-1", "X.KVI"},
      {"--flag-rstudent", "abc", "X.KVI"}, {"--flag-leverage", "nan", "X.KVI"},
      {"--centring", "Q", "X.KVI"},        {"--centring", "", "X.KVI"}};
  for (const auto& arguments : cases) {
    SCOPED_TRACE(arguments[0] + " " + arguments[1]);
    Sandbox sandbox;
    const RunResult result = sandbox.run_with(arguments);
    // X.KVI is never written, so 2 rather than 1 shows that the options are refused before the
    // data file matters.
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.screen.find("Try 'latfit --help'."), std::string::npos) << result.screen;
  }
}

TEST(ResultFiles, TheLimitsOfTheFlagsAreTheUsers) {
  Sandbox sandbox;
  sandbox.write("CUBIC.KVI", cubic());
  const RunResult loose =
      sandbox.run_with({"--flag-leverage", "100", "--flag-rstudent", "100", "CUBIC.KVI"});
  // The blanks before the 0 keep a count such as 10 from matching.
  EXPECT_NE(loose.output.find("  0 flagged"), std::string::npos) << loose.output;
  // A centring that does not fit the cubic data is mentioned on the screen but does not fail the
  // run, unlike the unknown letter Q above.
  const RunResult rhombohedral = sandbox.run_with({"--centring", "R", "CUBIC.KVI"});
  EXPECT_EQ(rhombohedral.status, 0);
  EXPECT_NE(rhombohedral.screen.find("centring R applies only"), std::string::npos);
}

}  // namespace
}  // namespace latfit::e2e
