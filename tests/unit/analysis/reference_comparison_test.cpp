// The diagnostics and M20 of solved golden problems against an independent implementation:
// tests/tools/diagnostics_reference.py refits the same cards in numpy, double precision.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "../support/test_files.hpp"
#include "analysis/solution_analysis.hpp"
#include "lattice/data_file.hpp"

namespace latfit::analysis {
namespace {

// The script's JSON, or empty when Debian's python3 with numpy is not there.
std::string reference(const std::string& data_file) {
  // LATFIT_TEST_DATA has to be a string literal, since it is joined to its neighbours at compile
  // time. The single quotes keep a path with spaces one argument, and errors go to /dev/null so
  // that a machine without numpy skips quietly.
  const std::string command = "/usr/bin/python3 " LATFIT_TEST_DATA
                              "/tools/diagnostics_reference.py '" +
                              data_file + "' 2>/dev/null";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  // A nonzero exit status discards whatever was printed, so the caller never parses half a JSON
  // text; it sees an empty string and skips.
  return ::pclose(pipe) == 0 ? out : std::string();
}

// The tolerance is relative down to |expected| = 0.01 and absolute below it: 2.5 may be off by
// 2.5e-4, but 0.001 by 1e-6 rather than 1e-7, so values near zero do not fail on rounding.
void expect_close(double actual, double expected, const std::string& what) {
  EXPECT_NEAR(actual, expected, 1e-4 * std::max(std::fabs(expected), 1e-2)) << what;
}

// The parameter is a data file's path below the golden directory.
class ReferenceComparison : public testing::TestWithParam<const char*> {};

TEST_P(ReferenceComparison, LeveragesRstudentAndM20AgreeWithTheNumpyRefit) {
  const std::string path = std::string(LATFIT_TEST_DATA) + "/golden/" + GetParam();
  const std::string json = reference(path);
  if (json.empty()) GTEST_SKIP() << "no /usr/bin/python3 with numpy";
  const nlohmann::json want = nlohmann::json::parse(json);

  records::TextSource source(fixtures::file_text(path));
  records::LineReader lines(path, source);
  const lattice::DataFileReading reading = lattice::read_data_file(lines);
  ASSERT_FALSE(reading.failure);
  const lattice::Solution solution = lattice::solve(reading.problem);
  ASSERT_EQ(solution.stop, lattice::Stop::none);

  const Diagnostics d = diagnose(reading.problem, solution);
  ASSERT_EQ(d.status, DiagnosticsStatus::ok);
  // The sizes must agree before the loop, which uses one index for both lists.
  ASSERT_EQ(d.reflections.size(), want["reflections"].size());
  EXPECT_EQ(d.parameters, want["p"].get<int>());
  for (std::size_t i = 0; i < d.reflections.size(); ++i) {
    const auto& w = want["reflections"][i];
    const std::string where = "reflection " + std::to_string(i + 1);
    expect_close(d.reflections[i].leverage, w["leverage"].get<double>(), where + " leverage");
    // Where the script gives no number for Rstudent, only the leverage of that reflection is
    // compared.
    if (w["rstudent"].is_number()) {
      ASSERT_TRUE(d.reflections[i].rstudent) << where;
      expect_close(*d.reflections[i].rstudent, w["rstudent"].get<double>(), where + " Rstudent");
    }
  }
  // This overload takes the diagnostics as well, so diagnose has to come first.
  const FiguresOfMerit fom = figures_of_merit(reading.problem, solution, d);
  ASSERT_TRUE(fom.de_wolff);
  // The counts are compared exactly, ahead of the value, because they explain a wrong M20: it is
  // divided by the number of calculated lines, so 21 instead of 20 would lower it by nearly 5 %,
  // far outside the tolerance.
  EXPECT_EQ(fom.de_wolff->lines, want["m20"]["lines"].get<int>());
  EXPECT_EQ(fom.de_wolff->calculated_lines, want["m20"]["calculated_lines"].get<int>());
  expect_close(fom.de_wolff->value, want["m20"]["value"].get<double>(), "M20");
}

// Three systems and more, one with a refined zero that settles.
INSTANTIATE_TEST_SUITE_P(Golden, ReferenceComparison,
                         testing::Values("hexagonal_zero/HEXA.KVI",
                                         "tetragonal_q_correction/TETRA.KVI",
                                         "triclinic_q_correction/TRICLINIC.KVI",
                                         "monoclinic_b_plain/MONOB.KVI",
                                         "rhombohedral_plain/RHOMB.KVI"));

}  // namespace
}  // namespace latfit::analysis
