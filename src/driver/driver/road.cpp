/*
 * Fills a Road in two steps that share it: read_data leaves the reading and its warnings there,
 * and solve_and_list dereferences that reading, so it must come second.
 */
#include "driver/road.hpp"

#include "listing/listing.hpp"
#include "records/failure.hpp"

namespace latfit::driver {

void read_data(records::LineReader& input, Road& road) {
  auto reading = std::make_unique<lattice::DataFileReading>();
  road.warnings = lattice::read_checked_data_file(input, *reading);
  road.reading = std::move(reading);
}

void solve_and_list(Road& road, ReportChannel* full, ReportChannel* brief,
                    records::Channel& screen) {
  const lattice::DataFileReading& reading = *road.reading;
  // One channel alone counts as none: both must be given for anything to be listed in either.
  const bool reports = full != nullptr && brief != nullptr;
  if (reports) listing::write_data_file_lines(reading, {*full, *brief, screen});
  // Raised only after the lines above are listed, so the reports keep what was read; road.solution
  // then stays null.
  if (reading.failure) records::fail_file_layer(*reading.failure);

  auto solved = std::make_unique<lattice::Solution>();
  lattice::solve_into(reading.problem, *solved);
  road.solution = std::move(solved);
  if (reports)
    road.stop_message =
        listing::write_solution(reading.problem, *road.solution, {*full, *brief, screen});
  else
    listing::write_notes(*road.solution, screen);
}

}  // namespace latfit::driver
