/*
 * Turns the notes of the checked functions into text and sends them to the screen channel. The
 * function and the argument's sign or NaN state choose the wording, and NoteWriter remembers how
 * far it has written, so successive calls continue where the last one stopped.
 */
#include "listing/note_lines.hpp"

#include <cmath>  // for isnan
#include <cstdio>

#include "listing/sections.hpp"

namespace latfit::listing {

namespace {

struct Outcome {
  const char* reason;
  const char* result;
};

// NaN is tested first because every ordered comparison with it is false; it would otherwise pass
// for a negative argument.
Outcome outcome(const numeric::Note& note) {
  const float x = note.argument;
  const bool undefined = std::isnan(x);
  switch (note.function) {
    case numeric::CheckedFunction::square_root:
      if (undefined) return {"IS UNDEFINED", "UNDEFINED"};
      return x > 0.0f ? Outcome{"IS INFINITE", "INFINITY"} : Outcome{"IS NEGATIVE", "UNDEFINED"};
    case numeric::CheckedFunction::arcsine:
      if (undefined) return {"IS UNDEFINED", "UNDEFINED"};
      return {"IS BEYOND +-1", x > 0.0f ? "PI/2" : "-PI/2"};
    case numeric::CheckedFunction::arc_cosine:
      if (undefined) return {"IS UNDEFINED", "UNDEFINED"};
      return {"IS BEYOND +-1", x > 0.0f ? "0" : "PI"};
  }
  return {"", ""};
}

const char* name(numeric::CheckedFunction function) {
  switch (function) {
    case numeric::CheckedFunction::square_root:
      return "SQRT";
    case numeric::CheckedFunction::arcsine:
      return "ASIN";
    case numeric::CheckedFunction::arc_cosine:
      return "ACOS";
  }
  return "";
}

}  // namespace

std::string note_line(const numeric::Note& note) {
  const Outcome o = outcome(note);
  char value[32];
  std::snprintf(value, sizeof value, "%.6E", static_cast<double>(note.argument));
  std::string line = " ";
  line += name(note.function);
  line += " ERROR: ARGUMENT ";
  // NaN is spelled out here because printf's text for it differs between platforms.
  line += std::isnan(note.argument) ? "NaN" : value;
  line += ' ';
  line += o.reason;
  line += ", RESULT SET TO ";
  line += o.result;
  // The reflection number appears only inside the parentheses, so a note with an empty `what`
  // shows none. Number 0 stands for no reflection.
  if (!note.what.empty()) {
    line += " (";
    line += note.what;
    if (note.reflection != 0) {
      line += ", REFLECTION ";
      line += std::to_string(note.reflection);
    }
    line += ')';
  }
  line += "\r\n";
  return line;
}

// `end` is a count from the first note, not a number of notes to add: with 3 written, 5 writes
// notes 3 and 4 (from zero), and 2 writes nothing. An `end` past the list stops at its last note.
void NoteWriter::write_up_to(std::size_t end) {
  for (; written_ < end && written_ < notes_.size(); ++written_)
    screen_.put(note_line(notes_[written_]));
}

}  // namespace latfit::listing
