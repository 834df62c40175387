// The option table read as GNU programs read theirs, every usage error in its exact words, and
// the help text made from the same table.
#include "program/options.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace latfit::program {
namespace {

using Action = ParsedArguments::Action;

ParsedArguments parse(std::vector<std::string> arguments) {
  return parse_arguments(arguments);
}

TEST(Options, AreReadInAnyOrderAndInEachForm) {
  // Rows differ from the defaults (no folder, one job, summary, flags off) only in what their
  // arguments set. In "-qj3" the flag q is followed by j, which takes the rest, 3, as its value.
  // "--output-dir" takes the next argument even when it starts with a dash, here "-x". Of two "-j"
  // the later wins, so 2 then 5 gives 5. After "--" everything is a problem, and a lone "-" is one
  // anywhere.
  const struct {
    std::vector<std::string> arguments;
    std::vector<std::string> problems;
    std::optional<std::string> output_dir;
    int jobs;
    OutputFormat format;
    bool quiet, strict, no_screen;
  } cases[] = {
      {{"A"}, {"A"}, {}, 1, OutputFormat::summary, false, false, false},
      {{"A", "-o", "out", "B"}, {"A", "B"}, "out", 1, OutputFormat::summary, false, false, false},
      {{"-oout", "A"}, {"A"}, "out", 1, OutputFormat::summary, false, false, false},
      {{"--output-dir=out", "A"}, {"A"}, "out", 1, OutputFormat::summary, false, false, false},
      {{"--output-dir", "-x", "A"}, {"A"}, "-x", 1, OutputFormat::summary, false, false, false},
      {{"-j", "4", "A"}, {"A"}, {}, 4, OutputFormat::summary, false, false, false},
      {{"-j0", "A"}, {"A"}, {}, 0, OutputFormat::summary, false, false, false},
      {{"--jobs=1024", "A"}, {"A"}, {}, 1024, OutputFormat::summary, false, false, false},
      {{"-j", "010", "A"}, {"A"}, {}, 10, OutputFormat::summary, false, false, false},  // decimal
      {{"-qj3", "A"}, {"A"}, {}, 3, OutputFormat::summary, true, false, false},
      {{"A", "--format", "tsv", "--quiet"}, {"A"}, {}, 1, OutputFormat::tsv, true, false, false},
      {{"--format=summary", "--strict", "--no-screen", "A"},
       {"A"},
       {},
       1,
       OutputFormat::summary,
       false,
       true,
       true},
      {{"-j", "2", "-j", "5", "A"}, {"A"}, {}, 5, OutputFormat::summary, false, false, false},
      {{"--", "-q", "--help", "-"},
       {"-q", "--help", "-"},
       {},
       1,
       OutputFormat::summary,
       false,
       false,
       false},
      {{"-", "A"}, {"-", "A"}, {}, 1, OutputFormat::summary, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const ParsedArguments parsed = parse(c.arguments);
    // A failed parse prints its own message and ends the whole test here, so the later cases do
    // not run.
    ASSERT_EQ(parsed.action, Action::run) << parsed.error;
    EXPECT_EQ(parsed.options.problems, c.problems);
    EXPECT_EQ(parsed.options.output_dir, c.output_dir);
    EXPECT_EQ(parsed.options.jobs, c.jobs);
    EXPECT_EQ(parsed.options.format, c.format);
    EXPECT_EQ(parsed.options.quiet, c.quiet);
    EXPECT_EQ(parsed.options.strict, c.strict);
    EXPECT_EQ(parsed.options.no_screen, c.no_screen);
  }
}

TEST(Options, UsageErrorsNameTheOption) {
  // The error is the bare message, without the program's name. It names the option as it was
  // typed, "-j" or "--jobs", and for the cluster "-qx" just the letter at fault, "-x". Control
  // bytes in a value come back as \x and two hex digits, so a message cannot act on the terminal.
  // The folder with a NUL is built with an explicit length of 3, since a plain literal would end
  // at "a".
  const struct {
    std::vector<std::string> arguments;
    const char* error;
  } cases[] = {
      {{"-q"}, "no PROBLEM given"},
      {{"--strict", "--"}, "no PROBLEM given"},
      {{"--bogus", "A"}, "unknown option '--bogus'"},
      {{"-x", "A"}, "unknown option '-x'"},
      {{"-qx", "A"}, "unknown option '-x'"},
      {{"--he", "A"}, "unknown option '--he'"},  // no abbreviations
      {{"-j", "-1", "A"}, "invalid value '-1' for -j (a whole number from 0 to 1024)"},
      {{"-j", "abc", "A"}, "invalid value 'abc' for -j (a whole number from 0 to 1024)"},
      {{"-j", "1e9", "A"}, "invalid value '1e9' for -j (a whole number from 0 to 1024)"},
      {{"-j", "1025", "A"}, "invalid value '1025' for -j (a whole number from 0 to 1024)"},
      {{"-j", "99999999999999999999", "A"},
       "invalid value '99999999999999999999' for -j (a whole number from 0 to 1024)"},
      {{"--jobs=", "A"}, "invalid value '' for --jobs (a whole number from 0 to 1024)"},
      {{"-j", "+4", "A"}, "invalid value '+4' for -j (a whole number from 0 to 1024)"},
      {{"-j", " 4", "A"}, "invalid value ' 4' for -j (a whole number from 0 to 1024)"},
      {{"A", "-j"}, "option '-j' needs a value (N)"},
      {{"A", "--output-dir"}, "option '--output-dir' needs a value (DIR)"},
      {{"--format", "xml", "A"}, "invalid value 'xml' for --format (summary or tsv)"},
      {{"--quiet=yes", "A"}, "option '--quiet' takes no value"},
      {{"-o", std::string("a\0b", 3), "A"}, "the folder of -o holds a NUL byte: 'a\\x00b'"},
      {{"-j", "\x1b[2J", "A"}, "invalid value '\\x1B[2J' for -j (a whole number from 0 to 1024)"},
      {{"merge", "--x", "T", "m.csv", "p.csv"}, "--x needs --fit or --plot"},
      {{"merge", "--plot", "m.png", "m.csv", "p.csv"},
       "--plot 'm.png' ends neither in .svg nor in .html"},
      {{"merge", "--table", "t.csv", "m.csv", "p.csv"},
       "merge takes only --fit, --plot, --x and -q"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const ParsedArguments parsed = parse(c.arguments);
    EXPECT_EQ(parsed.action, Action::usage_error);
    EXPECT_EQ(parsed.error, c.error);
  }
  // The accepted counterpart of the two rows above it: "--x" is allowed once "--plot" is there,
  // and the plot's name ends in .html.
  EXPECT_EQ(parse({"merge", "--x", "T", "--plot", "m.html", "m.csv", "p.csv"}).action,
            Action::merge);
  // The program's name and the hint are put round the message here, which is why the table's
  // errors lack them.
  EXPECT_EQ(usage_error_text("no PROBLEM given"),
            "latfit: no PROBLEM given\nTry 'latfit --help'.\n");
}

TEST(Options, HelpAndVersionAnswerAtOnce) {
  // Arguments are taken from left to right and the first that settles the action wins. "-h" before
  // "--bogus" gives the help, while "--bogus" before "--help" is an error. After "--version" the
  // bad value "x" of "-j" is not reported.
  EXPECT_EQ(parse({"--help"}).action, Action::help);
  EXPECT_EQ(parse({"-h", "--bogus"}).action, Action::help);
  EXPECT_EQ(parse({"A", "--version", "-j", "x"}).action, Action::version);
  EXPECT_EQ(parse({"--bogus", "--help"}).action, Action::usage_error);
  EXPECT_EQ(version_text(), "latfit 1.1.0\n");
}

TEST(Options, HelpTextListsEveryOptionOfTheTableWithinEightyColumns) {
  const std::string help = help_text();
  // The left column is rebuilt from the table the parser uses, so an option added there without
  // its line in the help fails here.
  for (const Option& option : kOptionTable) {
    // Both beginnings are eight characters long, "  -o, --" and "      --", so the long names line
    // up whether or not there is a short one.
    std::string names = option.short_name != '\0' ? std::string("  -") + option.short_name + ", --"
                                                  : std::string("      --");
    names += option.long_name;
    // An empty value name marks an option that takes no value, and its line has nothing after the
    // long name.
    if (!option.value_name.empty()) {
      names += ' ';
      names += option.value_name;
    }
    // The line feed in front makes the names start a line; a mention in running text does not
    // count.
    EXPECT_NE(help.find("\n" + names), std::string::npos) << names;
  }
  for (const char* part : {"Usage: latfit [OPTIONS] PROBLEM...", "Files:", "NAME.KVO",
                           "darvelo.mem", "Exit status:", "  255  "}) {
    EXPECT_NE(help.find(part), std::string::npos) << part;
  }
  // Each turn measures one line without its line feed, so a line of exactly 80 characters passes.
  std::size_t start = 0;
  for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
  // After the last line feed, start is one past it, which equals the size only if nothing follows.
  // A last line without its end would have escaped the width check and is caught here.
  EXPECT_EQ(start, help.size()) << "the help ends with a line end";
}

}  // namespace
}  // namespace latfit::program
