// The CIF reader's document as JSON, for tests/tools/check_cif_reader.py to compare with
// gemmi's reading of the same file:
//
//   cif_dump FILE
//
// {"accepted": true, "blocks": [{"code", "items": [[name, text, kind]...],
//   "loops": [{"names": [...], "values": [[text, kind]...]}], "frames": [...]}]}
// and "numbers": [[text, value, su or null]...], each value's text that parse_number reads,
// or {"accepted": false, "error": {"line", "column", "message"}}. Exit status 0 either way,
// 2 when the file cannot be read.
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "cif_syntax/number.hpp"
#include "cif_syntax/reader.hpp"

using namespace latfit::cif_syntax;
using nlohmann::ordered_json;

namespace {

const char* kind_name(ValueKind kind) {
  switch (kind) {
    case ValueKind::unquoted:
      return "unquoted";
    case ValueKind::single_quoted:
      return "single_quoted";
    case ValueKind::double_quoted:
      return "double_quoted";
    case ValueKind::text_field:
      return "text_field";
    case ValueKind::unknown:
      return "unknown";
    case ValueKind::inapplicable:
      return "inapplicable";
  }
  return "?";
}

// Every value's text that reads as a number, once.
void add_numbers(const Frame& frame, std::map<std::string, Number>& numbers) {
  const auto add = [&numbers](const Value& v) {
    if (const auto n = parse_number(v.text)) numbers.emplace(v.text, *n);
  };
  for (const Item& item : frame.items) add(item.value);
  for (const Loop& loop : frame.loops)
    for (const Value& v : loop.values) add(v);
}

ordered_json frame_json(const Frame& frame) {
  ordered_json out = {
      {"code", frame.code}, {"items", ordered_json::array()}, {"loops", ordered_json::array()}};
  for (const Item& item : frame.items)
    out["items"].push_back({item.name, item.value.text, kind_name(item.value.kind)});
  for (const Loop& loop : frame.loops) {
    ordered_json values = ordered_json::array();
    for (const Value& v : loop.values) values.push_back({v.text, kind_name(v.kind)});
    out["loops"].push_back({{"names", loop.names}, {"values", values}});
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: cif_dump FILE\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "cannot read " << argv[1] << '\n';
    return 2;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const Reading reading = read_document(bytes.str(), argv[1]);
  ordered_json out;
  out["accepted"] = reading.document.has_value();
  if (reading.error) {
    out["error"] = {{"line", reading.error->line},
                    {"column", reading.error->column},
                    {"message", reading.error->message}};
  } else {
    out["blocks"] = ordered_json::array();
    std::map<std::string, Number> numbers;
    for (const Block& block : reading.document->blocks) {
      ordered_json b = frame_json(block);
      add_numbers(block, numbers);
      b["frames"] = ordered_json::array();
      for (const Frame& frame : block.save_frames) {
        b["frames"].push_back(frame_json(frame));
        add_numbers(frame, numbers);
      }
      out["blocks"].push_back(b);
    }
    out["numbers"] = ordered_json::array();
    for (const auto& [text, n] : numbers)
      out["numbers"].push_back({text, n.value, n.su ? ordered_json(*n.su) : ordered_json()});
  }
  std::cout << out.dump(-1, ' ', false, ordered_json::error_handler_t::strict) << '\n';
  return 0;
}
