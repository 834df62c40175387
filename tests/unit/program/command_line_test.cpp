// The command line in process, over files in memory: how arguments become files, which of
// them are usage errors before anything runs, and that threads change neither the order of
// the lines nor the reports.
#include "program/command_line.hpp"

#include <gtest/gtest.h>

#include <algorithm>  // for count
#include <string>
#include <vector>

#include "../support/test_files.hpp"
#include "console/text_output.hpp"
#include "program/problem_list.hpp"

namespace latfit::program {
namespace {

std::string example(const std::string& name) {
  return fixtures::test_file("../examples/" + name);
}

struct Outcome {
  int status;
  std::string out, err;
};

// The caller's files are used by reference, so reports written by the run can be inspected
// afterwards and stay there for a later run. The two output strings start empty on each call.
Outcome run(driver::MemoryFiles& files, std::vector<std::string> arguments) {
  console::StringOutput out, err;
  Environment environment{out, err, std::nullopt, "", files};
  const int status = run_command_line(arguments, environment);
  return {status, out.text, err.text};
}

TEST(ProblemFiles, AnArgumentNamesItsDataFileAndReports) {
  const struct {
    const char* argument;
    std::optional<std::string> output_dir;
    const char* data;
    const char* full;
    const char* name;
  } cases[] = {
      {"X", {}, "X.KVI", "X.KVO", "X"},
      {"X.KVI", {}, "X.KVI", "X.KVO", "X"},
      {"dir/sub/X", {}, "dir/sub/X.KVI", "dir/sub/X.KVO", "dir/sub/X"},
      {"/abs/X.KVI", {}, "/abs/X.KVI", "/abs/X.KVO", "/abs/X"},
      {"dir/X.KVI", "out", "dir/X.KVI", "out/X.KVO", "dir/X"},
      {"dir/X.KVI", "out/", "dir/X.KVI", "out/X.KVO", "dir/X"},
      {"X.kvi", {}, "X.kvi.KVI", "X.kvi.KVO", "X.kvi"},  // the extension is the reports' case
      {".", {}, "..KVI", "..KVO", "."},                  // a folder: found out when it runs
      {"a b/ X", {}, "a b/ X.KVI", "a b/ X.KVO", "a b/ X"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    const auto files = problem_files(c.argument, c.output_dir);
    // The message is evaluated only when the check fails, which is when the variant holds the
    // error string. Otherwise std::get would throw.
    ASSERT_TRUE(std::holds_alternative<driver::ProblemFiles>(files))
        << std::get<std::string>(files);
    const driver::ProblemFiles& f = std::get<driver::ProblemFiles>(files);
    EXPECT_EQ(f.data, c.data);
    EXPECT_EQ(f.full, c.full);
    // The brief report's path is the full one's with the last letter changed, as X.KVO becomes
    // X.KVR. The position comes from f.full, which the check before this one has compared with
    // c.full.
    EXPECT_EQ(f.brief, std::string(c.full).replace(f.full.size() - 1, 1, "R"));
    EXPECT_EQ(f.name, c.name);
    EXPECT_EQ(f.shown, c.data);
  }
  // Control characters in a name are escaped for display, so a terminal does not act on them: ESC
  // is shown as \x1B and BEL as \x07.
  EXPECT_EQ(std::get<driver::ProblemFiles>(problem_files("\x1b]0;x\x07", {})).shown,
            "\\x1B]0;x\\x07.KVI");
}

TEST(ProblemFiles, ArgumentsThatNameNoProblemAreUsageErrors) {
  const struct {
    // A std::string and not a const char*, because one case holds a NUL byte, at which a C string
    // would end.
    std::string argument;
    const char* error;
  } cases[] = {
      {".KVI", "the PROBLEM '.KVI' has no NAME before .KVI"},
      {"dir/.KVI", "the PROBLEM 'dir/.KVI' has no NAME before .KVI"},
      {"dir/", "the PROBLEM 'dir/' has no NAME before .KVI"},
      {"", "the PROBLEM '' has no NAME before .KVI"},
      {"dir/X.KVO", "'dir/X.KVO' is a report, not a data file"},
      {"X.KVR", "'X.KVR' is a report, not a data file"},
      {std::string("X\0Y", 3), "the PROBLEM 'X\\x00Y' holds a NUL byte"},
  };
  for (const auto& c : cases) {
    // PrintToString quotes the argument and escapes its bytes, so the empty one and the one with a
    // NUL can be told apart in a failure.
    SCOPED_TRACE(testing::PrintToString(c.argument));
    const auto files = problem_files(c.argument, std::nullopt);
    ASSERT_TRUE(std::holds_alternative<std::string>(files));
    EXPECT_EQ(std::get<std::string>(files), c.error);
  }
}

TEST(ProblemFiles, TwoProblemsWithTheSameReportsCollide) {
  // The cases show that paths are compared after . and .. are resolved, that an output folder
  // makes equal names from different folders collide, and that the clash may lie between later
  // arguments. The message quotes both arguments as typed and gives the report paths of the second
  // one, unresolved.
  const struct {
    std::vector<std::string> arguments;
    std::optional<std::string> output_dir;
    const char* error;  // empty: no collision
  } cases[] = {
      {{"a/X", "b/X"}, {}, ""},
      {{"a/X", "a/Y"}, "out", ""},
      {{"X", "X.KVI"}, {}, "'X' and 'X.KVI' would write the same reports, X.KVO and X.KVR"},
      {{"a/X", "./a/X.KVI"},
       {},
       "'a/X' and './a/X.KVI' would write the same reports, ./a/X.KVO and ./a/X.KVR"},
      {{"a/X", "c/../a/X"},
       {},
       "'a/X' and 'c/../a/X' would write the same reports, c/../a/X.KVO and c/../a/X.KVR"},
      {{"Y", "a/X", "b/X"},
       "/tmp",
       "'a/X' and 'b/X' would write the same reports, /tmp/X.KVO and /tmp/X.KVR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    // Kept parallel to the arguments: problems[i] comes from arguments[i], which lets the message
    // quote what was typed.
    std::vector<driver::ProblemFiles> problems;
    for (const auto& a : c.arguments)
      problems.push_back(std::get<driver::ProblemFiles>(problem_files(a, c.output_dir)));
    EXPECT_EQ(find_collision(c.arguments, problems), c.error);
  }
}

TEST(ProblemFiles, AnOutputFolderMustBeAFolderThatExists) {
  // An empty string means that the folder can be used. These checks look at the real file system,
  // not at files in memory.
  EXPECT_EQ(check_output_folder(LATFIT_TEST_DATA), "");
  EXPECT_EQ(
      check_output_folder(std::string(LATFIT_TEST_DATA) + "/CMakeLists.txt"),
      "the output folder '" + std::string(LATFIT_TEST_DATA) + "/CMakeLists.txt' is not a folder");
  EXPECT_EQ(check_output_folder("/no/such/folder"),
            "the output folder '/no/such/folder': No such file or directory");
}

TEST(CommandLine, UsageErrorsRunNothing) {
  driver::MemoryFiles files;
  // A good problem that would run and write reports if the usage check came too late. The count of
  // files at the end of the loop would then exceed 1.
  files.contents["A.KVI"] = example("CUBIC.KVI");
  // Each command line pairs the good A with one mistake: a NUL in a name, a job count out of
  // range, the same problem twice, a missing output folder, and a report given as data.
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"A", std::string("B\0.KVI", 6)},
                                             {"A", "-j", "2000"},
                                             {"A", "A.KVI"},
                                             {"A", "-o", "/no/such/folder"},
                                             {"A", "A.KVO"}}) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    const Outcome r = run(files, arguments);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.starts_with("latfit: ")) << r.err;
    EXPECT_TRUE(r.err.ends_with("\nTry 'latfit --help'.\n")) << r.err;
    // Exactly two lines: the message and the hint.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
    EXPECT_EQ(files.contents.size(), 1u) << "a report was written";
  }
}

TEST(CommandLine, ThreadsKeepTheArgumentOrderAndTheReports) {
  // Problems of every kind of end, so their times differ: normal, stopped, missing, unreadable.
  const std::vector<std::string> data = {example("CUBIC.KVI"),
                                         example("MONOCLINIC.KVI"),
                                         example("HEXAGONAL.KVI"),
                                         "T\r\n    0   10   1.54056\r\n",
                                         "",
                                         "T\r\n    0    9   1.54056\r\n"};
  std::vector<std::string> arguments;
  driver::MemoryFiles given;
  for (int i = 0; i < 36; ++i) {
    const std::string name = std::string("P").append(std::to_string(i));
    arguments.push_back(name);
    // Kinds of data repeat every 6 names and gaps come every 7, so P6, P13, P20, P27 and P34 have
    // no file. Each gap falls on a different kind, and no kind disappears.
    if (i % 7 != 6) given.contents[name + ".KVI"] = data[static_cast<std::size_t>(i) % data.size()];
  }
  // A copy, because the run adds its reports to the files; each run with threads must start from
  // the same given set.
  driver::MemoryFiles one_by_one = given;
  const Outcome serial = run(one_by_one, arguments);
  EXPECT_EQ(serial.status, 255);
  // One line for each of the 36 problems, those that fail included.
  EXPECT_EQ(std::count(serial.out.begin(), serial.out.end(), '\n'), 36);
  EXPECT_TRUE(serial.out.starts_with("P0.KVI  cubic  12 refl  a=5.64014(10) Å")) << serial.out;
  for (const char* jobs : {"0", "3", "8", "64"}) {
    SCOPED_TRACE(jobs);
    driver::MemoryFiles files = given;
    std::vector<std::string> with_jobs = arguments;
    // The option goes before the names, whose own order stays the same.
    with_jobs.insert(with_jobs.begin(), {"-j", jobs});
    const Outcome parallel = run(files, with_jobs);
    EXPECT_EQ(parallel.status, serial.status);
    EXPECT_EQ(parallel.out, serial.out);
    EXPECT_EQ(parallel.err, serial.err);
    // Compares the data files and the reports together, by name and content.
    EXPECT_TRUE(files.contents == one_by_one.contents);
  }
}

TEST(CommandLine, TheStatusIsTheLargestOfTheProblems) {
  driver::MemoryFiles files;
  files.contents["GOOD.KVI"] = example("CUBIC.KVI");
  // The numbers stand in fields of five characters: "    0", then "   10", which is the system
  // code that the error quotes.
  files.contents["STOP.KVI"] = "T\r\n    0   10   1.54056\r\n";
  files.contents["BAD.KVI"] = "T\r\n    x\r\n";
  EXPECT_EQ(run(files, {"GOOD"}).status, 0);
  EXPECT_EQ(run(files, {"GOOD", "STOP"}).status, 1);
  EXPECT_EQ(run(files, {"GOOD", "MISSING"}).status, 1);
  // The worst problem comes first and a good one last, so neither the last status nor the first
  // failure of a lower rank decides.
  EXPECT_EQ(run(files, {"BAD", "STOP", "GOOD"}).status, 255);

  const Outcome r = run(files, {"GOOD", "MISSING", "STOP", "BAD"});
  EXPECT_EQ(r.err,
            "MISSING.KVI: cannot open the data file: No such file or directory\n"
            "STOP.KVI: invalid crystal-system code 10\n"
            "BAD.KVI, line 2, columns 1-5: \"x\" is not an integer (I5)\n");
  // Everything up to the first newline is GOOD's summary line and is cut off. The failures appear
  // on both outputs, but here two spaces follow the file name.
  EXPECT_EQ(r.out.substr(r.out.find('\n') + 1),
            "MISSING.KVI  cannot open the data file: No such file or directory\n"
            "STOP.KVI  invalid crystal-system code 10\n"
            "BAD.KVI  line 2, columns 1-5: \"x\" is not an integer (I5)\n");
  // With --quiet the summary lines go, while the errors stay the same to the byte.
  const Outcome quiet = run(files, {"--quiet", "GOOD", "MISSING", "STOP", "BAD"});
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(quiet.err, r.err);
}

}  // namespace
}  // namespace latfit::program
