// The screen a run leaves, read through the LATFIT_SCREEN_DUMP hook, and the standard error
// of a run that has no terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.hpp"
#include "screen_cases.hpp"

namespace latfit::e2e {
namespace {

// Each line must end in LF and keeps any CR, so the tests compare exact bytes. An unterminated
// tail is left out and fails the check below: "a\nb" gives only "a", with start at 2 and the size
// 3. A dump that was not written gives an empty list.
std::vector<std::string> dump_lines(const Sandbox& sandbox) {
  const auto text = sandbox.read("screen.dump");
  if (!text) return {};
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text->find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text->substr(start, end - start));
  EXPECT_EQ(start, text->size()) << "the dump ends with its last line's LF";
  return lines;
}

// The dump goes under the fixed name that dump_lines reads back. A second run in the same sandbox
// would use the same file, so tests that compare two dumps take a sandbox for each.
RunResult run_with_dump(const Sandbox& sandbox) {
  return sandbox.run({{"LATFIT_SCREEN_DUMP", "screen.dump"}});
}

// The screen with `text` at (row, column) and blanks everywhere else.
std::vector<std::string> alone_on_screen(int row, int column, const std::string& text) {
  std::vector<std::string> screen(25, std::string(80, ' '));
  screen[static_cast<std::size_t>(row)].replace(static_cast<std::size_t>(column), text.size(),
                                                text);
  return screen;
}

TEST(Screen, NormalEndLeavesTheFramedStartUpScreenWithTheNameCutTo31Characters) {
  Sandbox sandbox;
  write_problem(sandbox, kLongName, cubic_problem());
  const RunResult result = run_with_dump(sandbox);
  // The status is asserted first, so a failed run stops here with its standard error instead of a
  // long screen difference.
  ASSERT_EQ(result.status, 0) << result.screen;
  EXPECT_EQ(dump_lines(sandbox), startup_screen_with_long_name());
  // The files use the whole name.
  EXPECT_TRUE(sandbox.exists(kLongName + ".KVO"));
  EXPECT_TRUE(sandbox.exists(kLongName + ".KVR"));
  EXPECT_EQ(result.screen, "") << "a normal end writes nothing on standard error";
}

TEST(Screen, FileLayerFailureDumpsTheScreenItEndsOn) {
  Sandbox sandbox;
  // The data file exists but is empty. That ends with 255, not with the 1 of a missing file, and
  // leaves the start-up screen in the dump.
  write_problem(sandbox, kLongName, "");
  const RunResult result = run_with_dump(sandbox);
  ASSERT_EQ(result.status, 255) << result.screen;
  EXPECT_EQ(dump_lines(sandbox), startup_screen_with_long_name());
}

TEST(Screen, MissingMemoryOrInputFileShowsOnlyTheErrorLine) {
  const std::vector<std::string> error_screen =
      alone_on_screen(12, 10, "   Problems with name or input file   !!!");
  // With no darvelo.mem the run has no problem name at all; the second half has a name but no
  // TEST.KVI. Both must end with 1 and the same screen.
  Sandbox no_memory_file;
  EXPECT_EQ(run_with_dump(no_memory_file).status, 1);
  EXPECT_EQ(dump_lines(no_memory_file), error_screen);

  Sandbox no_input_file;
  no_input_file.write("darvelo.mem", "TEST\r\n");
  const RunResult result = run_with_dump(no_input_file);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(dump_lines(no_input_file), error_screen);
  // Standard error gets the message too, with the path and the system's reason.
  EXPECT_EQ(result.screen,
            "   Problems with name or input file   !!! TEST.KVI: No such file or directory\r\n");
}

TEST(Screen, AbortShowsItsMessageAtTheTopLeftOfAClearedScreen) {
  struct Case {
    const char* what;
    std::string input;
    std::string message;
  };
  // The two inputs differ only in the indicator: 10 is refused at once, while 9 is accepted and
  // the run goes on to find no reflection cards.
  const Case cases[] = {
      {"invalid ISYM", crlf_lines({"TITLE", "    0   10   1.54056"}),
       " INVALID SYMMETRY INDICATOR, JOB TERMINATED."},
      {"no reflection", crlf_lines({"TITLE", "    0    9   1.54056"}),
       " NOT ENOUGH OBSERVATIONS TO SOLVE THIS PROBLEM -  0 REFLECTIONS READ."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox sandbox;
    write_problem(sandbox, "TEST", c.input);
    const RunResult result = run_with_dump(sandbox);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(dump_lines(sandbox), alone_on_screen(0, 0, c.message));
    EXPECT_EQ(result.screen, c.message + "\r\n");
  }
}

TEST(Screen, WithoutATerminalStandardErrorHoldsNoEscapeOrBell) {
  // The members only point at text, so the strings built below are named locals that outlive the
  // table. A null pointer means the file is not created, which differs from "", an existing empty
  // file.
  struct Case {
    const char* what;
    const char* memory_file;  // null: none
    const char* input;        // null: none
    int status;
  };
  const std::string cubic = cubic_problem();
  const std::string bad_isym = crlf_lines({"TITLE", "    0   10   1.54056"});
  const std::string asin_report = beyond_180_degrees_problem();
  const Case cases[] = {
      {"normal end", "TEST\r\n", cubic.c_str(), 0},
      {"arithmetic report", "TEST\r\n", asin_report.c_str(), 0},
      {"no memory file", nullptr, nullptr, 1},
      {"no input file", "TEST\r\n", nullptr, 1},
      {"abort", "TEST\r\n", bad_isym.c_str(), 1},
      {"empty memory file", "", nullptr, 255},
      {"empty input file", "TEST\r\n", "", 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox sandbox;
    if (c.memory_file != nullptr) sandbox.write("darvelo.mem", c.memory_file);
    if (c.input != nullptr) sandbox.write("TEST.KVI", c.input);
    // Both runs share the sandbox. The second names a terminal type that has escapes, so it shows
    // that a capable TERM alone does not bring them out.
    for (const auto& env : {std::map<std::string, std::string>{},
                            std::map<std::string, std::string>{{"TERM", "xterm-256color"}}}) {
      const RunResult result = sandbox.run(env);
      EXPECT_EQ(result.status, c.status) << result.screen;
      EXPECT_EQ(result.screen.find_first_of("\x1b\a"), std::string::npos) << result.screen;
      // What there is comes as whole lines.
      if (!result.screen.empty()) {
        EXPECT_EQ(result.screen.substr(result.screen.size() - 2), "\r\n");
      }
    }
  }
  // The arithmetic report is one of those lines.
  Sandbox sandbox;
  write_problem(sandbox, "TEST", asin_report);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test: the
  // report must be the first thing written.
  EXPECT_EQ(sandbox.run().screen.rfind(" ASIN ERROR: ARGUMENT ", 0), 0u);
}

}  // namespace
}  // namespace latfit::e2e
