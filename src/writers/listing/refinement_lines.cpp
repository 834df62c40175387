/*
 * Reports each cycle of the 2-theta-zero refinement, in full with its six correlations and in
 * brief with the step and new value alone. A refinement without cycles writes nothing.
 */
#include "format/compiled_format.hpp"
#include "format/write.hpp"
#include "listing/sections.hpp"

namespace latfit::listing {

using namespace format::literals;

void write_zero_cycles(const lattice::Refinement& refinement, const Channels& channels,
                       NoteWriter& notes) {
  static constexpr auto& kZeroFull =
      "(1X,46H2-THETA-ZERO HAS BEEN CHANGED BY THE AMOUNT OF,F7.3,3H TO,F7.3,8H DEGREES/"
      "71H THE CORRELATIONS WITH THE ELEMENTS OF THE RECIPROCAL METRIC TENSOR ARE,6F7.3)"_fmt;
  static constexpr auto& kZeroBrief =
      "(1X,'2-THETA corrected by  ',F7.3,', New value    = ',F7.3,' STOPNI ')"_fmt;
  for (const lattice::ZeroCycle& cycle : refinement.cycles) {
    // `notes_end` counts from the start of the run, so this brings out the notes still pending at
    // this cycle, before its report lines.
    notes.write_up_to(cycle.notes_end);
    const auto& rc = cycle.correlations;
    format::write(channels.full, kZeroFull,
                  {cycle.zero_step, cycle.zero_shift, rc[0], rc[1], rc[2], rc[3], rc[4], rc[5]});
    format::write(channels.brief, kZeroBrief, {cycle.zero_step, cycle.zero_shift});
  }
}

}  // namespace latfit::listing
