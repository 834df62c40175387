// The options as --help lists them, as the README's option list gives them and as the manual
// page describes them: the same names in all three.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "harness.hpp"

namespace latfit::e2e {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The words of `text` that are option names: -x or --name, up to a blank or a comma.
void add_names(const std::string& text, std::set<std::string>& names) {
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    while (!word.empty() && (word.back() == ',' || word.back() == '`')) word.pop_back();
    while (!word.empty() && word.front() == '`') word.erase(0, 1);
    if (word.size() >= 2 && word[0] == '-' && word != "--") names.insert(word);
  }
}

// The options of one section of --help: "Options:" for a run's, or a subcommand's.
std::set<std::string> help_names(const std::string& section = "Options:") {
  Sandbox sandbox;
  const RunResult help = sandbox.run_with({"--help"});
  EXPECT_EQ(help.status, 0);
  std::set<std::string> names;
  bool in_options = false;
  for (const std::string& line : lines_of(help.output)) {
    if (line == section) {
      in_options = true;
    } else if (in_options && line.empty()) {
      break;
    } else if (in_options && line.starts_with("  -")) {
      add_names(line.substr(0, line.find("  ", 2)), names);
    } else if (in_options && line.starts_with("      --")) {
      add_names(line.substr(0, line.find("  ", 6)), names);
    }
  }
  return names;
}

std::set<std::string> readme_names(const std::string& heading = "### Options") {
  std::set<std::string> names;
  bool in_options = false;
  for (const std::string& line :
       lines_of(slurp(std::filesystem::path(LATFIT_SOURCE_DIR) / "README.md"))) {
    if (line == heading) {
      in_options = true;
    } else if (in_options && line.starts_with("#")) {
      break;
    } else if (in_options && line.starts_with("| `-")) {
      add_names(line.substr(1, line.find('|', 1) - 1), names);
    }
  }
  return names;
}

std::set<std::string> manual_names(const std::string& section = ".SH OPTIONS") {
  std::set<std::string> names;
  bool in_options = false, after_tp = false;
  for (std::string line :
       lines_of(slurp(std::filesystem::path(LATFIT_SOURCE_DIR) / "doc/latfit.1"))) {
    if (line.starts_with(".SH")) {
      if (in_options) break;
      in_options = line == section;
      continue;
    }
    if (!in_options) continue;
    if (after_tp) {
      // The tag line: roff's \- is a minus, \fB \fI \fR \fP switch fonts.
      for (std::size_t at; (at = line.find("\\-")) != std::string::npos;) line.erase(at, 1);
      for (std::size_t at; (at = line.find("\\f")) != std::string::npos;) line.erase(at, 3);
      add_names(line, names);
    }
    after_tp = line == ".TP";
  }
  return names;
}

TEST(Documentation, HelpReadmeAndManualNameTheSameOptions) {
  const std::set<std::string> help = help_names();
  EXPECT_TRUE(help.contains("--output-dir")) << testing::PrintToString(help);
  EXPECT_TRUE(help.contains("-j")) << testing::PrintToString(help);
  EXPECT_EQ(readme_names(), help);
  EXPECT_EQ(manual_names(), help);
}

TEST(Documentation, HelpReadmeAndManualNameTheSameOptionsOfStrainAndEos) {
  const std::set<std::string> help = help_names("Options of latfit strain and latfit eos:");
  EXPECT_TRUE(help.contains("--reference")) << testing::PrintToString(help);
  EXPECT_EQ(readme_names("### Options of latfit strain and latfit eos"), help);
  EXPECT_EQ(manual_names(".SH STRAIN AND EQUATIONS OF STATE"), help);
}

}  // namespace
}  // namespace latfit::e2e
