/*
 * Builds the one-line form of an Error, leaving out a line or column of 0.
 */
#include "cif_syntax/error.hpp"

namespace latfit::cif_syntax {

std::string Error::text() const {
  std::string out = file;
  if (line > 0) (out += ':') += std::to_string(line);
  if (column > 0) (out += ':') += std::to_string(column);
  (out += ": ") += message;
  return out;
}

}  // namespace latfit::cif_syntax
