/*
 * Prints the reciprocal cell, inverts its tensor and prints the direct cell, using METRIC on both
 * sides of the inversion. The steps share `tencom`, whose two powers are set before each METRIC
 * call. fit.GMAT must already hold the reciprocal tensor, which the observation table puts there.
 */
#include "results/direct_cell.hpp"

#include <array>
#include <cstddef>

#include "cell/direct_tensor.hpp"
#include "cell/metric.hpp"
#include "driver/idash.hpp"
#include "format/compiled_format.hpp"
#include "format/write.hpp"
#include "records/channel.hpp"

namespace latfit {

using namespace format::literals;

void write_cells(Fit& fit, Channels& channels, Tencom& tencom) {
  static constexpr auto& kReciprocalHeading = "(1H ,33A4/20HRECIPROCAL ELEMENTS.)"_fmt;
  static constexpr auto& kSingular =
      "(1X,63HRECIPROCAL METRIC TENSOR IS A SINGULAR MATRIX. CHECK YOUR DATA.)"_fmt;
  static constexpr auto& kDirectHeading = "(33A4/16HDIRECT ELEMENTS.)"_fmt;
  std::array<format::Item, 33> rule;
  // 33 items of four characters make a rule 132 columns wide.
  for (std::size_t i = 0; i < rule.size(); ++i) rule[i] = IDASH[i];

  format::write(channels.full, kReciprocalHeading, rule);
  tencom.IPOW1 = -2;
  tencom.IPOW2 = -1;
  METRIC(tencom, channels);

  if (!direct_tensor(fit.GMAT, tencom))
    abort_run(channels, kSingular, {}, AbortMessage::full_report_only);

  format::write(channels.full, kDirectHeading, rule);
  // The same pair of powers with the signs turned, now for the direct cell.
  tencom.IPOW1 = 2;
  tencom.IPOW2 = 1;
  METRIC(tencom, channels);
}

}  // namespace latfit
