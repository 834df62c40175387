// Golden cases: each folder under tests/golden holds a problem's input files and, in
// expected/, the reports, the screen-channel text ("screen") and the exit status ("status")
// a run must produce, compared to the byte. LATFIT_UPDATE_GOLDEN=1 writes the actual output
// into expected/ instead; check every figure before committing such a file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harness.hpp"

namespace latfit::e2e {
namespace {

namespace fs = std::filesystem;

// Turns each folder under LATFIT_GOLDEN_DIR into one test case, named after the folder. The test
// copies the folder's files into a Sandbox, runs the binary and gathers status, screen and reports
// as pairs of name and text. These are then either written to expected/ or compared with it in
// both directions, so that a lacking file fails as well as an extra one.
std::vector<std::string> golden_cases() {
  std::vector<std::string> names;
  if (!fs::is_directory(LATFIT_GOLDEN_DIR)) return names;
  for (const auto& entry : fs::directory_iterator(LATFIT_GOLDEN_DIR))
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class Golden : public testing::TestWithParam<std::string> {};

TEST_P(Golden, ReportsScreenAndStatusMatch) {
  const fs::path folder = fs::path(LATFIT_GOLDEN_DIR) / GetParam();
  const fs::path expected = folder / "expected";
  Sandbox sandbox;
  // Only regular files are copied, so expected/ stays out of the sandbox. A .KVO or .KVR among the
  // inputs would be gathered below as if the run had produced it.
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file())
      sandbox.write(entry.path().filename().string(), slurp(entry.path()));

  const RunResult result = sandbox.run();
  // The status is stored as text with a line feed: 0 becomes "0\n", and expected/status must hold
  // just that.
  std::vector<std::pair<std::string, std::string>> actual = {
      {"status", std::to_string(result.status) + "\n"}, {"screen", result.screen}};
  for (const auto& entry : fs::directory_iterator(sandbox.dir())) {
    const auto ext = entry.path().extension().string();
    if (ext == ".KVO" || ext == ".KVR")
      actual.emplace_back(entry.path().filename().string(), slurp(entry.path()));
  }

  // The variable counts as set with any value, even 0. Files already in expected/ that this run
  // did not produce stay there and fail the next comparison.
  if (std::getenv("LATFIT_UPDATE_GOLDEN") != nullptr) {
    fs::create_directories(expected);
    for (const auto& [name, text] : actual)
      std::ofstream(expected / name, std::ios::binary) << text;
    GTEST_SKIP() << "expected files written for " << GetParam();
  }

  ASSERT_TRUE(fs::is_directory(expected)) << "no expected/ folder for " << GetParam();
  std::size_t expected_files = 0;
  for (const auto& entry : fs::directory_iterator(expected)) {
    ++expected_files;
    const std::string name = entry.path().filename().string();
    auto match = std::find_if(actual.begin(), actual.end(),
                              [&](const auto& produced) { return produced.first == name; });
    // Has to stop the test here, since the next line dereferences match.
    ASSERT_NE(match, actual.end()) << name << " was not produced";
    EXPECT_EQ(match->second, slurp(entry.path())) << "in " << name;
  }
  // Every expected name was found above, so equal counts mean equal sets. With status, screen and
  // TEST.KVO expected, a run that also writes TEST.KVR gives 3 against 4.
  EXPECT_EQ(expected_files, actual.size()) << "the run produced files that are not expected";
}

INSTANTIATE_TEST_SUITE_P(Problems, Golden, testing::ValuesIn(golden_cases()),
                         [](const testing::TestParamInfo<std::string>& param_info) {
                           // The folder name becomes part of the test name, for which GoogleTest
                           // accepts only letters, digits and underscores.
                           return param_info.param;
                         });
// Without this, GoogleTest reports a failure when golden_cases() returns no names.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Golden);

}  // namespace
}  // namespace latfit::e2e
