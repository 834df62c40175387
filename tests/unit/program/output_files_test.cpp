// The files beside the reports: each output of the list is written from the problem's result
// where its reports go, or an older one is removed when the problem has none to give.
#include "program/output_files.hpp"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string>

#include "../support/test_files.hpp"
#include "program/problem_lines.hpp"
#include "program/problem_list.hpp"

namespace latfit::program {
namespace {

std::string example(const std::string& name) {
  return fixtures::test_file("../examples/" + name);
}

// An output of the test's own: the volume of a solved problem, none for any other.
std::optional<std::string> volume_text(const ProblemResult& result) {
  if (result.cell == nullptr) return std::nullopt;
  return std::to_string(result.run.reading->problem.reflection_count) + " " +
         std::to_string(static_cast<int>(result.cell->direct.volume().value)) + "\n";
}

// The same handed on in pieces, as a long file is.
bool volume_stream(const ProblemResult& result, const std::function<void(std::string_view)>& sink) {
  const auto text = volume_text(result);
  if (!text) return false;
  sink(std::string_view(*text).substr(0, 3));
  sink(std::string_view(*text).substr(3));
  return true;
}

constexpr std::array<OutputFile, 2> kVolumes{
    {{OptionId::help, ".vol", volume_text}, {OptionId::help, ".svol", nullptr, volume_stream}}};

TEST(OutputFiles, AreWrittenBesideTheReportsOrRemoved) {
  driver::MemoryFiles files;
  files.contents["in/GOOD.KVI"] = example("CUBIC.KVI");
  files.contents["in/STOP.KVI"] = "T\r\n    0   10   1.54056\r\n";
  files.contents["out/STOP.vol"] = "an older file";
  files.contents["out/STOP.svol"] = "an older file";
  for (const char* name : {"in/GOOD", "in/STOP", "in/MISSING"}) {
    SCOPED_TRACE(name);
    const auto paths = std::get<driver::ProblemFiles>(problem_files(name, "out"));
    EXPECT_EQ(output_path(paths, ".vol"), "out/" + std::string(name).substr(3) + ".vol");
    (void)run_and_tell(files, name, paths, {}, OutputFormat::summary, kVolumes);
  }
  for (const std::string extension : {".vol", ".svol"}) {
    SCOPED_TRACE(extension);
    EXPECT_EQ(files.contents["out/GOOD" + extension], "12 179\n");
    EXPECT_EQ(files.contents.count("out/STOP" + extension), 0u);
    EXPECT_EQ(files.contents.count("out/MISSING" + extension), 0u);
  }
  EXPECT_EQ(files.contents["out/GOOD.KVO"], example("CUBIC.KVO"));
}

}  // namespace
}  // namespace latfit::program
