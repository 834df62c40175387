// The files beside the reports: each side file asked for is written where the reports go, from
// the problem's values, or an older one is removed when the problem has none to give.
#include "driver/side_files.hpp"

#include <gtest/gtest.h>

#include <string>

#include "../support/test_files.hpp"

namespace latfit::driver {
namespace {

ProblemFiles files_of(const std::string& name) {
  return {"in/" + name + ".KVI", "out/" + name + ".KVO", "out/" + name + ".KVR",
          "in/" + name + ".KVI", "in/" + name};
}

TEST(SideFiles, AreWrittenBesideTheReportsOrRemoved) {
  MemoryFiles files;
  files.contents["in/GOOD.KVI"] = fixtures::test_file("../examples/CUBIC.KVI");
  // Too few reflections: solved to a stop.
  files.contents["in/STOP.KVI"] = "T\r\n    0    9   1.54056\r\n";
  for (const char* name : {"STOP", "MISSING"})
    for (const char* extension : {".cif", ".json", ".html"})
      files.contents["out/" + std::string(name) + extension] = "an older file";
  ProblemRunOptions options;
  options.cif = options.json = options.html = true;
  for (const char* name : {"GOOD", "STOP", "MISSING"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(side_file_path(files_of(name), ".cif"), "out/" + std::string(name) + ".cif");
    const ProblemRun run = run_problem(files, files_of(name), options);
    EXPECT_TRUE(run.side_file_failures.empty());
  }
  for (const char* extension : {".cif", ".json", ".html"}) {
    SCOPED_TRACE(extension);
    EXPECT_NE(files.contents["out/GOOD" + std::string(extension)].find("GOOD"), std::string::npos);
    EXPECT_EQ(files.contents.count("out/MISSING" + std::string(extension)), 0u);
  }
  // A stopped run gets no CIF, but its JSON and its page say why it stopped.
  EXPECT_EQ(files.contents.count("out/STOP.cif"), 0u);
  EXPECT_NE(files.contents["out/STOP.json"].find("too_few"), std::string::npos);
  EXPECT_NE(files.contents["out/STOP.html"].find("The run stopped"), std::string::npos);
  EXPECT_EQ(files.contents["out/GOOD.KVO"], fixtures::test_file("../examples/CUBIC.KVO"));
}

}  // namespace
}  // namespace latfit::driver
