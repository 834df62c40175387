// The C++ side of the Python module's bit-for-bit tests: a data file read and solved as the
// program does it (read_data_file, solve), each float figure printed as the hex of its bits,
// under the name latfit.Result.float32 gives it.
//
//   latfit_solution_bits FILE.KVI
//   status 0
//   stop normal end
//   direct_cell 40930b8a ...
//
// A file-layer failure prints "failure" and the message instead.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>  // for memcpy
#include <fstream>
#include <iterator>
#include <string>

#include "lattice/data_file.hpp"
#include "lattice/solve.hpp"
#include "records/byte_source.hpp"
#include "records/line_reader.hpp"

namespace {

void print(const char* name, const float* values, std::size_t count) {
  std::printf("%s", name);
  for (std::size_t i = 0; i < count; ++i) {
    std::uint32_t bits;
    // Copying the bytes keeps the exact bits; reading the float through an integer pointer would
    // be undefined behaviour.
    std::memcpy(&bits, &values[i], sizeof bits);
    std::printf(" %08x", static_cast<unsigned>(bits));
  }
  std::printf("\n");
}
template <std::size_t N>
void print(const char* name, const std::array<float, N>& values) {
  print(name, values.data(), N);
}
// A single figure goes out as an array of one, so its line has the same form as the others.
void print(const char* name, float value) {
  print(name, &value, 1);
}

}  // namespace

// The exit code is 2 only for a wrong argument count or a file that does not open. Unreadable data
// and a stopped run still exit with 0 and are told apart by the printed text.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: latfit_solution_bits FILE.KVI\n");
    return 2;
  }
  // Binary mode keeps line ends as they are in the file, with no translation by the platform.
  std::ifstream file(argv[1], std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "cannot open %s\n", argv[1]);
    return 2;
  }
  // The braces matter: with parentheses this line would declare a function instead of reading the
  // file.
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  latfit::records::TextSource source(bytes);
  latfit::records::LineReader lines(argv[1], source);
  const latfit::lattice::DataFileReading reading = latfit::lattice::read_data_file(lines);
  if (reading.failure) {
    std::printf("failure %s\n", reading.failure->c_str());
    return 0;
  }

  const latfit::lattice::Solution s = latfit::lattice::solve(reading.problem);
  // 0 stands for a normal end and 1 for every other stop; the next line says which.
  std::printf("status %d\n", s.stop == latfit::lattice::Stop::none ? 0 : 1);
  std::printf("stop %s\n", std::string(latfit::lattice::describe(s.stop)).c_str());
  // Nothing from here on tests the stop, so the same named lines are printed for a stopped run
  // too.
  print("reciprocal_tensor", s.refinement.reciprocal_tensor);
  print("reciprocal_tensor_sigma", s.reciprocal_cell.tensor_sigma);
  print("correction", s.refinement.correction);
  print("correction_sigma", s.correction.correction_sigma);
  print("zero_shift", s.refinement.zero_shift);
  print("covariance", s.correction.covariance.values);
  print("tensor_covariance", s.correction.tensor_covariance.values);
  print("reciprocal_cell", s.reciprocal_cell.cell);
  print("reciprocal_cell_sigma", s.reciprocal_cell.cell_sigma);
  print("direct_tensor", s.direct_cell.tensor);
  print("direct_tensor_sigma", s.direct_cell.tensor_sigma);
  print("direct_cell", s.direct_cell.cell);
  print("direct_cell_sigma", s.direct_cell.cell_sigma);
  print("direct_cell_covariance", s.direct_cell.covariance.values);
  print("direct_cell_correlation", s.direct_cell.correlation.values);
  print("error_of_fit", s.table.fit.error_of_fit);
  print("unit_weight_variance", s.table.fit.unit_weight_variance);
  print("mean_delta_two_theta", s.table.fit.mean_delta_two_theta);
  print("mean_delta_q", s.table.fit.mean_delta_q);
  for (const latfit::lattice::ObservationRow& row : s.table.rows()) {
    // Nine values a row, in this order, under a name repeated for each row. The braces reject a
    // narrowing conversion, so the bits printed are those the table holds.
    const std::array<float, 9> values = {
        row.two_theta_obs,   row.two_theta_true,  row.two_theta_calc,
        row.delta_two_theta, row.sigma_two_theta, row.delta_over_sigma,
        row.d_obs,           row.d_calc,          row.q_calc};
    print("table_row", values);
  }
  return 0;
}
