// The bundled examples: each examples/NAME.KVI run through its own darvelo.mem writes the
// reports checked in beside it, to the byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "harness.hpp"

namespace latfit::e2e {
namespace {

namespace fs = std::filesystem;

TEST(Examples, EachDataFileGivesTheReportsBesideIt) {
  const fs::path folder = LATFIT_EXAMPLES_DIR;
  int examples = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".KVI") continue;
    const std::string name = entry.path().stem().string();
    SCOPED_TRACE(name);
    ++examples;
    Sandbox sandbox;
    sandbox.write(name + ".KVI", slurp(entry.path()));
    sandbox.write("darvelo.mem", crlf_lines({name}));
    EXPECT_EQ(sandbox.run().status, 0);
    for (const char* ext : {".KVO", ".KVR"})
      EXPECT_EQ(sandbox.read(name + ext), slurp(folder / (name + ext))) << "in " << name << ext;
  }
  EXPECT_GT(examples, 0) << "no examples found in " << folder;
}

}  // namespace
}  // namespace latfit::e2e
