// A problem named on the command line, over files in memory: the reports are those of the
// memory file's path whatever the line ends, and each way of not ending normally has its
// status, its message and the reports it leaves.
#include "driver/problem_run.hpp"

#include <gtest/gtest.h>

#include <string>

#include "../support/test_files.hpp"
#include "console/text_output.hpp"
#include "driver/run.hpp"

namespace latfit::driver {
namespace {

std::string golden(const std::string& relative) {
  return fixtures::test_file("golden/" + relative);
}

// Takes the CR out of each CR LF and keeps the LF. The search starts again from the front after
// each erase, so CR CR LF also shrinks to a single LF; a CR with no LF after it stays.
std::string lf_only(std::string text) {
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
  return text;
}

const ProblemFiles kFiles{"in/P.KVI", "out/P.KVO", "out/P.KVR", "in/P.KVI", "in/P"};

// The old path's reports and screen text, for the same data file.
MemoryFiles run_from_memory_file(const std::string& data, std::string* screen_text = nullptr) {
  // The memory file holds the problem's name, P, so this run works on the bare names P.KVI, P.KVO
  // and P.KVR, while run_problem takes its paths from kFiles. The returned files hold the input as
  // well as the reports.
  MemoryFiles files;
  files.contents["darvelo.mem"] = "P\r\n";
  files.contents["P.KVI"] = data;
  console::StringOutput standard_error;
  RunScreen screen(standard_error, nullptr);
  (void)run_latfit(files, screen);
  if (screen_text != nullptr) *screen_text = standard_error.text;
  return files;
}

TEST(ProblemRun, ReportsAreTheMemoryFilePathsWhateverTheLineEnds) {
  for (const char* folder : {"hexagonal_zero/HEXA.KVI", "tetragonal_q_correction/TETRA.KVI",
                             "abort_singular_ls_matrix/FLAT.KVI", "capacity_250_cards/MANY.KVI"}) {
    SCOPED_TRACE(folder);
    const std::string data = golden(folder);
    // Without a CR LF in the data the LF form would equal the original and the loop below would
    // compare nothing new.
    ASSERT_NE(data.find("\r\n"), std::string::npos);
    MemoryFiles old_path = run_from_memory_file(data);
    const std::string lf = lf_only(data);
    // The data as stored, with bare LFs, and with the last character cut off, which leaves a last
    // line without its end. All three are held against the one run made from the stored form.
    for (const std::string& given : {data, lf, lf.substr(0, lf.size() - 1)}) {
      MemoryFiles files;
      files.contents[kFiles.data] = given;
      const ProblemRun run = run_problem(files, kFiles, {});
      EXPECT_EQ(files.contents[kFiles.full], old_path.contents["P.KVO"]);
      EXPECT_EQ(files.contents[kFiles.brief], old_path.contents["P.KVR"]);
      // A solver that stops early still hands back a solution, with status 1 and an empty failure
      // text; failure is for runs that never got that far.
      EXPECT_EQ(run.status, run.solution->stop == lattice::Stop::none ? 0 : 1);
      EXPECT_EQ(run.failure, "");
    }
  }
}

TEST(ProblemRun, NotesAreTheScreenChannelsLines) {
  const std::string data = golden("abort_singular_tensor/ZEROG.KVI");
  std::string screen;
  (void)run_from_memory_file(data, &screen);
  MemoryFiles files;
  files.contents[kFiles.data] = data;
  const ProblemRun run = run_problem(files, kFiles, {});
  std::string joined;
  // Notes carry no line ends of their own. Adding CR LF to each must give the screen text byte for
  // byte, so a missing, extra or reordered note shows up.
  for (const std::string& note : run.notes) joined += note + "\r\n";
  EXPECT_EQ(joined, screen);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.solution->stop, lattice::Stop::singular_reciprocal_tensor);
}

TEST(ProblemRun, EndsOtherThanNormal) {
  // The title record as the full report holds it: one letter, 79 blanks to fill the 80 columns,
  // then CR LF.
  const std::string title = "T" + std::string(79, ' ') + "\r\n";
  const struct {
    const char* what;
    const char* data;  // null: no data file
    bool strict;
    int status;
    std::string failure;
    std::string reason;
    const char* full;  // null: no report written
  } cases[] = {
      {"no data file", nullptr, false, 1,
       "in/P.KVI: cannot open the data file: No such file or directory",
       "cannot open the data file: No such file or directory", nullptr},
      {"a field that cannot be read", "T\r\n    x    9\r\n", false, 255,
       "in/P.KVI, line 2, columns 1-5: \"x\" is not an integer (I5)",
       "line 2, columns 1-5: \"x\" is not an integer (I5)", ""},
      {"an empty file", "", false, 255,
       "in/P.KVI, line 1: the file ends before this line (needed for (A80))",
       "line 1: the file ends before this line (needed for (A80))", nullptr},
      {"warnings under --strict",
       "T\r\n    0    9   1.54056\r\n                  0   0   0   27.4\r\n", true, 1,
       "in/P.KVI: stopped by --strict: 2 warnings", "stopped by --strict: 2 warnings", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFiles files;
    // A null leaves the entry out, so the file is missing and the status is 1; an empty string is
    // a file that opens but lacks its first line, which gives 255.
    if (c.data != nullptr) files.contents[kFiles.data] = c.data;
    ProblemRunOptions options;
    options.strict = c.strict;
    const ProblemRun run = run_problem(files, kFiles, options);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.failure, c.failure);
    EXPECT_EQ(run.reason, c.reason);
    EXPECT_EQ(run.solution, nullptr);
    if (c.full == nullptr) {
      EXPECT_EQ(files.contents.count(kFiles.full), 0u);
    } else {
      EXPECT_EQ(files.contents[kFiles.full], title);
    }
  }
}

TEST(ProblemRun, WarningsLeaveTheReportsAsTheyAre) {
  const std::string data =
      "T\r\n    0    9   1.54056\r\n                  1   1   1   27.4134\r\n"
      "                  1   1   1   27.4134\r\n                  2   0   0   31.7527  -0.02\r\n";
  MemoryFiles old_path = run_from_memory_file(data);
  MemoryFiles files;
  files.contents[kFiles.data] = data;
  const ProblemRun run = run_problem(files, kFiles, {});
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(run.warnings.size(), 2u);
  EXPECT_EQ(run.warnings[0].kind, lattice::DataWarningKind::repeated_reflection);
  EXPECT_EQ(run.warnings[0].line, 4);
  EXPECT_EQ(run.warnings[1].kind, lattice::DataWarningKind::negative_sigma);
  EXPECT_EQ(files.contents[kFiles.full], old_path.contents["P.KVO"]);
}

}  // namespace
}  // namespace latfit::driver
