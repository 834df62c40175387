// Which data block of a document a pdCIF's parts come from.
#pragma once

#include <string_view>

#include "cif_syntax/document.hpp"

namespace latfit::pdcif {

// `preferred` when it has `name`; else the only block of the document that has it; null when
// none has it or several others do.
const cif_syntax::Block* block_with(const cif_syntax::Document& document,
                                    const cif_syntax::Block& preferred, std::string_view name);

}  // namespace latfit::pdcif
