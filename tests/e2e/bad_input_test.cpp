// Bad and hostile input end to end: every case ends with the status of its path and a clear
// message, and every report line written before the failure is still in the reports.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "harness.hpp"

namespace latfit::e2e {
namespace {

// A text as wide as the field or wider comes back whole, so it would push the columns after it to
// the right.
std::string right(std::string text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// A reflection card: a label in columns 1-15, h k l in 4 columns each, then 2-theta, its
// e.s.d. and the card's own wavelength in 10 columns each (empty ones left off).
std::string card(const std::string& h, const std::string& k, const std::string& l,
                 const std::string& two_theta, const std::string& esd = "",
                 const std::string& lambda = "") {
  // The fields end at columns 15, 19, 23, 27 and 37. The column ranges in the expected messages
  // follow from these widths.
  std::string line =
      right("R", 15) + right(h, 4) + right(k, 4) + right(l, 4) + right(two_theta, 10);
  // A wavelength without an e.s.d. still needs the e.s.d. field, as 10 blanks; otherwise it would
  // fall into columns 38-47 and be read as the e.s.d.
  if (!esd.empty() || !lambda.empty()) line += right(esd, 10);
  if (!lambda.empty()) line += right(lambda, 10);
  return line;
}

// ICORR 0 in columns 1-5, ISYM 9 (cubic) in 6-10 and the wavelength in 11-20. The later fields are
// left off, so a case can append its own from column 21 on.
const std::string kControl = "    0    9   1.54056";
const std::string kCard1 = card("1", "1", "1", "27.4134");
const std::string kCard2 = card("2", "0", "0", "31.7527");
const std::string kCard3 = card("2", "2", "0", "45.4951");

// The title as the reports echo it, and the full report's header for a cubic problem at
// 1.54056 A without a correction.
std::string title_line(std::string title) {
  // Pads a short title and cuts a long one, so the echo is 80 characters and CR LF, 82 bytes,
  // whatever its length.
  title.resize(80, ' ');
  return title + "\r\n";
}
// The control card leaves the wavelength's e.s.d. blank, which the report shows as 0.00000.
const std::string kCubicHeader =
    " LATTICE CONSTANT REFINEMENT.\r\n THE SYMMETRY IS CUBIC       \r\n"
    " THE WAVELENGTH IS   1.54056 ANGSTROM WITH AN E.S.D. OF   0.00000\r\n";
// Looked for at the very end of a report, which also shows that nothing was written after it.
const std::string kNormalEnd = " " + std::string(132, '-') + "\r\n NORMAL END\r\n";

// The size is tested first because the subtraction is unsigned and would wrap round for a text
// shorter than the end.
bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The texts are compared whole, so a case fixes not only the message but also the point at which
// the full report stops.
struct FailureCase {
  const char* what;
  std::string data_file;
  std::string message;  // the whole of standard error, without its CR LF
  std::string full;     // what the full report holds (the short report holds the title)
};

TEST(BadInput, FieldsLinesAndBytesThatTheFileLayerCannotReadEndWithStatus255) {
  const std::string title = title_line("T");
  const std::string header = title + kCubicHeader;
  const std::string at = "TEST.KVI, line ";
  // Messages quote a field without its outer blanks and with control bytes as \xNN. Fields are cut
  // by column: with the lone CR, columns 11-20 end at 405 and the final 6 lies in column 21, so it
  // is not quoted. The NUL case gives its length of 8, since a plain literal would end at the NUL,
  // and it is split in two because "\0134" would be taken as the octal escape \013 and a 4.
  const std::vector<FailureCase> cases = {
      {"ICORR not a number", crlf_lines({"T", "   x0    9   1.54056"}),
       at + "2, columns 1-5: \"x0\" is not an integer (I5)", title},
      {"ISYM not a number", crlf_lines({"T", "    0  9.0   1.54056"}),
       at + "2, columns 6-10: \"9.0\" is not an integer (I5)", title},
      {"wavelength not a number", crlf_lines({"T", "    0    9   1.54O56"}),
       at + "2, columns 11-20: \"1.54O56\" is not a number (F10.5)", title},
      {"its e.s.d. not a number", crlf_lines({"T", kControl + "   0.001#"}),
       at + "2, columns 21-30: \"0.001#\" is not a number (F10.5)", title},
      {"starting zero not a number", crlf_lines({"T", kControl + "   0.00000      zero"}),
       at + "2, columns 31-40: \"zero\" is not a number (F10.5)", title},
      {"h not a number", crlf_lines({"T", kControl, kCard1, card("h", "0", "0", "31.7527")}),
       at + "4, columns 16-19: \"h\" is not a number (F4.0)", header},
      {"k not a number", crlf_lines({"T", kControl, card("2", "-", "0", "31.7527")}),
       at + "3, columns 20-23: \"-\" is not a number (F4.0)", header},
      {"l not a number", crlf_lines({"T", kControl, card("2", "0", "0x1", "31.7527")}),
       at + "3, columns 24-27: \"0x1\" is not a number (F4.0)", header},
      {"2-theta not a number", crlf_lines({"T", kControl, card("2", "0", "0", "31.75.27")}),
       at + "3, columns 28-37: \"31.75.27\" is not a number (F10.6)", header},
      {"e.s.d. not a number", crlf_lines({"T", kControl, card("2", "0", "0", "31.7527", "0.01e")}),
       at + "3, columns 38-47: \"0.01e\" is not a number (F10.6)", header},
      {"own wavelength not a number",
       crlf_lines({"T", kControl, card("2", "0", "0", "31.7527", "", "1.5406 A")}),
       at + "3, columns 48-57: \"1.5406 A\" is not a number (F10.6)", header},
      {"a sign with no digit after it (I)", crlf_lines({"T", "   -     9   1.54056"}),
       at + "2, columns 1-5: \"-\" is not an integer (I5)", title},
      {"a sign and blanks before the digit (I)", crlf_lines({"T", "    0-  9   1.54056"}),
       at + "2, columns 6-10: \"-  9\" is not an integer (I5)", title},
      {"a sign with no digit after it (F)", crlf_lines({"T", kControl, card("1", "1", "1", "+")}),
       at + "3, columns 28-37: \"+\" is not a number (F10.6)", header},
      {"a title card only", crlf_lines({"T"}),
       at + "2: the file ends before this line (needed for (2I5,3F10.5))", title},
      {"no CR LF after the last line", crlf_lines({"T", kControl, kCard1, kCard2}) + kCard3,
       at + "5: the last line has no CR LF at its end", header},
      {"lines from the third on end in LF only",
       crlf_lines({"T", kControl}) + kCard1 + "\n" + kCard2 + "\n",
       at + "3: the lines from here on end in LF only, not CR LF", header},
      {"a lone CR inside a numeric field", crlf_lines({"T", "    0    9   1.5\r4056"}),
       at + "2, columns 11-20: \"1.5\\x0D405\" is not a number (F10.5)", title},
      {"a NUL inside a numeric field",
       crlf_lines({"T", kControl,
                   card("1", "1", "1",
                        std::string("27.4\0"
                                    "134",
                                    8))}),
       at + "3, columns 28-37: \"27.4\\x00134\" is not a number (F10.6)", header},
      {"escape and bell bytes inside a numeric field",
       crlf_lines({"T", kControl, card("1", "1", "1", "\x1B[2J\a1")}),
       at + "3, columns 28-37: \"\\x1B[2J\\x071\" is not a number (F10.6)", header},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new sandbox for each case, so that a report left by an earlier case cannot meet the
    // checks.
    Sandbox sandbox;
    // The memory file holds the problem's name, from which the run forms TEST.KVI, TEST.KVO and
    // TEST.KVR.
    sandbox.write("darvelo.mem", "TEST\r\n");
    sandbox.write("TEST.KVI", c.data_file);
    const RunResult result = sandbox.run();
    EXPECT_EQ(result.status, 255);
    // Equality, not a search: an extra line on the screen fails the case too.
    EXPECT_EQ(result.screen, c.message + "\r\n");
    EXPECT_EQ(sandbox.read("TEST.KVO"), c.full);
    EXPECT_EQ(sandbox.read("TEST.KVR"), title);
  }
}

TEST(BadInput, AFileWhoseLinesEndInLineFeedOnlyFailsBeforeAnyReportIsWritten) {
  Sandbox sandbox;
  sandbox.write("darvelo.mem", "TEST\r\n");
  sandbox.write("TEST.KVI", "T\n" + kControl + "\n" + kCard1 + "\n");
  const RunResult result = sandbox.run();
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.screen, "TEST.KVI, line 1: the file's lines end in LF only, not CR LF\r\n");
  EXPECT_FALSE(sandbox.exists("TEST.KVO"));
  EXPECT_FALSE(sandbox.exists("TEST.KVR"));
}

TEST(BadInput, AFailureAfterTheTableIsFullKeepsTheCapacityLine) {
  std::string data = crlf_lines({"T", "    3    9   1.54056"});
  for (int i = 0; i < 201; ++i) data += kCard1 + "\r\n";
  data += card("1", "1", "1", "2?.4134") + "\r\n";
  Sandbox sandbox;
  sandbox.write("darvelo.mem", "TEST\r\n");
  sandbox.write("TEST.KVI", data);
  const RunResult result = sandbox.run();
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.screen,
            "TEST.KVI, line 204, columns 28-37: \"2?.4134\" is not a number (F10.6)\r\n");
  EXPECT_EQ(sandbox.read("TEST.KVO"),
            title_line("T") + kCubicHeader +
                " 2-THETA-ZERO TO BE REFINED WITH A STARTING VALUE OF  0.000\r\n"
                " ONLY THE FIRST 200 REFLECTIONS ARE USED. YOU MAY, HOWEVER, CHANGE THE "
                "DIMENSIONS OF THIS PROGRAM.\r\n");
}

// The status defaults to 0, so only the cases that end without a valid cell set it.
struct RunCase {
  const char* what;
  std::string data_file;
  std::string count_line;  // the "REFLECTIONS READ" line of the full report
  std::string title;       // the title as both reports echo it
  std::string in_full;     // a text the full report holds
  int status = 0;          // 1: the run finished without a valid cell
};

// These inputs are unusual but well formed, so none may be refused as unreadable. 1E+99 and 1E-99
// are proper numbers outside a float's range and turn into infinity and 0. A run with infinity
// still reaches the normal end, but with status 1.
TEST(BadInput, OddButReadableInputRunsToTheNormalEnd) {
  // As a title it must be cut to 80 characters. On the reflection card it begins at column 58,
  // after the last field, and must not change what is read.
  const std::string long_line(100000, 'L');
  // In the 0x1A case the file ends in an x without CR LF, which would be an error of its own if
  // the run read that far; the normal end shows that reading stopped at the mark. The titles with
  // a NUL give their length of 6, because the literal would otherwise end after the A.
  const std::vector<RunCase> cases = {
      {"a 2-theta beyond the float range reads as infinity",
       crlf_lines({"T", kControl, kCard1, kCard2, kCard3, card("3", "1", "1", "1E+99")}),
       "    4 REFLECTIONS READ", "T", "+++++++++++", 1},
      {"a 2-theta below the float range reads as 0 and the card is skipped",
       crlf_lines({"T", kControl, kCard1, kCard2, card("3", "1", "1", "1E-99"), kCard3}),
       "    3 REFLECTIONS READ", "T", " NORMAL END"},
      {"a wavelength beyond the float range",
       crlf_lines({"T", "    0    9     1E+99", kCard1, kCard2}), "    2 REFLECTIONS READ", "T",
       " THE WAVELENGTH IS++++++++++ ANGSTROM", 1},
      {"a lone CR in the title is kept", crlf_lines({"TI\rTLE", kControl, kCard1, kCard2}),
       "    2 REFLECTIONS READ", "TI\rTLE", " NORMAL END"},
      {"NUL and other control bytes in the title are kept",
       crlf_lines({std::string("A\0B\x01\x1B\x7F", 6), kControl, kCard1, kCard2}),
       "    2 REFLECTIONS READ", std::string("A\0B\x01\x1B\x7F", 6), " NORMAL END"},
      {"a line that begins with 0x1A ends the file",
       crlf_lines({"T", kControl, kCard1, kCard2, "\x1A", "garbage that is never read"}) + "x",
       "    2 REFLECTIONS READ", "T", " NORMAL END"},
      {"a title line of 100 000 characters", crlf_lines({long_line, kControl, kCard1, kCard2}),
       "    2 REFLECTIONS READ", long_line.substr(0, 80), " NORMAL END"},
      {"a reflection card of 100 000 characters",
       crlf_lines(
           {"T", kControl, kCard1, card("2", "0", "0", "31.7527", "0.01", "1.54056") + long_line}),
       "    2 REFLECTIONS READ", "T", " NORMAL END"},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox sandbox;
    sandbox.write("darvelo.mem", "TEST\r\n");
    sandbox.write("TEST.KVI", c.data_file);
    const RunResult result = sandbox.run();
    EXPECT_EQ(result.status, c.status) << result.screen;
    // A report that is missing becomes an empty text, so the checks below fail in the usual way
    // and print what they found.
    const std::string full = sandbox.read("TEST.KVO").value_or("");
    const std::string brief = sandbox.read("TEST.KVR").value_or("");
    // Padded title and CR LF together make 82 bytes, and both reports must begin with them.
    EXPECT_EQ(full.substr(0, 82), title_line(c.title));
    EXPECT_EQ(brief.substr(0, 82), title_line(c.title));
    // The line ends on both sides make this a match of the whole line, so the count cannot be the
    // tail of a longer number.
    EXPECT_NE(full.find("\r\n" + c.count_line + "\r\n"), std::string::npos) << full;
    EXPECT_NE(full.find(c.in_full), std::string::npos) << full;
    EXPECT_TRUE(ends_with(full, kNormalEnd));
  }
}

// Only 200 reflections are kept, so the memory should not grow with the file while the time grows
// with its million lines. The test bounds both.
TEST(BadInput, AMillionReflectionCardsRunInBoundedMemoryAndTime) {
  Sandbox sandbox;
  sandbox.write("darvelo.mem", "TEST\r\n");
  {
    // The stream lives in a scope of its own, so it is flushed and closed before the run opens the
    // file.
    std::ofstream out(sandbox.dir() / "TEST.KVI", std::ios::binary);
    out << crlf_lines({"A MILLION CARDS", kControl});
    // The block of four cards is built once and written 250 000 times, which makes the million
    // without holding the whole file in memory here.
    const std::string cards = crlf_lines({kCard1, kCard2, kCard3, card("3", "1", "1", "53.9171")});
    for (int i = 0; i < 250000; ++i) out << cards;
  }
  // A steady clock, so that a change of the system time during the run cannot distort the measure.
  const auto start = std::chrono::steady_clock::now();
  const RunResult result = sandbox.run();
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  rusage usage{};
  // This gives the largest resident size among the child processes waited for so far, not that of
  // the last run alone, so a larger run earlier in the same process would count here as well.
  // Linux reports it in KiB, hence the division by 1024.
  getrusage(RUSAGE_CHILDREN, &usage);
  const double peak_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;
  std::cout << "a million cards: " << seconds.count() << " s, peak resident size of the runs "
            << peak_mib << " MiB\n";
  RecordProperty("peak_resident_kib", static_cast<int>(usage.ru_maxrss));

  EXPECT_EQ(result.status, 0) << result.screen;
  const std::string full = sandbox.read("TEST.KVO").value_or("");
  EXPECT_NE(full.find(" ONLY THE FIRST 200 REFLECTIONS ARE USED."), std::string::npos);
  // The count has four places, so 1 000 000 is printed as asterisks. They also show that all cards
  // were counted and not just the 200 in use, since 200 would fit.
  EXPECT_NE(full.find("\r\n **** REFLECTIONS READ\r\n"), std::string::npos);
  EXPECT_TRUE(ends_with(full, kNormalEnd));
#if defined(__SANITIZE_ADDRESS__) || defined(LATFIT_E2E_EMULATED)
  // The sanitizer's shadow memory and checks, or the emulator's translator (some 12 MiB) and
  // its tenfold time: only a sanity bound here.
  EXPECT_LT(peak_mib, 512.0);
  EXPECT_LT(seconds.count(), 60.0);
#else
  // Each card is 37 characters and CR LF, 39 bytes, so the file is about 37 MiB. A peak below 16
  // MiB therefore rules out that it was held in memory as a whole.
  EXPECT_LT(peak_mib, 16.0);
  EXPECT_LT(seconds.count(), 3.0);
#endif
}

// The display's text when the run ended, from the test hook.
std::string display_of(const Sandbox& sandbox, RunResult& result) {
  // The variable names a file in the sandbox that takes the display's text, so the run has to come
  // before the read. The result goes back through the reference because the return value is the
  // text.
  result = sandbox.run({{"LATFIT_SCREEN_DUMP", (sandbox.dir() / ".display").string()}});
  return sandbox.read(".display").value_or("");
}

// Blanks after the name in the memory file must be dropped, while those before or inside it belong
// to the name: the second case has to find " LEADING.KVI". The last case shows that the reports go
// to the directory of the data file.
TEST(BadInput, ProblemNamesWithBlanksOrADirectoryPart) {
  const std::string data = crlf_lines({"T", kControl, kCard1, kCard2});
  for (const std::string name : {"MY PROBLEM", " LEADING", "sub/dir/TEST"}) {
    SCOPED_TRACE(name);
    Sandbox sandbox;
    sandbox.write("darvelo.mem", name + "   \r\n");
    sandbox.write(name + ".KVI", data);
    const RunResult result = sandbox.run();
    EXPECT_EQ(result.status, 0) << result.screen;
    EXPECT_TRUE(ends_with(sandbox.read(name + ".KVO").value_or(""), kNormalEnd));
    EXPECT_TRUE(sandbox.exists(name + ".KVR"));
  }
}

// A name that cannot be opened ends with status 1 and the error screen, where the tests above
// expect 255 for a file that opens but cannot be read.
TEST(BadInput, ANameThatCannotNameTheFilesShowsTheErrorScreen) {
  // A directory that does not exist, a name cut by a NUL byte (which would otherwise open the
  // file named by the bytes before it), a memory file that is a directory.
  const std::string message = "   Problems with name or input file   !!! ";
  const struct {
    std::string memory;  // empty: the memory file is a directory
    std::string line;    // on standard error
  } cases[] = {
      {"nowhere/TEST\r\n", message + "nowhere/TEST.KVI: No such file or directory\r\n"},
      {std::string("TEST\0X\r\n", 8), message + "TEST\\x00X.KVI: Invalid argument\r\n"},
      {"", message + "darvelo.mem: Is a directory\r\n"},
  };
  for (const auto& c : cases) {
    Sandbox sandbox;
    // An empty text stands for the directory case and is not written as an empty memory file.
    if (c.memory.empty()) {
      std::filesystem::create_directory(sandbox.dir() / "darvelo.mem");
    } else {
      sandbox.write("darvelo.mem", c.memory);
    }
    // This is the file that "TEST\0X.KVI" would open if the name were cut at the NUL. It holds
    // valid data, so such a cut would lead to a run and a TEST.KVO; the checks at the end rule out
    // both that and a change to the file.
    sandbox.write("TEST", crlf_lines({"T", kControl, kCard1, kCard2}));
    RunResult result;
    const std::string display = display_of(sandbox, result);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.screen, c.line);
    EXPECT_NE(display.find("Problems with name or input file   !!!"), std::string::npos) << display;
    EXPECT_EQ(sandbox.read("TEST"), crlf_lines({"T", kControl, kCard1, kCard2}));
    EXPECT_FALSE(sandbox.exists("TEST.KVO"));
  }
}

// Whether files can be created in `dir` (as root, a read-only directory still takes them).
bool can_create_in(const std::filesystem::path& dir) {
  // Creating a file is the only test that counts here, as the mode bits say nothing about what the
  // current user may do in spite of them.
  const auto probe = dir / "probe";
  std::FILE* file = std::fopen(probe.c_str(), "wb");
  if (file == nullptr) return false;
  std::fclose(file);
  std::filesystem::remove(probe);
  return true;
}

// A directory under a report's name makes its creation fail even for root, so the first two cases
// need no permissions. The third depends on them and is skipped where they have no effect.
TEST(BadInput, AReportThatCannotBeCreatedIsAFileLayerFailureNamingIt) {
  const std::string data = crlf_lines({"T", kControl, kCard1, kCard2});
  {
    SCOPED_TRACE("the full report's name is a directory");
    Sandbox sandbox;
    sandbox.write("darvelo.mem", "TEST\r\n");
    sandbox.write("TEST.KVI", data);
    std::filesystem::create_directory(sandbox.dir() / "TEST.KVO");
    const RunResult result = sandbox.run();
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(result.screen, "TEST.KVO: the report file cannot be created: Is a directory\r\n");
    // When the full report fails, no short report may be left behind on its own.
    EXPECT_FALSE(sandbox.exists("TEST.KVR"));
  }
  {
    SCOPED_TRACE("the short report's name is a directory: the full report is not replaced");
    Sandbox sandbox;
    sandbox.write("darvelo.mem", "TEST\r\n");
    sandbox.write("TEST.KVI", data);
    // The earlier text makes a replacement visible. It must survive, so the run has to find out
    // that the short report fails before it replaces the full one.
    sandbox.write("TEST.KVO", "an earlier full report\r\n");
    std::filesystem::create_directory(sandbox.dir() / "TEST.KVR");
    const RunResult result = sandbox.run();
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(result.screen, "TEST.KVR: the report file cannot be created: Is a directory\r\n");
    EXPECT_EQ(sandbox.read("TEST.KVO"), "an earlier full report\r\n");
  }
  {
    SCOPED_TRACE("the reports go to a read-only directory");
    Sandbox sandbox;
    sandbox.write("darvelo.mem", "ro/TEST\r\n");
    sandbox.write("ro/TEST.KVI", data);
    const auto ro = sandbox.dir() / "ro";
    // 0555 still allows reading and searching, so the data file opens and the failure comes from
    // the report alone.
    ASSERT_EQ(chmod(ro.c_str(), 0555), 0);
    if (can_create_in(ro)) {
      std::cout << "a read-only directory takes new files here (root): case skipped\n";
    } else {
      const RunResult result = sandbox.run();
      EXPECT_EQ(result.status, 255);
      EXPECT_EQ(result.screen,
                "ro/TEST.KVO: the report file cannot be created: Permission denied\r\n");
    }
    // Deleting a file needs write permission on its directory, so the permission is given back
    // before the sandbox is cleared.
    chmod(ro.c_str(), 0755);
  }
}

// Valid data the arithmetic does not like: the run ends on its path, with the marks of
// infinite, undefined or too-wide values where they arise; a run that finishes without a
// valid cell ends with status 1.
struct HostileCase {
  const char* what;
  std::string data_file;
  int status;
  std::string in_full;   // a line of the full report (key result or the abort message)
  std::string full_end;  // how the full report ends
};

// Here the fields are readable and the trouble starts in the arithmetic. The end of the report
// tells a singular matrix, which aborts without the normal end, from a run that finishes; a
// finished run can still have status 1.
TEST(BadInput, NumericallyHostileDataEndsOnItsPath) {
  const std::string abort_end = " LS-MATRIX IS SINGULAR. CHECK YOUR 2-THETA CARDS.\r\n";
  // Seven equal cards outnumber the six parameters of a triclinic cell, so the count is
  // sufficient, but the equations are all the same and the matrix is singular. A cubic cell has
  // one parameter, and three cards at one angle still determine it. 1E6 fits the index field of 4
  // columns where a million in digits would not. A wavelength field with a bare 1 has no point, so
  // its five implied decimals make it 0.00001.
  const std::vector<HostileCase> cases = {
      {"all reflections at the same angle, triclinic",
       crlf_lines(
           {"T", "    0    1   1.54056", kCard1, kCard1, kCard1, kCard1, kCard1, kCard1, kCard1}),
       1, "    7 REFLECTIONS READ", abort_end},
      {"all reflections at the same angle, cubic",
       crlf_lines({"T", kControl, card("1", "0", "0", "27.4134"), card("1", "1", "0", "27.4134"),
                   card("1", "1", "1", "27.4134")}),
       0, "    3 REFLECTIONS READ", kNormalEnd},
      {"indices of a million",
       crlf_lines({"T", "    0    6   1.54056", card("1E6", "0", "0", "27.4134"),
                   card("1E6", "1E6", "0", "31.7527"), card("1E6", "1E6", "1E6", "45.4951")}),
       0, "*****    0    0       27.413", kNormalEnd},
      {"2-theta near 180 degrees, zero refined",
       crlf_lines({"T", "    3    9   1.54056", card("1", "0", "0", "179.9999"),
                   card("1", "1", "0", "179.99999"), card("1", "1", "1", "180.0")}),
       1, "    3 REFLECTIONS READ", kNormalEnd},
      {"a wavelength of 1e-6 Angstrom",
       crlf_lines({"T", "    0    9   1.0E-06", kCard1, kCard2, kCard3}), 0,
       " THE WAVELENGTH IS   0.00000 ANGSTROM", kNormalEnd},
      {"a wavelength of 1e-5 from the implied decimals",
       crlf_lines({"T", "    0    9         1", kCard1, kCard2, kCard3}), 0,
       " THE WAVELENGTH IS   0.00001 ANGSTROM", kNormalEnd},
      {"ICORR = 99999", crlf_lines({"T", "99999    9   1.54056", kCard1, kCard2, kCard3}), 0,
       " 2-THETA-ZERO TO BE REFINED WITH A STARTING VALUE OF  0.000", kNormalEnd},
      {"ICORR = -9999, hexagonal",
       crlf_lines({"T", "-9999    7   1.54056", kCard1, kCard2, kCard3}), 1, "??????????????",
       kNormalEnd},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox sandbox;
    sandbox.write("darvelo.mem", "TEST\r\n");
    sandbox.write("TEST.KVI", c.data_file);
    const auto start = std::chrono::steady_clock::now();
    const RunResult result = sandbox.run();
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(result.status, c.status) << result.screen;
    EXPECT_LT(seconds.count(), 10.0);
    const std::string full = sandbox.read("TEST.KVO").value_or("");
    // Shows that the run got as far as the expected mark, which the status and the last lines
    // alone would not tell.
    EXPECT_NE(full.find(c.in_full), std::string::npos) << full;
    EXPECT_TRUE(ends_with(full, c.full_end)) << full;
    // The undefined-behaviour sanitizer reports with these words and by default lets the program
    // go on, so the status alone would not reveal a finding.
    EXPECT_EQ(result.screen.find("runtime error"), std::string::npos) << result.screen;
  }
}

}  // namespace
}  // namespace latfit::e2e
