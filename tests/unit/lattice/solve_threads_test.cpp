// solve keeps no shared state: eight problems solved on eight threads at once give, to the
// bit, what they give solved one by one.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "lattice/data_file.hpp"
#include "lattice/solve.hpp"
#include "records/byte_source.hpp"
#include "records/line_reader.hpp"
#include "same_solution.hpp"

namespace latfit::lattice {
namespace {

// Golden inputs of every system and correction, and a stop with notes.
constexpr const char* kInputs[] = {
    "triclinic_q_correction/TRICLINIC.KVI",  "monoclinic_c_zero/MONOC.KVI",
    "monoclinic_a_wavelength_esd/MONOA.KVI", "orthorhombic_zero_far_off/ORTHO.KVI",
    "tetragonal_q_correction/TETRA.KVI",     "hexagonal_gamma_noise/HEXNOISE.KVI",
    "rhombohedral_plain/RHOMB.KVI",          "abort_singular_tensor/ZEROG.KVI",
};

Problem read_golden(const std::string& name) {
  std::ifstream file(std::string(LATFIT_TEST_DATA) + "/golden/" + name, std::ios::binary);
  EXPECT_TRUE(file) << name;
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  records::TextSource in(text);
  records::LineReader lines(name, in);
  const DataFileReading reading = read_data_file(lines);
  EXPECT_EQ(reading.stage, ReadStage::reflections) << name;
  EXPECT_FALSE(reading.failure) << name;
  return reading.problem;
}

TEST(SolveThreads, EightProblemsAtOnceAsOneByOne) {
  constexpr std::size_t kCount = std::size(kInputs);
  std::vector<Problem> problems;
  for (const char* name : kInputs) problems.push_back(read_golden(name));

  std::vector<Solution> one_by_one;
  for (const Problem& p : problems) one_by_one.push_back(solve(p));

  // Every thread solves its problem a few times over, all starting together.
  constexpr int kRounds = 4;
  std::vector<std::vector<Solution>> at_once(kCount);
  std::latch start(static_cast<std::ptrdiff_t>(kCount));
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < kCount; ++t)
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      for (int round = 0; round < kRounds; ++round) at_once[t].push_back(solve(problems[t]));
    });
  for (std::thread& thread : threads) thread.join();

  for (std::size_t t = 0; t < kCount; ++t) {
    ASSERT_EQ(at_once[t].size(), static_cast<std::size_t>(kRounds));
    for (const Solution& s : at_once[t]) fixtures::expect_same(kInputs[t], s, one_by_one[t]);
  }
  // The problems differ, so the comparison can tell them apart.
  EXPECT_EQ(one_by_one[7].stop, Stop::singular_reciprocal_tensor);
  EXPECT_FALSE(one_by_one[7].notes.empty());
  for (std::size_t t = 0; t + 1 < kCount; ++t)
    EXPECT_NE(one_by_one[t].refinement.reciprocal_tensor,
              one_by_one[t + 1].refinement.reciprocal_tensor);
}

}  // namespace
}  // namespace latfit::lattice
