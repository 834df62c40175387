// latfit's own CIF, read back: every golden problem and example that may have a CIF gives
// the same peaks, indices, wavelengths and cell, as far as the writer keeps them. The
// observed 2θ and an s.u.-bearing wavelength are written rounded to their s.u., so they come
// back within half a unit of their last digit; everything else comes back exactly.
#include <gtest/gtest.h>

#include <cmath>  // for fabs
#include <filesystem>
#include <string>
#include <vector>

#include "../export/sample_runs.hpp"
#include "cif/cif_writer.hpp"
#include "lattice/card_wavelengths.hpp"
#include "pdcif/peak_list.hpp"

namespace latfit::pdcif {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> problems() {
  std::vector<fs::path> out;
  const fs::path root(LATFIT_TEST_DATA);
  for (const auto& folder : fs::directory_iterator(root / "golden"))
    if (folder.is_directory())
      for (const auto& entry : fs::directory_iterator(folder.path()))
        if (entry.path().extension() == ".KVI") out.push_back(entry.path());
  for (const auto& entry : fs::directory_iterator(root / ".." / "examples"))
    if (entry.path().extension() == ".KVI") out.push_back(entry.path());
  return out;
}

// |read − written| within half a unit of the last digit, which for an s.u. of n units is
// at most su/(2n) ≤ su/2.
void expect_rounded(const Number& read, float exact, const std::string& what) {
  if (read.su)
    EXPECT_LE(std::fabs(read.value - static_cast<double>(exact)), *read.su / 2.0 * (1.0 + 1e-9))
        << what;
  else
    EXPECT_EQ(static_cast<float>(read.value), exact) << what;
}

TEST(LatfitCif, ReadsBackToTheSamePeaks) {
  int compared = 0;
  for (const fs::path& path : problems()) {
    const std::string text = fixtures::file_text(path.string());
    const lattice::Problem problem = testing::problem_of(text);
    if (problem.reflection_count == 0) continue;
    const std::string name = path.stem().string();
    const testing::SampleRun run(problem, name);
    if (!testing::verdict_of(run).allowed) continue;
    const std::string cif = testing::cif_of(run);
    const PeakListReading reading = read_peak_list_text(cif, name + ".cif");
    ASSERT_TRUE(reading.peak_list) << reading.error->text() << '\n' << cif;
    const PeakList& list = *reading.peak_list;
    ++compared;

    EXPECT_EQ(list.block, cif::cif_block_name(name));
    const auto rows = run.solution->table.rows();
    ASSERT_EQ(list.peaks.size(), rows.size()) << name;
    const lattice::ReflectionWavelengths wavelengths = lattice::reflection_wavelengths(problem);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const Peak& peak = list.peaks[i];
      const std::string where = name + " peak " + std::to_string(i + 1);
      EXPECT_EQ(peak.id, std::to_string(i + 1)) << where;
      ASSERT_EQ(peak.indices.size(), 1u) << where;
      EXPECT_EQ(peak.indices[0], rows[i].hkl) << where;
      ASSERT_TRUE(peak.two_theta && peak.d_spacing && peak.wavelength) << where;
      expect_rounded(*peak.two_theta, rows[i].two_theta_obs, where + " 2θ");
      EXPECT_EQ(static_cast<float>(peak.d_spacing->value), rows[i].d_obs) << where;
      expect_rounded(*peak.wavelength, wavelengths.wavelengths[wavelengths.index[i]], where + " λ");
    }
    for (std::size_t p = 0; p < 6; ++p) {
      const auto& written = run.analysis.cell->direct.parameter[p];
      ASSERT_TRUE(list.cell[p]) << name << " cell " << p;
      // With an s.u. rounded to it; without one to 7 significant digits.
      const double bound = list.cell[p]->su ? *list.cell[p]->su / 2.0 * (1.0 + 1e-9)
                                            : 5e-7 * std::fabs(written.value);
      EXPECT_LE(std::fabs(list.cell[p]->value - written.value), bound) << name << " cell " << p;
    }
    ASSERT_TRUE(list.two_theta_offset) << name;
    EXPECT_EQ(
        static_cast<float>(list.two_theta_offset->value) == -run.solution->refinement.zero_shift,
        !list.two_theta_offset->su)
        << name;
  }
  EXPECT_GE(compared, 10);
}

}  // namespace
}  // namespace latfit::pdcif
