// The run driver end to end: the memory file, the problem name, the files and the exits.
#include <gtest/gtest.h>

#include <string>

#include "harness.hpp"

namespace latfit::e2e {
namespace {

// Each test fills a fresh Sandbox with darvelo.mem and, where needed, a .KVI data file, runs the
// binary there and checks the exit status, the screen text and the reports. The name read from
// darvelo.mem selects the data file and both reports, so the tests vary one link of that chain at
// a time. A missing file is expected to give status 1, an empty one 255 and a full run 0.
const std::string kControlCard = "    0    9   1.54056";

std::string cubic_problem() {
  return crlf_lines({"CUBIC TEST", kControlCard, "    1          1   0   0 17.723000",
                     "    2          1   1   0 25.185000", "    3          1   1   1 30.990000"});
}

TEST(Driver, MissingMemoryFileShowsTheErrorScreenAndCreatesNothing) {
  Sandbox sandbox;
  const RunResult result = sandbox.run();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.screen,
            "   Problems with name or input file   !!! darvelo.mem: No such file or directory\r\n");
}

// The name is read, but TEST.KVI is missing. Neither report may be created before the data file
// has been found.
TEST(Driver, MissingInputFileCreatesNoReport) {
  Sandbox sandbox;
  sandbox.write("darvelo.mem", "TEST\r\n");
  const RunResult result = sandbox.run();
  EXPECT_EQ(result.status, 1);
  EXPECT_FALSE(sandbox.exists("TEST.KVO"));
  EXPECT_FALSE(sandbox.exists("TEST.KVR"));
}

// On Linux a directory can be opened for reading and fails only at the read, so a successful open
// proves too little. Status 1 is expected here, not the 255 of an empty file.
TEST(Driver, MemoryFileOrInputFileThatIsADirectoryCountsAsMissing) {
  Sandbox memory_is_folder;
  std::filesystem::create_directory(memory_is_folder.dir() / "darvelo.mem");
  EXPECT_EQ(memory_is_folder.run().status, 1);

  Sandbox input_is_folder;
  input_is_folder.write("darvelo.mem", "TEST\r\n");
  std::filesystem::create_directory(input_is_folder.dir() / "TEST.KVI");
  EXPECT_EQ(input_is_folder.run().status, 1);
  EXPECT_FALSE(input_is_folder.exists("TEST.KVO"));
}

TEST(Driver, TheNameTakesTheFirstFortyCharactersOfTheFirstLine) {
  Sandbox sandbox;
  const std::string forty = "A_PROBLEM_NAME_THAT_IS_LONGER_THAN_31_CH";  // 40 characters
  // Guards the literal against edits: IGNORED must begin exactly at character 41 for the cut to be
  // tested.
  ASSERT_EQ(forty.size(), 40u);
  sandbox.write("darvelo.mem", forty + "IGNORED\r\nSECOND LINE\r\n");
  sandbox.write(forty + ".KVI", cubic_problem());
  const RunResult result = sandbox.run();
  EXPECT_EQ(result.status, 0) << result.screen;
  EXPECT_TRUE(sandbox.exists(forty + ".KVO"));
  EXPECT_TRUE(sandbox.exists(forty + ".KVR"));
}

// With its blanks kept, the name would lead to "TEST      .KVI", which does not exist, and the run
// would end with 1.
TEST(Driver, TrailingBlanksOfTheNameAreDropped) {
  Sandbox sandbox;
  sandbox.write("darvelo.mem", "TEST      \r\n");
  sandbox.write("TEST.KVI", cubic_problem());
  EXPECT_EQ(sandbox.run().status, 0);
  EXPECT_TRUE(sandbox.exists("TEST.KVO"));
}

TEST(Driver, EmptyMemoryFileIsAFileLayerFailure) {
  Sandbox sandbox;
  sandbox.write("darvelo.mem", "");
  const RunResult result = sandbox.run();
  EXPECT_EQ(result.status, 255);
  EXPECT_NE(result.screen.find("darvelo.mem"), std::string::npos) << result.screen;
}

TEST(Driver, EmptyInputFileLeavesEarlierReportsUntouched) {
  Sandbox sandbox;
  sandbox.write("darvelo.mem", "TEST\r\n");
  sandbox.write("TEST.KVI", "");
  sandbox.write("TEST.KVO", "an earlier full report\r\n");
  sandbox.write("TEST.KVR", "an earlier short report\r\n");
  const RunResult result = sandbox.run();
  EXPECT_EQ(result.status, 255);
  // Naming TEST.KVI shows that the failure came from the data file, after the memory file had been
  // read.
  EXPECT_NE(result.screen.find("TEST.KVI"), std::string::npos) << result.screen;
  EXPECT_EQ(sandbox.read("TEST.KVO"), "an earlier full report\r\n");
  EXPECT_EQ(sandbox.read("TEST.KVR"), "an earlier short report\r\n");
}

TEST(Driver, ASecondRunReplacesTheReports) {
  Sandbox sandbox;
  sandbox.write("darvelo.mem", "TEST\r\n");
  sandbox.write("TEST.KVI", cubic_problem());
  ASSERT_EQ(sandbox.run().status, 0);
  const auto first = sandbox.read("TEST.KVO");
  // Makes the old report more than twice as long as the new one, so that writing over it without
  // dropping the old tail would show in the comparison.
  sandbox.write("TEST.KVO", *first + *first + "garbage\r\n");
  ASSERT_EQ(sandbox.run().status, 0);
  EXPECT_EQ(sandbox.read("TEST.KVO"), first);
}

TEST(Driver, ANormalEndClosesTheFullReportWithTheRuleAndNormalEnd) {
  Sandbox sandbox;
  sandbox.write("darvelo.mem", "TEST\r\n");
  sandbox.write("TEST.KVI", cubic_problem());
  const RunResult result = sandbox.run();
  ASSERT_EQ(result.status, 0) << result.screen;
  const std::string full = *sandbox.read("TEST.KVO");
  const std::string ending = " " + std::string(132, '-') + "\r\n NORMAL END\r\n";
  // With a shorter report the unsigned subtraction below would wrap and substr would throw. The
  // ending takes 148 bytes: 1 + 132 + 2 for the rule, 11 + 2 for the last line.
  ASSERT_GE(full.size(), ending.size());
  EXPECT_EQ(full.substr(full.size() - ending.size()), ending);
}

}  // namespace
}  // namespace latfit::e2e
