/*
 * Reads the run's input in fixed order: a title, one control card, then reflection cards until the
 * file ends. The title and the settings are echoed to the output channels as they are read. The
 * control card must be read and its symmetry index checked before the header, the constraints and
 * the default Q factor are derived from it. That default must exist before the card loop, which
 * falls back on it.
 */
#include "input/data_file.hpp"

#include <algorithm>
#include <limits>
#include <string_view>

#include "format/compiled_format.hpp"
#include "format/format.hpp"
#include "format/write.hpp"

namespace latfit {

using namespace format::literals;

namespace {

void write_header(const Control& control, Channels& channels) {
  static constexpr auto& kHeader =
      "(1X,28HLATTICE CONSTANT REFINEMENT./17H THE SYMMETRY IS ,3A4/18H THE WAVELENGTH IS,"
      "F10.5,27H ANGSTROM WITH AN E.S.D. OF,F10.5)"_fmt;
  // ISYM counts from 1 and each symmetry takes three consecutive words, so ISYM 2 starts at word
  // 3. A value below 1 would wrap to a huge index, so the caller checks the range first.
  const std::size_t name = 3 * static_cast<std::size_t>(control.ISYM - 1);
  format::write(channels.full, kHeader,
                {SYMNAM[name], SYMNAM[name + 1], SYMNAM[name + 2], control.WAVEL, control.SWAVEL});
}

void write_correction_line(const Control& control, Channels& channels) {
  static constexpr auto& kQCorrection =
      "(1X,97HCORRECTION TO Q-VALUE PROPORTIONAL TO (4/(LAMBDA**2))*SIN(2-THETA)**2 TO BE "
      "REFINED. (ICORR = -1))"_fmt;
  static constexpr auto& kZeroCorrection =
      "(1X,51H2-THETA-ZERO TO BE REFINED WITH A STARTING VALUE OF,F7.3)"_fmt;
  // Zero selects neither correction and writes no line.
  if (control.ICORR < 0) format::write(channels.full, kQCorrection, {});
  if (control.ICORR > 0) format::write(channels.full, kZeroCorrection, {control.ZERO2T});
}

}  // namespace

void read_data_file(records::LineReader& in, Channels& channels, Control& control,
                    Constraints& constraints, Reflections& reflections) {
  static constexpr auto& kTitle = "(A80)"_fmt;
  format::read(in, kTitle, {std::span<char>(control.TITLE)}, false);
  const std::string_view title(control.TITLE.data(), control.TITLE.size());
  format::write(channels.full, kTitle, {title});
  format::write(channels.brief, kTitle, {title});

  static constexpr auto& kControl = "(2I5,3F10.5)"_fmt;
  format::read(in, kControl,
               {&control.ICORR, &control.ISYM, &control.WAVEL, &control.SWAVEL, &control.ZERO2T},
               false);
  // One cycle unless ICORR is positive, in which case ICORR itself becomes the cycle count below.
  control.NCYC = 1;
  if (control.ISYM < 1 || control.ISYM > 9) {
    static constexpr auto& kInvalid = "(1X,43HINVALID SYMMETRY INDICATOR, JOB TERMINATED.)"_fmt;
    abort_run(channels, kInvalid, {});
  }
  write_header(control, channels);
  write_correction_line(control, channels);
  if (control.ICORR > 0) control.NCYC = control.ICORR;
  constraints = select_constraints(control.ISYM);
  control.QFAC0 = 4.0f / (control.WAVEL * control.WAVEL);

  // Columns 1-15 are skipped, the indices take 16-27 and the three reals 28-57; a comma ends a
  // field early and shifts those after it.
  static constexpr auto& kCard = "(15X,3F4.0,3F10.6)"_fmt;
  static constexpr auto& kCapacity =
      "(1X,14HONLY THE FIRST,I4,79H REFLECTIONS ARE USED. YOU MAY, HOWEVER, CHANGE THE "
      "DIMENSIONS OF THIS PROGRAM.)"_fmt;
  std::int32_t accepted = 0;
  bool capacity_reported = false;
  reflections.NREF = 0;
  for (;;) {
    float h = 0.0f, k = 0.0f, l = 0.0f, two_theta = 0.0f, esd = 0.0f, lambda = 0.0f;
    // End of file is allowed only here, as the normal end of the list.
    if (format::read(in, kCard, {&h, &k, &l, &two_theta, &esd, &lambda}, true) ==
        format::ReadOutcome::end_of_file)
      break;
    if (two_theta <= 0.0f) continue;  // a card without an angle leaves no trace
    // The count is a 32-bit integer; it stops at its largest value rather than overflow.
    if (accepted < std::numeric_limits<std::int32_t>::max()) ++accepted;
    // Cards past the capacity are still counted but not stored: with MAXREF + 2 usable cards, the
    // final message gives that total while NREF stays at MAXREF.
    if (accepted > MAXREF) {
      if (!capacity_reported) {
        format::write(channels.full, kCapacity, {MAXREF});
        capacity_reported = true;
      }
      continue;
    }
    const std::size_t i = static_cast<std::size_t>(accepted - 1);
    reflections.HKL[i] = {h, k, l};
    reflections.TTOBS[i] = two_theta;
    reflections.SIGTT[i] = esd > 0.0f ? esd : 0.1f;
    // A card's own wavelength overrides the control card's; a wavelength of 2 gives a factor of 1.
    reflections.QFAC[i] = lambda > 0.0f ? 4.0f / (lambda * lambda) : control.QFAC0;
  }
  static constexpr auto& kCount = "(1X,I4,17H REFLECTIONS READ)"_fmt;
  format::write(channels.full, kCount, {accepted});
  reflections.NREF = std::min(accepted, MAXREF);
}

}  // namespace latfit
