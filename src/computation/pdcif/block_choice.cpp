/*
 * Finds the block for a name in one pass and gives up at the second match, so an ambiguous
 * document yields null instead of whichever block comes first.
 */
#include "pdcif/block_choice.hpp"

namespace latfit::pdcif {

const cif_syntax::Block* block_with(const cif_syntax::Document& document,
                                    const cif_syntax::Block& preferred, std::string_view name) {
  if (preferred.has(name)) return &preferred;
  const cif_syntax::Block* found = nullptr;
  for (const cif_syntax::Block& block : document.blocks) {
    if (!block.has(name)) continue;
    if (found) return nullptr;
    found = &block;
  }
  return found;
}

}  // namespace latfit::pdcif
