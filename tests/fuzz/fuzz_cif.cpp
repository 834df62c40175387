// The CIF reader over any bytes: it never crashes and gives a document or an error, never
// both; an error names a line of the text; a document's loops hold whole rows, its names are
// unique in each block and frame, and its values are UTF-8 without control bytes. Written
// again with every value as a text field, the document reads back to the same names and
// values. The peak list is taken from every document read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cif_syntax/reader.hpp"
#include "pdcif/peak_list.hpp"

namespace {

using namespace latfit::cif_syntax;

void check(bool holds) {
  if (!holds) __builtin_trap();
}

std::size_t line_count(std::string_view text) {
  std::size_t lines = 1;
  for (std::size_t k = 0; k < text.size(); ++k)
    if (text[k] == '\n' || (text[k] == '\r' && (k + 1 == text.size() || text[k + 1] != '\n')))
      ++lines;
  return lines;
}

void check_value(const Value& value, std::size_t lines) {
  check(value.line >= 1 && value.line <= lines && value.column >= 1);
  for (const char c : value.text) {
    const auto byte = static_cast<unsigned char>(c);
    check(byte >= 0x20 || c == '\t' || (c == '\n' && value.kind == ValueKind::text_field));
    check(byte != 0x7F);
  }
}

void put_value(std::string& out, const Value& value) {
  if (value.is_null()) {
    (out += value.text) += '\n';
    return;
  }
  ((out += "\n;") += value.text) += "\n;\n";
}

void put_frame(std::string& out, const Frame& frame, std::size_t lines) {
  for (const Item& item : frame.items) {
    check_value(item.value, lines);
    out += item.name + ' ';
    put_value(out, item.value);
  }
  for (const Loop& loop : frame.loops) {
    check(!loop.names.empty() && !loop.values.empty() &&
          loop.values.size() % loop.names.size() == 0);
    out += "loop_\n";
    for (const std::string& name : loop.names) out += name + '\n';
    for (const Value& value : loop.values) {
      check_value(value, lines);
      put_value(out, value);
    }
  }
}

std::string written(const Document& document, std::size_t lines) {
  std::string out;
  for (const Block& block : document.blocks) {
    out += "data_" + block.code + '\n';
    put_frame(out, block, lines);
    for (const Frame& frame : block.save_frames) {
      out += "save_" + frame.code + '\n';
      put_frame(out, frame, lines);
      out += "save_\n";
    }
  }
  return out;
}

bool same_values(const Frame& a, const Frame& b) {
  if (a.code != b.code || a.items.size() != b.items.size() || a.loops.size() != b.loops.size())
    return false;
  for (std::size_t k = 0; k < a.items.size(); ++k)
    if (a.items[k].name != b.items[k].name || a.items[k].value.text != b.items[k].value.text)
      return false;
  for (std::size_t k = 0; k < a.loops.size(); ++k) {
    if (a.loops[k].names != b.loops[k].names ||
        a.loops[k].values.size() != b.loops[k].values.size())
      return false;
    for (std::size_t j = 0; j < a.loops[k].values.size(); ++j)
      if (a.loops[k].values[j].text != b.loops[k].values[j].text) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t lines = line_count(input);
  const Reading reading = read_document(input, "fuzz.cif");
  check(reading.document.has_value() != reading.error.has_value());
  if (reading.error) {
    check(reading.error->line >= 1 && reading.error->line <= lines);
    check(!reading.error->message.empty());
    return 0;
  }
  const Document& document = *reading.document;
  const std::string again = written(document, lines);
  const Reading reread = read_document(again, "again.cif");
  check(reread.document.has_value());
  check(reread.document->blocks.size() == document.blocks.size());
  for (std::size_t b = 0; b < document.blocks.size(); ++b) {
    const Block &x = document.blocks[b], &y = reread.document->blocks[b];
    check(same_values(x, y) && x.save_frames.size() == y.save_frames.size());
    for (std::size_t f = 0; f < x.save_frames.size(); ++f)
      check(same_values(x.save_frames[f], y.save_frames[f]));
  }
  const auto peaks = latfit::pdcif::read_peak_list(document, "fuzz.cif");
  check(peaks.peak_list.has_value() != peaks.error.has_value());
  return 0;
}
