/*
 * Finds the parts of a document by name, with linear scans that compare through same_name. The
 * first match wins where a name occurs twice. The pointers returned lead into the searched
 * vectors, so adding to those vectors can invalidate them.
 */
#include "cif_syntax/document.hpp"

#include <algorithm>

namespace latfit::cif_syntax {
namespace {

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool same_name(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal takes its length from a alone.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return lower(x) == lower(y); });
}

std::optional<std::size_t> Loop::column(std::string_view name) const {
  for (std::size_t j = 0; j < names.size(); ++j)
    if (same_name(names[j], name)) return j;
  return std::nullopt;
}

const Item* Frame::item(std::string_view name) const {
  for (const Item& i : items)
    if (same_name(i.name, name)) return &i;
  return nullptr;
}

const Loop* Frame::loop_with(std::string_view name) const {
  for (const Loop& loop : loops)
    if (loop.column(name)) return &loop;
  return nullptr;
}

const Block* Document::block(std::string_view name) const {
  for (const Block& b : blocks)
    if (same_name(b.code, name)) return &b;
  return nullptr;
}

}  // namespace latfit::cif_syntax
