// NAME.json: everything a program needs of one run, stopped runs included. doc/json.md
// describes the fields.
#pragma once

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "analysis/diagnostics.hpp"
#include "analysis/figures_of_merit.hpp"
#include "notation/export_input.hpp"

namespace latfit::json {

// Members the caller computes, written as given (numbers as doubles); null when absent.
struct JsonExtras {
  const nlohmann::ordered_json* warnings = nullptr;
  const nlohmann::ordered_json* diagnostics = nullptr;
  const nlohmann::ordered_json* figures_of_merit = nullptr;
  // The same two members from the analysis's own values, written straight (to the same text
  // as diagnostics_json and figures_of_merit_json give), in place of the two above when set.
  const analysis::Diagnostics* diagnostic_values = nullptr;
  const analysis::FiguresOfMerit* figures_of_merit_values = nullptr;
};

// The whole file, pretty-printed, ending in a line feed.
std::string json_document(const notation::ExportInput& input, const JsonExtras& extras = {});

// The same text handed to `sink` in pieces of some 16 KB as it is made (a file of 200 KB
// would otherwise fill fifty fresh pages, each a page fault).
void write_json_document(const notation::ExportInput& input, const JsonExtras& extras,
                         const std::function<void(std::string_view)>& sink);

}  // namespace latfit::json
