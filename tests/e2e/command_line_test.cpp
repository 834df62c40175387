// latfit with arguments, end to end: the real binary on problems named on its command line,
// in a temporary folder. Line ends, several problems at a time, the exit status of a mixed
// set, every bad input, --help and --version.
#include <fcntl.h>  // for open
#include <gtest/gtest.h>
#include <sys/stat.h>  // for chmod
#include <unistd.h>    // for geteuid, dup2, pipe

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harness.hpp"

namespace latfit::e2e {
namespace {

namespace fs = std::filesystem;

// The examples folder holds the input cards as well as the stored reports, so a test feeds
// NAME.KVI to latfit and demands NAME.KVO and NAME.KVR back exactly as stored.
std::string example(const std::string& file) {
  return slurp(fs::path(LATFIT_EXAMPLES_DIR) / file);
}

// The thread test names these three in this same order on its command line and compares the output
// with one joined in list order, so the two must stay in step.
const std::vector<std::string> kExamples = {"CUBIC", "HEXAGONAL", "MONOCLINIC"};

std::string lf_only(std::string text) {
  // Only the CR is erased and the search starts again from the front, so "\r\r\n" ends as "\n"
  // too; a CR with no LF behind it stays.
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
  return text;
}

// Splits at LF and drops the line ends. Text after the last LF is kept but marked, so "a\nb" gives
// "a" and "b (no line end)", and a summary that lost its final newline fails the comparison. Empty
// text gives an empty vector, which has no element 0 to look at.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  // After a final LF, start equals the text's size, so no empty extra line is added.
  if (start != text.size()) lines.push_back(text.substr(start) + " (no line end)");
  return lines;
}

TEST(CommandLine, CrLfAndLfLineEndsGiveTheSameReportsAsTheMemoryFile) {
  for (const std::string& name : kExamples) {
    SCOPED_TRACE(name);
    const std::string crlf = example(name + ".KVI");
    const std::string lf = lf_only(crlf);
    // Every other line end LF, and the last line without its end.
    std::string mixed;
    for (std::size_t i = 0, line = 0; i < crlf.size(); ++i) {
      // The short circuit makes `line` count CRs, not characters: CR number 0 is kept, 1 is
      // dropped, 2 is kept. The LF always stays, so the ends alternate between CRLF and LF.
      if (crlf[i] == '\r' && line++ % 2 == 1) continue;
      mixed += crlf[i];
    }
    // Strips every trailing CR and LF, so the last card ends at the end of the file.
    mixed.erase(mixed.find_last_not_of("\r\n") + 1);

    Sandbox sandbox;
    std::string first_line;
    for (const auto& [folder, data] : std::vector<std::pair<std::string, std::string>>{
             {"crlf", crlf}, {"lf", lf}, {"mixed", mixed}}) {
      SCOPED_TRACE(folder);
      sandbox.write(folder + "/" + name + ".KVI", data);
      // The problem is named without .KVI, so this also covers latfit adding the extension itself.
      const RunResult result = sandbox.run_with({folder + "/" + name});
      EXPECT_EQ(result.status, 0) << result.screen;
      EXPECT_EQ(result.screen, "");
      // All three variants are held to the same stored reports: the line ends of the input must
      // not show in the output.
      for (const char* ext : {".KVO", ".KVR"})
        EXPECT_EQ(sandbox.read(folder + "/" + name + ext), example(name + ext)) << ext;
      // The same line, but for the folder.
      const std::string line = result.output.substr(result.output.find('/'));
      // The text before the first '/' is the folder, which differs in each pass. The crlf pass
      // sets the reference that the lf and mixed passes must match.
      if (first_line.empty()) first_line = line;
      EXPECT_EQ(line, first_line);
    }
  }
}

TEST(CommandLine, ThreeProblemsOnThreeThreadsEqualThreeSingleRuns) {
  // Two folders keep the runs apart, so the reports of the single runs cannot stand in for those
  // of the threaded one.
  Sandbox singles, together;
  std::string output;
  for (const std::string& name : kExamples) {
    singles.write(name + ".KVI", example(name + ".KVI"));
    together.write(name + ".KVI", example(name + ".KVI"));
    const RunResult single = singles.run_with({name + ".KVI"});
    ASSERT_EQ(single.status, 0);
    // Joined in argument order. The comparison below therefore demands that the threaded run
    // prints its lines in that order too, whichever problem finishes first.
    output += single.output;
  }
  const RunResult all =
      together.run_with({"-j", "3", "CUBIC.KVI", "HEXAGONAL.KVI", "MONOCLINIC.KVI"});
  EXPECT_EQ(all.status, 0);
  EXPECT_EQ(all.screen, "");
  EXPECT_EQ(all.output, output);
  EXPECT_EQ(lines_of(all.output).size(), 3u);
  for (const std::string& name : kExamples) {
    for (const char* ext : {".KVO", ".KVR"})
      EXPECT_EQ(together.read(name + ext), singles.read(name + ext)) << name << ext;
  }
  // A bracketed e.s.d. counts in the last digits shown: 5.64014(10) means 0.00010, the value the
  // tsv test finds in its own column for the same problem.
  EXPECT_EQ(lines_of(all.output)[0],
            "CUBIC.KVI  cubic  12 refl  a=5.64014(10) Å  V=179.419(10) Å³  zero=0.0486(16)°  "
            "fit 0.0246  M12=731.1  2 flagged");
}

TEST(CommandLine, TheStatusOfAMixedSetIsTheLargestAndEveryProblemRuns) {
  Sandbox sandbox;
  sandbox.write("GOOD.KVI", example("CUBIC.KVI"));
  // The control card reads well, so this problem fails only at the fit: one parameter to find and
  // nothing to find it from.
  sandbox.write("STOP.KVI", crlf_lines({"T", "    0    9   1.54056"}));  // no reflection
  // The first field is five columns wide, "   x0", and is no integer; this fails while the card is
  // being read, which gives 255 where the other failures here give 1.
  sandbox.write("BAD.KVI", crlf_lines({"T", "   x0    9   1.54056"}));
  sandbox.write("LAST.KVI", example("HEXAGONAL.KVI"));

  RunResult result = sandbox.run_with({"GOOD", "STOP", "MISSING", "LAST"});
  // The problems end with 0, 1, 1 and 0, and the largest is 1. LAST comes after two failures and
  // must still be fitted.
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.screen,
            "STOP.KVI: too few reflections (0 for 1 parameter)\n"
            "MISSING.KVI: cannot open the data file: No such file or directory\n");
  const auto lines = lines_of(result.output);
  // ASSERT, not EXPECT, because the checks below index up to lines[3].
  ASSERT_EQ(lines.size(), 4u) << result.output;
  EXPECT_TRUE(lines[0].starts_with("GOOD.KVI  cubic  12 refl  a=5.64014(10) Å")) << lines[0];
  EXPECT_EQ(lines[1], "STOP.KVI  cubic  0 refl  too few reflections (0 for 1 parameter)");
  EXPECT_EQ(lines[2], "MISSING.KVI  cannot open the data file: No such file or directory");
  EXPECT_TRUE(lines[3].starts_with("LAST.KVI  hexagonal  16 refl  ")) << lines[3];
  EXPECT_EQ(sandbox.read("LAST.KVO"), example("HEXAGONAL.KVO"));
  // A problem whose data cannot be opened must leave no report behind.
  EXPECT_FALSE(sandbox.exists("MISSING.KVO"));

  result = sandbox.run_with({"-j", "4", "BAD", "GOOD", "STOP", "MISSING"});
  // Now the statuses are 255, 0, 1 and 1. The largest wins although BAD comes first and four
  // threads are at work.
  EXPECT_EQ(result.status, 255);
  // Only the start is compared, as the messages for STOP and MISSING follow in the same stream.
  EXPECT_TRUE(
      result.screen.starts_with("BAD.KVI, line 2, columns 1-5: \"x0\" is not an integer (I5)\n"))
      << result.screen;
  EXPECT_EQ(lines_of(result.output)[0],
            "BAD.KVI  line 2, columns 1-5: \"x0\" is not an integer (I5)");
  EXPECT_EQ(sandbox.read("GOOD.KVO"), example("CUBIC.KVO"));
}

TEST(CommandLine, BadInputGetsOneLineWithItsPathAndTouchesNoOtherProblem) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    int status;
    std::string message;  // standard error, whole
    bool good_runs;       // the good problem beside it is run (not a usage error)
  };
  // Ends the message of each usage error; failures of a single problem come without it.
  const std::string help = "\nTry 'latfit --help'.\n";
  // Two kinds of case. With status 1 one problem fails and GOOD is still fitted; with status 2 the
  // command line is refused before any problem runs. The -1 after -j must be taken as its value,
  // not as another option. "GOOD" and "./GOOD.KVI" differ as text but lead to the same reports,
  // while a/X and b/X clash only because -o sends both into out.
  const std::vector<Case> cases = {
      {"a folder", {"GOOD", "sub"}, 1, "sub: is a folder, not a data file\n", true},
      {"a folder named with its extension",
       {"GOOD", "dir.KVI"},
       1,
       "dir.KVI: is a folder, not a data file\n",
       true},
      {"a file that does not exist",
       {"GOOD", "nothere"},
       1,
       "nothere.KVI: cannot open the data file: No such file or directory\n",
       true},
      {"no stem",
       {"GOOD", ".KVI"},
       2,
       "latfit: the PROBLEM '.KVI' has no NAME before .KVI" + help,
       false},
      {"a report as data",
       {"GOOD", "GOOD.KVO"},
       2,
       "latfit: 'GOOD.KVO' is a report, not a data file" + help,
       false},
      {"-j -1",
       {"-j", "-1", "GOOD"},
       2,
       "latfit: invalid value '-1' for -j (a whole number from 0 to 1024)" + help,
       false},
      {"-j abc",
       {"-j", "abc", "GOOD"},
       2,
       "latfit: invalid value 'abc' for -j (a whole number from 0 to 1024)" + help,
       false},
      {"-j 1e9",
       {"GOOD", "-j", "1e9"},
       2,
       "latfit: invalid value '1e9' for -j (a whole number from 0 to 1024)" + help,
       false},
      {"-o naming a file",
       {"-o", "GOOD.KVI", "GOOD"},
       2,
       "latfit: the output folder 'GOOD.KVI' is not a folder" + help,
       false},
      {"-o naming nothing",
       {"-o", "none", "GOOD"},
       2,
       "latfit: the output folder 'none': No such file or directory" + help,
       false},
      {"an unknown option",
       {"--frobnicate", "GOOD"},
       2,
       "latfit: unknown option '--frobnicate'" + help,
       false},
      {"options without a PROBLEM",
       {"-j", "2", "--quiet"},
       2,
       "latfit: no PROBLEM given" + help,
       false},
      {"the same problem twice",
       {"GOOD", "./GOOD.KVI"},
       2,
       "latfit: 'GOOD' and './GOOD.KVI' would write the same reports, ./GOOD.KVO and ./GOOD.KVR" +
           help,
       false},
      {"one name from two folders into one output folder",
       {"-o", "out", "a/X", "b/X", "GOOD"},
       2,
       "latfit: 'a/X' and 'b/X' would write the same reports, out/X.KVO and out/X.KVR" + help,
       false},
  };
  // A fresh sandbox for each case, so that no report from one case can decide the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox sandbox;
    sandbox.write("GOOD.KVI", example("CUBIC.KVI"));
    // This marker tells whether GOOD was run: a fit replaces it with the real report, and a
    // refused command line must leave it as it is.
    sandbox.write("GOOD.KVO", "an earlier report");
    sandbox.write("a/X.KVI", example("CUBIC.KVI"));
    sandbox.write("b/X.KVI", example("CUBIC.KVI"));
    fs::create_directories(sandbox.dir() / "sub");
    fs::create_directories(sandbox.dir() / "dir.KVI");
    fs::create_directories(sandbox.dir() / "out");
    const RunResult result = sandbox.run_with(c.arguments);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.screen, c.message);
    EXPECT_EQ(sandbox.read("GOOD.KVO"), c.good_runs ? example("CUBIC.KVO") : "an earlier report");
    // When GOOD runs, its summary line is on standard output, so emptiness is demanded only of
    // usage errors.
    if (!c.good_runs) {
      EXPECT_EQ(result.output, "");
    }
    // Of these cases only the a/X and b/X clash names out, and it is refused; the others must not
    // write there either.
    EXPECT_TRUE(fs::is_empty(sandbox.dir() / "out"));
  }
}

TEST(CommandLine, FoldersThatCannotBeReadOrWrittenAreRefused) {
  Sandbox sandbox;
  sandbox.write("GOOD.KVI", example("CUBIC.KVI"));
  sandbox.write("SECRET.KVI", example("CUBIC.KVI"));
  ASSERT_EQ(chmod((sandbox.dir() / "SECRET.KVI").c_str(), 0), 0);
  fs::create_directories(sandbox.dir() / "locked");
  // 0555 lets the folder be listed and entered but takes away the write permission, so the folder
  // exists and only creating a file in it fails.
  ASSERT_EQ(chmod((sandbox.dir() / "locked").c_str(), 0555), 0);
  // As root the test runs latfit as nobody; where even that is not possible, the refusal
  // cannot be seen.
  const RunResult probe = sandbox.run_with({"--version"}, {}, true);
  ASSERT_EQ(probe.status, 0) << "cannot run as an unprivileged user";

  RunResult result = sandbox.run_with({"-o", "locked", "GOOD"}, {}, true);
  // An output folder that cannot be written into counts as a usage error, so GOOD is not fitted
  // and its report does not land beside the data instead.
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.screen,
            "latfit: the output folder 'locked' cannot be written into: Permission denied\n"
            "Try 'latfit --help'.\n");
  EXPECT_FALSE(sandbox.exists("GOOD.KVO"));

  result = sandbox.run_with({"SECRET", "GOOD"}, {}, true);
  // An unreadable data file, in contrast, concerns one problem only: status 1, and GOOD, named
  // after it, still gets its report.
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.screen, "SECRET.KVI: cannot open the data file: Permission denied\n");
  EXPECT_EQ(sandbox.read("GOOD.KVO"), example("CUBIC.KVO"));
}

TEST(CommandLine, ALineOfMoreThanOneMebibyteIsAFileLayerFailure) {
  Sandbox sandbox;
  sandbox.write("GOOD.KVI", example("CUBIC.KVI"));
  sandbox.write("LONG.KVI", "T\n    0    9   1.54056\n" + std::string((1 << 20) + 1, ' ') + "\n");
  const RunResult result = sandbox.run_with({"LONG", "GOOD"});
  // The same status as an unreadable card, and larger than GOOD's 0, so it becomes the status of
  // the whole run.
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.screen, "LONG.KVI, line 3: the line is longer than 1048576 bytes\n");
  EXPECT_EQ(lines_of(result.output)[0], "LONG.KVI  line 3: the line is longer than 1048576 bytes");
  EXPECT_EQ(sandbox.read("GOOD.KVO"), example("CUBIC.KVO"));
}

// Summary lines that cannot reach standard output are a failure, not a normal end; a reader
// that went away is not.
TEST(CommandLine, AStandardOutputThatCannotBeWrittenIsAFileLayerFailure) {
  Sandbox box;
  box.write("CUBIC.KVI", example("CUBIC.KVI"));
  // Opening /dev/full succeeds, but each write to it fails with ENOSPC. The function puts it in
  // place of latfit's standard output, so the run goes well until the summary is written.
  const RunResult full = box.run_with({"CUBIC"}, {}, false, [] {
    const int fd = ::open("/dev/full", O_WRONLY);
    if (fd >= 0) ::dup2(fd, STDOUT_FILENO);
  });
  EXPECT_EQ(full.status, 255);
  EXPECT_EQ(full.screen, "latfit: standard output cannot be written: " +
                             std::string(std::strerror(ENOSPC)) + "\n");
  // The reports do not depend on standard output: they must be there although the summary was
  // lost.
  EXPECT_TRUE(box.exists("CUBIC.KVO"));

  const RunResult gone = box.run_with({"CUBIC"}, {}, false, [] {
    // ends[0] is the reading end. Once it is closed nobody can read the pipe, and a write raises
    // SIGPIPE or fails with EPIPE; status 0 shows that latfit neither dies of it nor reports it.
    int ends[2];
    if (::pipe(ends) == 0) {
      ::close(ends[0]);
      ::dup2(ends[1], STDOUT_FILENO);
    }
  });
  EXPECT_EQ(gone.status, 0);
  EXPECT_EQ(gone.screen, "");
}

TEST(CommandLine, ReportsGoIntoTheOutputFolder) {
  Sandbox sandbox;
  sandbox.write("data/CUBIC.KVI", example("CUBIC.KVI"));
  // Must exist beforehand, as latfit refuses an output folder that is not there.
  fs::create_directories(sandbox.dir() / "out");
  const RunResult result = sandbox.run_with({"--output-dir=out", "data/CUBIC.KVI"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(sandbox.read("out/CUBIC.KVO"), example("CUBIC.KVO"));
  EXPECT_EQ(sandbox.read("out/CUBIC.KVR"), example("CUBIC.KVR"));
  EXPECT_FALSE(sandbox.exists("data/CUBIC.KVO"));
  // The summary line keeps the path as given on the command line, even when the reports go
  // elsewhere.
  EXPECT_TRUE(result.output.starts_with("data/CUBIC.KVI  cubic  ")) << result.output;
}

TEST(CommandLine, WarningsGoToStandardErrorAndStrictStopsBeforeTheReports) {
  const std::string data =
      crlf_lines({"WARNINGS", "    0    9   1.54056", "    1             1   1   1   27.4134",
                  "    2             2   0   0  -31.7527", "    3             2   2   0   45.4951",
                  "    4             2   2   0   45.4951   -0.0100"});
  Sandbox sandbox;
  sandbox.write("W.KVI", data);
  // Without arguments latfit takes its problem from this file; that run supplies the report the
  // later one must reproduce.
  sandbox.write("darvelo.mem", "W\r\n");
  const RunResult old_path = sandbox.run();
  EXPECT_EQ(old_path.status, 0);
  EXPECT_EQ(old_path.screen, "");  // the memory file's path stays silent
  const std::string report = sandbox.read("W.KVO").value();

  const std::string warnings =
      "warning: W.KVI line 4: 2θ is negative (-31.7527°): the card is skipped\n"
      "warning: W.KVI line 6: the e.s.d. of 2θ is negative (-0.01°): 0.1° is used\n"
      "warning: W.KVI line 6: the same h k l and wavelength as line 5\n";
  RunResult result = sandbox.run_with({"W"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.screen, warnings);
  EXPECT_EQ(sandbox.read("W.KVO"), report);

  // The earlier runs left both reports here. Unless they are removed, the checks at the end could
  // not show that --strict wrote none.
  std::filesystem::remove(sandbox.dir() / "W.KVO");
  std::filesystem::remove(sandbox.dir() / "W.KVR");
  // --quiet silences the summary on standard output only; the warnings and the reason for stopping
  // still reach standard error.
  result = sandbox.run_with({"--strict", "--quiet", "W"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.screen, warnings + "W.KVI: stopped by --strict: 3 warnings\n");
  EXPECT_EQ(result.output, "");
  EXPECT_FALSE(sandbox.exists("W.KVO"));
  EXPECT_FALSE(sandbox.exists("W.KVR"));
}

TEST(CommandLine, TsvHasAHeaderAndOneRowAProblem) {
  Sandbox sandbox;
  for (const std::string& name : kExamples) sandbox.write(name + ".KVI", example(name + ".KVI"));
  // NONE was never written to the sandbox, so the middle row is that of a failed problem.
  const RunResult result = sandbox.run_with({"--format", "tsv", "CUBIC", "NONE", "MONOCLINIC"});
  EXPECT_EQ(result.status, 1);
  const auto rows = lines_of(result.output);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_TRUE(rows[0].starts_with("name\tstatus\tsystem\tn\ta\tσa\tb\tσb\t")) << rows[0];
  // 23 tabs make 24 columns. The failed row must have as many, with its message in the last, so
  // that a reader can split each row alike.
  for (const auto& row : rows) EXPECT_EQ(std::count(row.begin(), row.end(), '\t'), 23) << row;
  EXPECT_TRUE(rows[1].starts_with("CUBIC.KVI\t0\tcubic\t12\t5.64014\t0.00010\t")) << rows[1];
  EXPECT_TRUE(rows[2].starts_with("NONE.KVI\t1\t")) << rows[2];
  EXPECT_TRUE(rows[2].ends_with("\tcannot open the data file: No such file or directory"));
  EXPECT_TRUE(rows[3].starts_with("MONOCLINIC.KVI\t0\tmonoclinic-b\t30\t7.3120\t0.0003\t"));
  // --quiet drops the header along with the rows.
  EXPECT_EQ(sandbox.run_with({"--format", "tsv", "-q", "CUBIC"}).output, "");
}

TEST(CommandLine, HelpAndVersion) {
  Sandbox sandbox;
  RunResult result = sandbox.run_with({"--help"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.screen, "");
  EXPECT_TRUE(result.output.starts_with("Usage: latfit [OPTIONS] PROBLEM...\n")) << result.output;
  EXPECT_EQ(sandbox.run_with({"-h"}).output, result.output);
  // Asking for help must not create the memory file.
  EXPECT_FALSE(sandbox.exists("darvelo.mem"));

  result = sandbox.run_with({"--version"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "latfit 1.1.0\n");
  EXPECT_EQ(result.screen, "");
}

}  // namespace
}  // namespace latfit::e2e
