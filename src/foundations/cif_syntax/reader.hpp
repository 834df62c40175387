// Reads CIF 1.1 text held in memory into a Document, or says where and why it cannot.
//
// What is read: data blocks, save frames (kept, not nested), items, loops, quoted values by
// CIF 1.1's rule (a quote closes only before a blank), text fields, comments. Line ends may be
// LF, CR LF or a lone CR; a UTF-8 byte-order mark at the start is skipped. A file that
// declares CIF 2.0 is read by the same rules. Characters beyond ASCII, which CIF 1.1 does not
// have but many files carry, are accepted as UTF-8 in quoted values, text fields and comments;
// elsewhere, or as bytes that are not UTF-8, they are faults, as are control bytes anywhere.
// STAR's global_ and stop_, reserved words as values, a value without a name, a name twice in
// a block or frame, a loop without values or with a short last row are faults too.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "cif_syntax/document.hpp"
#include "cif_syntax/error.hpp"

namespace latfit::cif_syntax {

// How much a document may hold; beyond it reading stops with a fault.
struct Limits {
  std::size_t max_bytes = std::size_t{64} << 20;
  std::size_t max_values = std::size_t{1} << 22;  // items' and loops' values together
};

struct Reading {
  std::optional<Document> document;  // exactly one of the two is set
  std::optional<Error> error;
};

// `file` names the source in the error; the caller reads the bytes.
Reading read_document(std::string_view bytes, std::string_view file, const Limits& limits = {});

}  // namespace latfit::cif_syntax
